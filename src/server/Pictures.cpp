/*
 * Draws the built-in pictures in memory and encodes them as PNG or GIF bytes, next to two fixed
 * HTML pages. Each PNG picture is a function that paints shapes back to front on its own Canvas,
 * then passes the pixels to EncodePng. The animation skips Canvas: it fills frames of palette
 * indexes for EncodeGif. DefaultStaticFiles runs all of them and returns the results by file name.
 * Nothing here is random or shared between calls, so the drawing is the same on every run.
 */
#include "Pictures.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pwserver {

namespace {

struct Colour {
    uint8_t r, g, b, a = 255;
};

// A small RGBA canvas with soft-edged shapes: enough for flat, friendly pictures.
class Canvas {
public:
    // Zero bytes make every pixel transparent black, so whatever no shape touches stays
    // see-through in the PNG.
    Canvas(int w, int h) : w(w), h(h), pixels(size_t(w) * h * 4, '\0') {}

    // Every shape ends up here, so this bounds check is what lets shapes run past the canvas.
    // Coverage above 1 counts as 1 and is then scaled by the colour's alpha: with alpha 70, a
    // fully covered pixel moves 70/255, about 27%, of the way to the new colour.
    void Blend(int x, int y, Colour c, float coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0) return;
        float a = std::min(1.0f, coverage) * c.a / 255.0f;
        auto* p = reinterpret_cast<uint8_t*>(&pixels[(size_t(y) * w + x) * 4]);
        p[0] = uint8_t(p[0] + (c.r - p[0]) * a);
        p[1] = uint8_t(p[1] + (c.g - p[1]) * a);
        p[2] = uint8_t(p[2] + (c.b - p[2]) * a);
        p[3] = uint8_t(std::min(255.0f, p[3] + (255 - p[3]) * a));
    }
    void VerticalGradient(Colour top, Colour bottom) {
        for (int y = 0; y < h; ++y) {
            // Runs from 0 on the top row to 1 on the bottom row, so both end colours appear
            // exactly. A canvas one row high would divide by zero without the test.
            float t = h > 1 ? float(y) / (h - 1) : 0;
            Colour c{uint8_t(top.r + (bottom.r - top.r) * t), uint8_t(top.g + (bottom.g - top.g) * t),
                     uint8_t(top.b + (bottom.b - top.b) * t)};
            for (int x = 0; x < w; ++x) Blend(x, y, c, 1);
        }
    }
    void Circle(float cx, float cy, float r, Colour c) {
        for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
            for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                // Distance is taken from the pixel's centre. Coverage is 1 up to half a pixel
                // inside the rim, 0.5 on it and 0 from half a pixel outside, which gives the soft
                // edge. The loops scan one pixel beyond the radius to include that edge.
                Blend(x, y, c, r - d + 0.5f);
            }
    }
    void RoundRect(float x0, float y0, float x1, float y1, float radius, Colour c) {
        for (int y = int(y0) - 1; y <= int(y1) + 1; ++y)
            for (int x = int(x0) - 1; x <= int(x1) + 1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // qx and qy measure how far the pixel lies outside the rectangle shrunk by radius
                // on each side; both are 0 within it. Only near a corner are both positive, and
                // there their hypotenuse makes the edge round.
                float qx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
                float qy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
                float d = std::hypot(qx, qy);
                float inside = std::min({px - x0, x1 - px, py - y0, y1 - py});
                // The smaller of the corner and straight-edge coverage wins. For the rectangle 6
                // to 90 with radius 12, pixel (6, 6) has qx = qy = 11.5 and d of about 16.3, so it
                // gets nothing; pixel (48, 6) has d = 11.5 and inside = 0.5, so it is fully
                // painted.
                Blend(x, y, c, std::min(radius - d + 0.5f, inside + 0.5f));
            }
    }
    // Fades out everything outside the circle, with a soft edge.
    void ClipCircle(float cx, float cy, float r) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float keep = std::clamp(r - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f, 0.0f, 1.0f);
                // Only alpha is scaled; the colour bytes stay. Call this after the shapes, since a
                // later Blend outside the circle would show again.
                auto* p = reinterpret_cast<uint8_t*>(&pixels[(size_t(y) * w + x) * 4]);
                p[3] = uint8_t(p[3] * keep);
            }
    }
    // A triangle by its three corners, hard-edged.
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, Colour c) {
        // The sign tells on which side of the line from the first point to the second the pixel
        // lies.
        auto edge = [](float x0, float y0, float x1, float y1, float x, float y) {
            return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
        };
        int minX = int(std::min({ax, bx, cx})), maxX = int(std::max({ax, bx, cx}));
        int minY = int(std::min({ay, by, cy})), maxY = int(std::max({ay, by, cy}));
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py),
                      e2 = edge(cx, cy, ax, ay, px, py);
                // Three equal signs mean inside. Both signs are accepted, so the corners may come
                // in either turning direction: the two mirrored wings in Wrapped turn opposite
                // ways.
                if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Blend(x, y, c, 1);
            }
    }
    std::string Png() const { return EncodePng(w, h, pixels); }

    int w, h;
    std::string pixels;
};

