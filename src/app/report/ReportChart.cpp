/*
 * Draws the report's picture on a canvas of fixed size, in one of two forms. Results for one level
 * become a histogram of scores with the star thresholds, beside a stacked bar of stars for each
 * bot; results for several levels become curves of the share of runs that earned stars. Both forms
 * turn values into pixels through a Plot, and Frame draws its grid and axes. Colours follow a
 * bot's position in the list, so rows and settings have to keep the same order. DrawReportChart
 * chooses the form and deals with empty rows first, because the histogram reads the front row
 * unchecked.
 */
#include "app/report/ReportChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The layout below is tied to this size. Both plots end at y = 560, and the lowest text starts 56
// pixels under that and is 14 high, so it ends at 630 of 640.
constexpr int kWidth = 1100, kHeight = 640;
constexpr Rgb kBackground{255, 255, 255}, kInk{30, 30, 40}, kFaint{225, 228, 235}, kAxis{120, 125, 135};
constexpr Rgb kThreshold{200, 60, 40};
// One colour per bot, told apart by people with the commonest colour blindness.
constexpr Rgb kBotColours[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44}, {148, 103, 189}};
// Stars 0 to 3.
constexpr Rgb kStarColours[] = {{190, 190, 195}, {205, 127, 50}, {150, 160, 175}, {240, 190, 20}};

// Wraps round after four, so a fifth bot shares the first one's colour.
Rgb BotColour(size_t i) { return kBotColours[i % std::size(kBotColours)]; }

// Text beyond 159 characters is cut off. The values must match the format's conversions in type
// and number.
std::string Format(const char* format, auto... values) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// A step of 1, 2 or 5 times a power of ten that cuts [0, top] into about `parts` pieces.
double NiceStep(double top, int parts) {
    // Raising top to at least 1 keeps zero away from the logarithm.
    const double raw = std::max(top, 1.0) / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For top 1000 in 6 parts raw is 166.7 and power 100, so 1 is too small and 2 gives a step of
    // 200.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    // Reached only if rounding in the logarithm leaves raw just above ten times power.
    return 10 * power;
}

// Pixel rows count downwards, so Y subtracts from the bottom: with top 110 and bottom 560, 40 out
// of 100 lands on 380. Nothing is clamped, and a range of zero width would divide by zero.
struct Plot {
    int left, top, right, bottom;
    int X(double v, double lo, double hi) const { return left + static_cast<int>(std::lround((v - lo) / (hi - lo) * (right - left))); }
    int Y(double v, double hi) const { return bottom - static_cast<int>(std::lround(v / hi * (bottom - top))); }
};

void Frame(Canvas& c, const Plot& p, double yTop, double yStep, const char* yFormat) {
    // yStep must be positive or the loop would not end. The small margin keeps the top grid line
    // when repeated adding overshoots yTop by a rounding error.
    for (double v = 0; v <= yTop + 1e-9; v += yStep) {
        const int y = p.Y(v, yTop);
        c.Line(p.left, y, p.right, y, kFaint);
        const std::string label = Format(yFormat, v);
        c.Text(p.left - 8 - Canvas::TextWidth(label), y - 7, label, kAxis);
    }
    c.Line(p.left, p.top, p.left, p.bottom, kAxis);
    c.Line(p.left, p.bottom, p.right, p.bottom, kAxis);
}

// Adds up the same steps Legend takes: 22 for swatch and gap, the name, then 18 before the next
// bot, dropped after the last. Change both together, or the right-aligned legend will be out of
// place.
int LegendWidth(const std::vector<std::string>& bots) {
    int width = 0;
    for (const std::string& b : bots) width += 22 + Canvas::TextWidth(b) + 18;
    return width - 18;
}

// One swatch and name per bot, in a row from `x`.
void Legend(Canvas& c, int x, int y, const std::vector<std::string>& bots) {
    for (size_t b = 0; b < bots.size(); ++b) {
        c.Fill(x, y, 14, 14, BotColour(b));
        c.Text(x + 22, y, bots[b], kInk);
        x += 22 + Canvas::TextWidth(bots[b]) + 18;
    }
}

