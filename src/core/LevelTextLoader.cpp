/*
 * Turns the text of a level into level fields, line by line, and reports the first malformed line
 * with its number, a reason and, for a bad grid cell, its column. ProcessGameDataFromString copies
 * the goals, cuts the text into lines and hands them to one LevelTextReader, which chooses a
 * handler by keyword prefix or else takes the line as grid text. The reader writes straight into
 * the caller's fields, so a failed load keeps what earlier lines set, with levelLoaded false.
 * Order matters: SIZE has to precede grid cells, and MODE has to precede COLLECT ITEMS.
 */
#include "core/LevelTextLoader.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
// Bounds what a SIZE line can allocate: at most 20 x 20 = 400 cells.
constexpr int32_t kMaxBoardSide = 20;

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(kWhiteSpace);
    // For text that is all white space, first is npos, and substr would throw on it. The result is
    // a view into the caller's text and must not outlive it.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// Every occurrence goes, not only the leading one, so a keyword repeated by mistake
// ("LIMIT 0/30 LIMIT") leaves the numbers readable.
std::string RemoveAll(std::string_view line, std::string_view keyword)
{
    std::string rest;
    size_t from = 0;
    // The search resumes behind each removed copy, so letters that only meet because of a cut are
    // not matched again. The keyword must not be empty, or from would stand still and the loop
    // would not end.
    for (size_t at = line.find(keyword); at != std::string_view::npos; at = line.find(keyword, from)) {
        rest.append(line.substr(from, at - from));
        from = at + keyword.size();
    }
    rest.append(line.substr(from));
    return rest;
}

std::vector<std::string_view> SplitDropEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    size_t from = 0;
    // With no separator left, at becomes the text size and from ends one past it, which stops the
    // loop. "0//30" gives "0" and "30"; an empty text gives no pieces.
    while (from <= text.size()) {
        auto at = text.find(separator, from);
        if (at == std::string_view::npos)
            at = text.size();
        if (at > from)
            pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pieces;
}

// Decimal, 32 bits, surrounding white space and one leading sign allowed.
std::optional<int32_t> ParseInt32(std::string_view piece)
{
    piece = Trim(piece);
    // std::from_chars accepts a minus but no plus, so the plus is taken off first. "+-5" is
    // refused here, since the remaining "-5" would otherwise be read as a number.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-')
            return std::nullopt;
    }
    int32_t value = 0;
    const char* end = piece.data() + piece.size();
    const auto [stop, code] = std::from_chars(piece.data(), end, value);
    // All of the piece must be used: "12a" stops early, an empty piece has no digits and
    // 2147483648 is out of range, so each gives nullopt.
    if (code != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A piece of the text as it goes into a message: bytes a terminal would act on are written
// as \xNN, so a broken file cannot send control codes to the designer's terminal.
std::string Shown(std::string_view piece)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : piece) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside kHex,
        // hence the cast. The backslash is escaped as well, so a literal "\x1b" in the file looks
        // different from a real escape byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '\\') {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

enum class LineKind { Mode, Size, Limit, ColorLimit, Stars, CollectCount, CollectItems, Grid };

struct Keyword {
    std::string_view prefix; // what the line must start with
    LineKind kind;
};

// Tested in this order; the first prefix that matches decides. The blanks matter:
// "SIZE9/9" is not a SIZE line but a (malformed) grid line.
constexpr Keyword kKeywords[] = {
    {"MODE", LineKind::Mode},
    {"SIZE ", LineKind::Size},
    {"LIMIT", LineKind::Limit},
    {"COLOR LIMIT ", LineKind::ColorLimit},
    {"STARS", LineKind::Stars},
    {"COLLECT COUNT ", LineKind::CollectCount},
    {"COLLECT ITEMS ", LineKind::CollectItems},
};

// Gives the keyword as it is removed from the line and named in messages: "SIZE " becomes "SIZE".
// The prefix must not be empty, because back() needs a character.
std::string_view WithoutTrailingBlank(std::string_view prefix)
{
    return prefix.back() == ' ' ? prefix.substr(0, prefix.size() - 1) : prefix;
}