void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xff);
}

void PngChunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum below covers the type and the data.
    // IEND therefore has length 0 but still a checksum over its four letters. The type must have
    // at least four characters.
    PutBigEndian(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

Colour Candy(int i) {
    static const Colour colours[] = {{235, 64, 92}, {255, 196, 40}, {64, 184, 255}, {116, 214, 96}, {190, 110, 255}};
    // The colours repeat after five. The index must not be negative, because the remainder would
    // be too.
    return colours[i % 5];
}

std::string Background() {
    Canvas c(360, 640);
    c.VerticalGradient({60, 36, 120}, {32, 110, 170});
    for (int i = 0; i < 24; ++i) {
        // Multiplying and wrapping scatters the circles without a random source: i = 4 gives x =
        // 388 % 360 = 28, y = 604 and r = 10 + 28 % 22 = 16.
        float x = float((i * 97) % 360), y = float((i * 151) % 640), r = 10.0f + (i * 7) % 22;
        Colour col = Candy(i);
        col.a = 70;
        c.Circle(x, y, r, col);
    }
    return c.Png();
}

std::string Wrapped(Colour body) {
    Canvas c(96, 96);
    // The product is computed as int, so 255 * 3 / 4 gives 191 without overflowing a byte.
    Colour wing{uint8_t(body.r * 3 / 4), uint8_t(body.g * 3 / 4), uint8_t(body.b * 3 / 4)};
    c.Triangle(30, 48, 6, 26, 6, 70, wing);
    c.Triangle(66, 48, 90, 26, 90, 70, wing);
    // Drawn after the wings to cover their inner tips at x = 30 and x = 66; the circle spans 24 to
    // 72.
    c.Circle(48, 48, 24, body);
    c.Circle(40, 40, 8, {255, 255, 255, 150});
    return c.Png();
}

std::string SolidBlock() {
    Canvas c(96, 96);
    c.RoundRect(6, 6, 90, 90, 12, {150, 96, 52});
    c.RoundRect(14, 14, 82, 82, 8, {196, 136, 78});
    c.RoundRect(42, 6, 54, 90, 2, {235, 64, 92});
    c.RoundRect(6, 42, 90, 54, 2, {235, 64, 92});
    return c.Png();
}

std::string Avatar() {
    Canvas c(128, 128);
    c.Circle(64, 64, 62, {96, 120, 200});
    c.Circle(64, 50, 22, {240, 228, 210});
    c.Circle(64, 124, 44, {240, 228, 210});
    // The lower circle is wider than the backdrop near the bottom edge, so the clip trims it back
    // to the round outline.
    c.ClipCircle(64, 64, 62);
    return c.Png();
}

std::string AdStill() {
    Canvas c(480, 320);
    c.VerticalGradient({255, 150, 60}, {235, 64, 92});
    c.RoundRect(24, 24, 456, 296, 28, {255, 255, 255, 60});
    for (int i = 0; i < 5; ++i) c.Circle(88.0f + i * 76, 160, 30, Candy(i));
    return c.Png();
}

// Four frames of a candy that grows and shrinks, in a palette of candy colours.
std::string AdAnimated() {
    const int w = 240, h = 160;
    // Full length, because EncodeGif announces 256 entries whatever the picture uses. Entries
    // after the first five stay black.
    std::string palette(256 * 3, '\0');
    const Colour entries[] = {{40, 30, 90}, {255, 255, 255}, {235, 64, 92}, {255, 196, 40}, {64, 184, 255}};
    for (int i = 0; i < 5; ++i) {
        palette[i * 3] = char(entries[i].r);
        palette[i * 3 + 1] = char(entries[i].g);
        palette[i * 3 + 2] = char(entries[i].b);
    }
    std::vector<std::string> frames;
    for (int f = 0; f < 4; ++f) {
        std::string frame(size_t(w) * h, char(0));
        float r = 30.0f + 10.0f * (f % 2 ? 1 : 0) + (f == 2 ? 10 : 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float d = std::hypot(x - 120.0f, y - 80.0f);
                // Indexes 2, 3, 4 and 2 again over the four frames, within the five filled
                // entries; index 1 is the white ring, four pixels wide.
                if (d < r) frame[size_t(y) * w + x] = char(2 + f % 3);
                else if (d < r + 4) frame[size_t(y) * w + x] = char(1);
            }
        frames.push_back(std::move(frame));
    }
    return EncodeGif(w, h, palette, frames, 25);
}

const char* kPrivacy =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Puzzlewick privacy</title></head><body>"
    "<h1>Privacy</h1><p>This Puzzlewick service keeps your sign-in name, a hash of your password, your hearts, "
    "candy boxes, tools and scores. Deleting your account removes all of them.</p></body></html>";

const char* kPromo =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Puzzlewick</title></head><body>"
    "<h1>Puzzlewick</h1><p>New levels are on their way.</p></body></html>";

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
    std::string raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        // Each row starts with a filter byte, 0 for unfiltered, so a 96-pixel row takes 385 bytes.
        // The pixel string must hold width * height * 4 bytes.
        raw += '\0';
        raw.append(rgba, size_t(y) * width * 4, size_t(width) * 4);
    }
    // Goes in as the room available, the worst case, and comes back from compress2 as the bytes
    // used, to which the string is then cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    // The explicit length is needed because the literal contains zero bytes.
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    PngChunk(out, "IHDR", header);
    PngChunk(out, "IDAT", packed);
    PngChunk(out, "IEND", "");
    return out;
}