// Text on a patch of background, so a line or bar behind it never cuts through a number.
void Label(Canvas& c, int x, int y, const std::string& text, Rgb colour) {
    // The patch paints over whatever is there, so labels have to be drawn after the lines and bars
    // they sit on.
    c.Fill(x - 3, y - 3, Canvas::TextWidth(text) + 6, Canvas::TextHeight() + 6, kBackground);
    c.Text(x, y, text, colour);
}

// Expects at least one row, all of the same level; the name and thresholds are taken from the
// first.
void ScoreChart(Canvas& c, const ReportSettings& settings, const std::vector<LevelSummary>& rows,
                const std::vector<NamedRun>& runs) {
    const LevelSummary& first = rows.front();
    // A designer's level is named by its file; the folders would run off the picture.
    const std::string name = std::filesystem::path(first.level).filename().string();
    c.Text(30, 20, "Level " + name + ": scores of " + std::to_string(settings.runs) + " runs per bot", kInk, 3);
    c.Text(30, 52, Format("each bot waits %.1f s of game time before a move; seeds from %llu", settings.think,
                          static_cast<unsigned long long>(settings.seed)),
           kAxis);

    // A rare run far above the rest would squeeze every other bar into a few pixels, so the
    // axis ends a little past the 97th percentile (or the third star) and the last bar also
    // holds the runs beyond it.
    std::vector<int> scores;
    for (const NamedRun& r : runs) scores.push_back(r.record.score);
    const int top = scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end());
    // With a 97th percentile of 5000 and a third star at 4000, usual is 5501. A top score of 20000
    // then ends the axis at 5501, while a top of 5200 fits and gives 5617. The added 1 keeps the
    // axis wider than zero when all scores are 0, and the third threshold falls inside it either
    // way.
    const double usual = std::max<double>(Percentile(scores, 97), first.thresholds[2]) * 1.1 + 1;
    const double hi = top <= usual ? std::max<double>(top, first.thresholds[2]) * 1.08 + 1 : usual;
    int beyond = 0;
    for (int score : scores) beyond += score >= hi;
    constexpr int kBins = 30;
    const double binWidth = hi / kBins;
    const size_t bots = settings.bots.size();
    std::vector<std::vector<int>> counts(bots, std::vector<int>(kBins, 0));
    // Starts at 1 so that the count axis has some height even without runs.
    int most = 1;
    for (const NamedRun& r : runs) {
        const size_t b = static_cast<size_t>(std::find(settings.bots.begin(), settings.bots.end(), r.bot) - settings.bots.begin());
        if (b >= bots) continue;
        // If hi is 3000 a bin is 100 wide: a score of 250 goes to bin 2, and 9000 would be bin 90
        // but is clamped to 29, the last bar.
        const int bin = std::clamp(static_cast<int>(r.record.score / binWidth), 0, kBins - 1);
        most = std::max(most, ++counts[b][static_cast<size_t>(bin)]);
    }

    // The stars panel on the right takes what its bars and their names need; the scores get
    // the rest.
    int barWidth = Canvas::TextWidth("3* 100%") + 6;
    for (const LevelSummary& s : rows) barWidth = std::max(barWidth, Canvas::TextWidth(s.bot) + 4);
    constexpr int kBarGap = 14;
    const int bars = static_cast<int>(std::max<size_t>(1, rows.size()));
    const int panel = std::max(Canvas::TextWidth("stars per bot"), bars * barWidth + (bars - 1) * kBarGap);
    // The panel may take the right half at most, so its left edge stays at 550 or beyond.
    const int barsLeft = std::max(kWidth / 2, kWidth - 30 - panel);
    // Shrinks the bars when the panel was cut. There is one gap fewer than bars, so a gap is added
    // before dividing: six bars in 520 pixels get 534 / 6 - 14 = 75 each.
    barWidth = std::min(barWidth, (kWidth - 30 - barsLeft + kBarGap) / bars - kBarGap);
    const Plot p{90, 110, barsLeft - 60, 560};
    // Headroom above the tallest bar for the three threshold labels.
    const double yStep = std::max(1.0, NiceStep(most * 1.25, 5));  // counts are whole
    // Rounded up to whole steps so that the frame's top is a grid line. A tallest bar of 12 gives
    // a step of 5 and a top of 15; a tallest bar of 1 gives a step of 1, not 0.5, and a top of 2.
    const double yTop = std::ceil(most * 1.25 / yStep) * yStep;
    Frame(c, p, yTop, yStep, "%.0f");
    c.Text(p.left - 70, p.top - 30, "runs", kAxis);
    for (int bin = 0; bin < kBins; ++bin) {
        const int x0 = p.X(bin * binWidth, 0, hi), x1 = p.X((bin + 1) * binWidth, 0, hi);
        // Two pixels are held back to part neighbouring bins: a bin 13 pixels wide shared by two
        // bots gives each 5. The floor of 1 keeps a bar visible when there are many bots.
        const int each = std::max(1, (x1 - x0 - 2) / static_cast<int>(bots));
        for (size_t b = 0; b < bots; ++b) {
            const int count = counts[b][static_cast<size_t>(bin)];
            if (count == 0) continue;
            const int y = p.Y(count, yTop);
            c.Fill(x0 + 1 + static_cast<int>(b) * each, y, each, p.bottom - y, BotColour(b));
        }
    }
    const double xStep = NiceStep(hi, 6);
    for (double v = 0; v <= hi; v += xStep) {
        const int x = p.X(v, 0, hi);
        c.Line(x, p.bottom, x, p.bottom + 5, kAxis);
        const std::string label = Format("%.0f", v);
        c.Text(x - Canvas::TextWidth(label) / 2, p.bottom + 10, label, kAxis);
    }
    c.Text((p.left + p.right) / 2 - Canvas::TextWidth("score") / 2, p.bottom + 34, "score", kAxis);
    if (beyond > 0)
        c.Text(p.right - Canvas::TextWidth(Format("last bar: also %d runs above %.0f, up to %d", beyond, hi, top)),
               p.bottom + 56, Format("last bar: also %d runs above %.0f, up to %d", beyond, hi, top), kAxis);
    // The lines first, then every label over them, each in a row of its own: thresholds are
    // often close together.
    for (int s = 0; s < 3; ++s) {
        const int x = p.X(first.thresholds[static_cast<size_t>(s)], 0, hi);
        c.Line(x, p.top, x, p.bottom, kThreshold, 2, 6);
    }
    for (int s = 0; s < 3; ++s) {
        const int x = p.X(first.thresholds[static_cast<size_t>(s)], 0, hi);
        const std::string label = Format("%d star%s: %d", s + 1, s ? "s" : "", first.thresholds[static_cast<size_t>(s)]);
        // Near the right edge the label slides left to stay inside the plot. Rows are 22 pixels
        // apart and a label's patch is 20 high, so no patch covers the label above it.
        Label(c, std::min(x + 6, p.right - Canvas::TextWidth(label)), p.top + 8 + s * 22, label, kThreshold);
    }

    // Stars per bot: one bar each, split by the share of runs at 0, 1, 2 and 3 stars.
    const int barsBottom = p.bottom, barsTop = p.top;
    c.Text(barsLeft, barsTop - 30, "stars per bot", kInk);
    for (size_t i = 0; i < rows.size(); ++i) {
        const LevelSummary& s = rows[i];
        const int x = barsLeft + static_cast<int>(i) * (barWidth + kBarGap);
        // Each segment sits on the one below, and y climbs by its height. Heights are rounded one
        // by one, so a full bar can miss the top by a pixel or two.
        int y = barsBottom;
        for (int k = 0; k < 4; ++k) {
            const int n = s.starRuns[static_cast<size_t>(k)];
            const int height = s.runs > 0 ? static_cast<int>(std::lround(double(n) / s.runs * (barsBottom - barsTop))) : 0;
            c.Fill(x, y - height, barWidth, height, kStarColours[k]);
            // The text is 14 pixels high, so thinner segments go unlabelled. A height above zero
            // also means runs is not 0, which makes the division below valid.
            if (height >= 16) {
                const std::string label = Format("%d*%3.0f%%", k, 100.0 * n / s.runs);
                c.Text(x + 3, y - height / 2 - 7, label, kInk);
            }
            y -= height;
        }
        c.Text(x, barsBottom + 10, s.bot, BotColour(i));
        c.Text(x, barsBottom + 30, "1+ star", kAxis);
        c.Text(x, barsBottom + 50, Format("%.0f%%", s.runs ? 100.0 * s.completed / s.runs : 0.0), kInk);
    }
    Legend(c, p.left + 10, p.top - 30, settings.bots);
}