// One load: remembers which grid row comes next and whether this text has sized the board.
class LevelTextReader {
public:
    // Both references are kept, so the level and the callback must outlive the reader.
    LevelTextReader(LevelFields& level, const std::function<void()>& onStars) : level(level), onStars(onStars) {}

    // The reason the line is malformed, or nullopt once it has been applied.
    std::optional<std::string> Apply(std::string_view line)
    {
        problemColumn = 0;
        for (const Keyword& keyword : kKeywords) {
            // The prefix must stand at the very start: "COLOR LIMIT 5" is therefore no LIMIT line,
            // and a keyword behind a leading blank is read as grid text.
            if (line.starts_with(keyword.prefix))
                return ApplyKeyword(keyword, RemoveAll(line, WithoutTrailingBlank(keyword.prefix)));
        }
        return ApplyGridLine(line);
    }

    // Where in the refused line the fault lies; 0 when the whole line is to blame.
    int column() const { return problemColumn; }

private:
    std::optional<std::string> ApplyKeyword(const Keyword& keyword, const std::string& valuePart)
    {
        const std::string_view name = WithoutTrailingBlank(keyword.prefix);
        // A view into valuePart, which the caller's temporary keeps alive until this call returns;
        // messages copy what they need from it.
        const std::string_view trimmed = Trim(valuePart);
        switch (keyword.kind) {
        case LineKind::Mode:
        case LineKind::ColorLimit: {
            const auto value = ParseInt32(trimmed);
            if (!value)
                return NotANumber(name, trimmed);
            if (keyword.kind == LineKind::Mode)
                level.target = static_cast<Target>(*value);
            else
                level.colorLimit = *value;
            return std::nullopt;
        }
        case LineKind::Size: return ApplySize(name, trimmed);
        case LineKind::Limit: {
            std::vector<int32_t> values;
            if (auto problem = ReadValues(name, trimmed, 2, values))
                return problem;
            // Written only after both numbers have been read, so a bad second value leaves the old
            // limit whole. "LIMIT 0/30" gives MOVES and 30.
            level.limitType = static_cast<LIMIT>(values[0]);
            level.Limit = values[1];
            return std::nullopt;
        }
        case LineKind::Stars: {
            std::vector<int32_t> values;
            if (auto problem = ReadValues(name, trimmed, 3, values))
                return problem;
            level.star1 = values[0];
            level.star2 = values[1];
            level.star3 = values[2];
            // Called after all three thresholds are stored, so the callback can read them, and
            // once for each accepted STARS line. An empty function is skipped.
            if (onStars)
                onStars();
            return std::nullopt;
        }
        case LineKind::CollectCount:
        case LineKind::CollectItems: return ApplyCollect(keyword.kind, name, trimmed);
        // No entry in the keyword table has this kind; grid lines go to ApplyGridLine instead.
        case LineKind::Grid: break;
        }
        return std::nullopt;
    }