std::string EncodeGif(int width, int height, const std::string& palette, const std::vector<std::string>& frames,
                      int delay) {
    auto le16 = [](std::string& out, int v) {
        out += char(v & 0xff);
        out += char((v >> 8) & 0xff);
    };
    std::string out = "GIF89a";
    le16(out, width);
    le16(out, height);
    out += char(0xf7);  // global palette of 256 entries
    out += '\0';
    out += '\0';
    out += palette.substr(0, 768);
    // Asks for endless repetition; the count of 19 keeps the zero bytes at the end.
    out += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const std::string& frame : frames) {
        out += std::string("\x21\xf9\x04\x04", 4);
        le16(out, delay);
        out += std::string("\x00\x00", 2);
        out += ',';
        le16(out, 0);
        le16(out, 0);
        le16(out, width);
        le16(out, height);
        out += '\0';
        out += char(8);  // minimum code size
        // Literal codes only, with a clear code before the table would widen past 9 bits:
        // larger than a real LZW stream, but every decoder reads it.
        std::string data;
        uint32_t bits = 0;
        int count = 0;
        // Packs 9-bit codes lowest bit first. At most 7 bits are left over, so bits never holds
        // more than 16. The opening 256 writes byte 0 and leaves one set bit; a pixel of 0 then
        // completes byte 1.
        auto emit = [&](int code) {
            bits |= uint32_t(code) << count;
            count += 9;
            while (count >= 8) {
                data += char(bits & 0xff);
                bits >>= 8;
                count -= 8;
            }
        };
        int sinceClear = 0;
        emit(256);
        for (char pixel : frame) {
            // A decoder adds one table entry per code after the first: 250 codes fill 258 to 506,
            // short of 512, where codes would grow to 10 bits.
            if (sinceClear == 250) {
                emit(256);
                sinceClear = 0;
            }
            // A plain char may be signed, and an index above 127 would turn negative.
            emit(static_cast<unsigned char>(pixel));
            ++sinceClear;
        }
        emit(257);
        if (count > 0) data += char(bits & 0xff);
        // Data travels in blocks of at most 255 bytes, each after its length. A 240 by 160 frame
        // makes 43375 bytes: 170 full blocks and one of 25. The zero byte after the loop ends the
        // list.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            out += char(n);
            out.append(data, i, n);
        }
        out += '\0';
    }
    out += ';';
    return out;
}

// Draws and compresses everything on each call, so keep the result. ServeStatic checks the name's
// ending first, so a new entry needs one that ContentType knows.
std::map<std::string, StaticFile> DefaultStaticFiles() {
    std::map<std::string, StaticFile> files;
    files["background.png"] = {"image/png", Background()};
    files["product_icon.png"] = {"image/png", Wrapped({255, 196, 40})};
    files["solid_block.png"] = {"image/png", SolidBlock()};
    files["product.png"] = {"image/png", Wrapped({235, 64, 92})};
    files["avatar.png"] = {"image/png", Avatar()};
    files["ad.png"] = {"image/png", AdStill()};
    files["ad.gif"] = {"image/gif", AdAnimated()};
    files["privacy.html"] = {"text/html; charset=utf-8", kPrivacy};
    files["promo.html"] = {"text/html; charset=utf-8", kPromo};
    return files;
}

}  // namespace pwserver