void CurveChart(Canvas& c, const ReportSettings& settings, const std::vector<LevelSummary>& rows) {
    // Distinct level names in the order the rows first bring them; that position, not the level's
    // number, is the x value.
    std::vector<std::string> levels;
    for (const LevelSummary& s : rows)
        if (std::find(levels.begin(), levels.end(), s.level) == levels.end()) levels.push_back(s.level);
    c.Text(30, 20, "Difficulty by level: runs that earned a star", kInk, 3);
    c.Text(30, 52, Format("%d runs per level and bot; solid: 1 star or more, dashed: 3 stars; think %.1f s",
                          settings.runs, settings.think),
           kAxis);
    const Plot p{90, 110, 900, 560};
    Frame(c, p, 100, 20, "%.0f%%");
    // Half a step of margin on each side centres every level in an equal slot and keeps the range
    // above zero for a single level. Two levels land at x = 293 and 698.
    const double lo = -0.5, hi = static_cast<double>(levels.size()) - 0.5;
    // Level numbers at least three characters apart, however many levels there are.
    const double spacing = static_cast<double>(p.right - p.left) / static_cast<double>(std::max<size_t>(1, levels.size()));
    // A hundred levels leave 8.1 pixels each; if three digits took 36 pixels, every fifth level
    // would be named.
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(3.0 * Canvas::TextWidth("0") / spacing)));
    for (size_t l = 0; l < levels.size(); ++l) {
        const int x = p.X(static_cast<double>(l), lo, hi);
        c.Line(x, p.bottom, x, p.bottom + 5, kAxis);
        if (l % static_cast<size_t>(labelEvery) == 0) c.Text(x - Canvas::TextWidth(levels[l]) / 2, p.bottom + 10, levels[l], kAxis);
    }
    c.Text((p.left + p.right) / 2 - Canvas::TextWidth("level") / 2, p.bottom + 34, "level", kAxis);
    for (size_t b = 0; b < settings.bots.size(); ++b) {
        // The last points of the two curves; -1 means none yet, which plotted positions cannot be.
        // A level without runs is skipped, so the line joins the points on either side of it.
        int px = -1, py = -1, qx = -1, qy = -1;
        for (size_t l = 0; l < levels.size(); ++l) {
            auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const LevelSummary& s) { return s.level == levels[l] && s.bot == settings.bots[b]; });
            if (row == rows.end() || row->runs == 0) continue;
            const int x = p.X(static_cast<double>(l), lo, hi);
            // Three of eight runs is 37.5 percent and lands on y = 391. Multiplying by 100.0 first
            // avoids whole-number division.
            const int y = p.Y(100.0 * row->completed / row->runs, 100);
            const int y3 = p.Y(100.0 * row->starRuns[3] / row->runs, 100);
            if (px >= 0) c.Line(px, py, x, y, BotColour(b), 3);
            if (qx >= 0) c.Line(qx, qy, x, y3, BotColour(b), 2, 5);
            c.Fill(x - 4, y - 4, 9, 9, BotColour(b));
            px = qx = x;
            py = y;
            qy = y3;
        }
    }
    Legend(c, p.right - LegendWidth(settings.bots), p.top - 34, settings.bots);
    // The key repeats the curves' thickness and dash by hand, so a change to the line styles above
    // belongs here too.
    const int keyX = p.right + 24;
    c.Line(keyX, p.top + 7, keyX + 40, p.top + 7, kInk, 3);
    c.Text(keyX + 48, p.top, "1+ star", kInk);
    c.Line(keyX, p.top + 37, keyX + 40, p.top + 37, kInk, 2, 5);
    c.Text(keyX + 48, p.top + 30, "3 stars", kInk);
}

}  // namespace

// Without rows the picture is plain background. One row of a different level is enough to switch
// from the histogram to the curves.
Canvas DrawReportChart(const ReportSettings& settings, const std::vector<LevelSummary>& rows,
                       const std::vector<NamedRun>& runs) {
    Canvas c(kWidth, kHeight, kBackground);
    if (rows.empty()) return c;
    const bool oneLevel = std::all_of(rows.begin(), rows.end(), [&](const LevelSummary& s) { return s.level == rows.front().level; });
    if (oneLevel) ScoreChart(c, settings, rows, runs);
    else CurveChart(c, settings, rows);
    return c;
}