    std::optional<std::string> ApplySize(std::string_view name, std::string_view trimmed)
    {
        std::vector<int32_t> values;
        if (auto problem = ReadValues(name, trimmed, 2, values))
            return problem;
        const int32_t cols = values[0];
        const int32_t rows = values[1];
        // Checked before anything is written, so a refused size leaves the former board intact and
        // the product below stays small.
        if (cols < 1 || rows < 1 || cols > kMaxBoardSide || rows > kMaxBoardSide) {
            return "SIZE " + std::to_string(cols) + "/" + std::to_string(rows)
                + ": a board needs 1 to " + std::to_string(kMaxBoardSide) + " columns and rows";
        }
        level.maxCols = cols;
        level.maxRows = rows;
        // Every cell goes back to its default, so cells the grid lines do not mention hold no
        // leftovers from an earlier level. The row counter is not touched.
        level.levelSquaresFile.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), SquareBlocks{});
        sized = true;
        return std::nullopt;
    }

    std::optional<std::string> ApplyCollect(LineKind kind, std::string_view name, std::string_view trimmed)
    {
        const auto pieces = SplitDropEmpty(trimmed, '/');
        // The limit matches the two slots of the arrays filled below.
        if (pieces.size() > 2)
            return std::string(name) + " takes at most 2 values, found " + std::to_string(pieces.size());
        std::vector<int32_t> values;
        for (const auto piece : pieces) {
            const auto value = ParseInt32(piece);
            if (!value)
                return NotANumber(name, piece);
            values.push_back(*value);
        }
        // Reached only when all values were readable. Fewer than two are allowed: "COLLECT COUNT
        // 5" sets slot 0 and leaves slot 1 as it was. On levels that are neither COLLECT nor
        // INGREDIENT, item kinds are checked but not stored.
        for (size_t j = 0; j < values.size(); ++j) {
            if (kind == LineKind::CollectCount)
                level.ingrCountTarget[j] = values[j];
            // The kinds mean pieces on collect levels and ingredients on ingredient levels;
            // `target` is whatever MODE said so far, which is why MODE must come first.
            else if (level.target == Target::COLLECT)
                level.collectItems[j] = static_cast<CollectItems>(values[j]);
            else if (level.target == Target::INGREDIENT)
                level.ingrTarget[j] = static_cast<Ingredients>(values[j]);
        }
        return std::nullopt;
    }

    // Reads the first `needed` values; any further ones are not looked at.
    static std::optional<std::string> ReadValues(std::string_view name, std::string_view trimmed, size_t needed,
                                                 std::vector<int32_t>& values)
    {
        const auto pieces = SplitDropEmpty(trimmed, '/');
        if (pieces.size() < needed) {
            return std::string(name) + " needs " + std::to_string(needed) + " values separated by \"/\", found "
                + std::to_string(pieces.size());
        }
        // Values are appended, so callers pass an empty vector and find the first value at index
        // 0.
        for (size_t i = 0; i < needed; ++i) {
            const auto value = ParseInt32(pieces[i]);
            if (!value)
                return NotANumber(name, pieces[i]);
            values.push_back(*value);
        }
        return std::nullopt;
    }

    static std::string NotANumber(std::string_view name, std::string_view piece)
    {
        return std::string(name) + ": \"" + Shown(Trim(piece)) + "\" is not a 32-bit whole number";
    }

    std::optional<std::string> ApplyGridLine(std::string_view line)
    {
        const auto tokens = SplitDropEmpty(line, ' ');
        // The row is used up before any check, so a line of blanks skips a grid row: as the third
        // grid line it leaves the third row alone, and the next line fills the fourth. Lines with
        // no characters do not get this far.
        const int64_t row = gridRow++;
        if (tokens.empty())
            return std::nullopt;
        // The level may still carry the board of an earlier load, so the size has to come from
        // this text.
        if (!sized)
            return std::string("grid line before SIZE");

        // Every token is checked before any is written, so a bad line leaves the grid as it was.
        const int64_t cols = level.maxCols;
        // On a 9x9 board there are 81 cells. A tenth token in row 0 has index 9, the first cell of
        // row 1, and is accepted; in row 8 it has index 9 + 72 = 81 and is refused. The sum is
        // made in 64 bits so that a long text cannot overflow it.
        const auto cells = static_cast<int64_t>(level.levelSquaresFile.size());
        for (size_t j = 0; j < tokens.size(); ++j) {
            const std::string_view token = tokens[j];
            // Tokens are views into the line, so the pointer difference is the offset, made
            // 1-based here. In "00 1x" the second token is at offset 3 and is reported as column
            // 4.
            problemColumn = static_cast<int>(token.data() - line.data()) + 1;
            if (token.size() < 2)
                return "cell \"" + Shown(token) + "\" needs two digits";
            if (!IsDigit(token[0]) || !IsDigit(token[1]))
                return "cell \"" + Shown(token) + "\" must start with two digits";
            // A row may spill into the next one; only cells past the end are refused.
            if (static_cast<int64_t>(j) + row * cols >= cells) {
                return "cell " + std::to_string(j + 1) + " of grid row " + std::to_string(row + 1) + " lies beyond the "
                    + std::to_string(level.maxCols) + "x" + std::to_string(level.maxRows) + " board";
            }
        }
        // The checking loop leaves the last token's column behind; an accepted line has none to
        // blame.
        problemColumn = 0;
        for (size_t j = 0; j < tokens.size(); ++j) {
            auto& cell = level.levelSquaresFile[static_cast<size_t>(static_cast<int64_t>(j) + row * cols)];
            // The first digit is the block and the second the obstacle: "21" stores 2 and 1.
            // Further characters of the token are ignored.
            cell.block = static_cast<SquareTypes>(tokens[j][0] - '0');
            cell.obstacle = static_cast<SquareTypes>(tokens[j][1] - '0');
        }
        return std::nullopt;
    }

    LevelFields& level;
    const std::function<void()>& onStars;
    int64_t gridRow = 0;
    bool sized = false;
    int problemColumn = 0;
};

