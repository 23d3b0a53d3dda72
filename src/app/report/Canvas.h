#pragma once
// A small picture in memory for the report's chart: filled boxes, lines and text in a
// built-in 5 x 7 pixel font, written out as a PNG file. It needs no window, no font file and
// no picture library, so a report can be drawn on a machine without a display.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const { return w; }
    int height() const { return h; }
    Rgb At(int x, int y) const;

    void Fill(int x, int y, int width, int height, Rgb colour);
    // A line `thickness` pixels wide; `dash` > 0 draws dashes and gaps of that length.
    void Line(int x0, int y0, int x1, int y1, Rgb colour, int thickness = 1, int dash = 0);
    // Text with its top-left corner at (x, y), each font pixel `scale` pixels square.
    void Text(int x, int y, std::string_view text, Rgb colour, int scale = 2);
    static int TextWidth(std::string_view text, int scale = 2);
    static int TextHeight(int scale = 2) { return 7 * scale; }

    // An indexed-colour PNG (the chart has few colours), stored without compression.
    bool WritePng(const std::filesystem::path& file, std::string& why) const;

private:
    void Plot(int x, int y, uint8_t index);
    uint8_t Index(Rgb colour);

    int w, h;
    std::vector<Rgb> palette;
    std::vector<uint8_t> pixels;
};