// Clearing first makes repeated calls give the same list rather than a longer one.
void CopyGoals(LevelFields& level, const TargetLevel& goals)
{
    level.targetObject.clear();
    level.targetObject.reserve(goals.targets.size());
    for (const TargetObject& goal : goals.targets)
        level.targetObject.push_back(goal.DeepCopy());
}

} // namespace

LevelLoadResult ProcessGameDataFromString(std::string_view mapText, LevelFields& level, const TargetLevel* goals,
                                          const std::function<void()>& onStars)
{
    // Cleared before anything else, so every early return leaves the level marked as not loaded.
    level.levelLoaded = false;
    if (goals == nullptr)
        return {false, 0, "missing goal list"};
    CopyGoals(level, *goals);

    LevelTextReader reader(level, onStars);
    int lineNumber = 0;
    size_t from = 0;
    // The comparison includes the end, so a last line without a line break is still read, and an
    // empty text passes through once as an empty line.
    while (from <= mapText.size()) {
        auto end = mapText.find('\n', from);
        if (end == std::string_view::npos)
            end = mapText.size();
        std::string_view line = mapText.substr(from, end - from);
        from = end + 1;
        // Blank lines are counted too, so the number agrees with what a text editor shows.
        ++lineNumber;
        // A text saved with CRLF line ends must load exactly as with LF, blank lines included.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (auto problem = reader.Apply(line))
            return {false, lineNumber, std::move(*problem), reader.column()};
        // Runs after each accepted line, so a change the onStars callback might make to the goals
        // is overwritten.
        CopyGoals(level, *goals);
    }

    // The progress bar divides by both thresholds.
    if (level.star1 <= 0 || level.star3 <= 0) {
        return {false, 0,
                "star thresholds must be positive (star1 " + std::to_string(level.star1) + ", star3 "
                    + std::to_string(level.star3) + "); is the STARS line missing?"};
    }
    level.levelLoaded = true;
    return {true, 0, {}};
}

// Uses the same table and prefix test as the reader, so both agree on what a grid line is. An
// empty line also answers true, though the loader skips such lines.
bool IsGridLine(std::string_view line)
{
    for (const Keyword& keyword : kKeywords)
        if (line.starts_with(keyword.prefix))
            return false;
    return true;
}

std::string DescribeFailure(const LevelLoadResult& result, std::string_view sourceName)
{
    std::string text(sourceName);
    if (result.ok)
        return text + ": loaded";
    if (result.line > 0)
        text += " line " + std::to_string(result.line);
    if (result.line > 0 && result.column > 0)
        text += ", column " + std::to_string(result.column);
    return text + ": " + result.reason;
}

std::string DescribeFailure(const LevelLoadResult& result)
{
    // Both branches are views, so the source name is not copied; it belongs to result, which
    // outlives the call.
    return DescribeFailure(result, result.source.empty() ? std::string_view("level") : std::string_view(result.source));
}
