// Draws both built-in fonts as contact sheets (16 x 16 grid, scaled, with grid lines) and,
// below the grid, sample text, box frames and shade runs that show joins and tiling.
// Usage: vorla_fontsheet [sheet8x8.png] [sheet8x16.png]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

#include "platform/fonts.h"

namespace {

struct Picture {
    int w, h;
    std::vector<uint8_t> rgb;
    Picture(int w_, int h_) : w(w_), h(h_), rgb(size_t(w_) * h_ * 3, 255) {}
    void put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = c >> 16, p[1] = c >> 8, p[2] = c;
    }
    void fill(int x, int y, int fw, int fh, uint32_t c) {
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i)
                put(x + i, y + j, c);
    }
};

const uint8_t* glyphOf(int height, uint8_t c) { return height == 8 ? font8x8[c] : font8x16[c]; }

void drawGlyph(Picture& pic, int x, int y, int height, uint8_t c, int scale, uint32_t ink) {
    const uint8_t* g = glyphOf(height, c);
    for (int r = 0; r < height; ++r)
        for (int b = 0; b < 8; ++b)
            if (g[r] & (0x80 >> b)) pic.fill(x + b * scale, y + r * scale, scale, scale, ink);
}

void drawText(Picture& pic, int x, int y, int height, const char* s, int scale, uint32_t ink) {
    for (; *s; ++s, x += 8 * scale)
        drawGlyph(pic, x, y, height, uint8_t(*s), scale, ink);
}

const char* const samples[] = {
    "The quick brown fox jumps over the lazy dog.",
    "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789",
    "O0 Il1| rn m vv w ,.;: \"'` ([{<>}]) @#$%&*+-=/\\^_~?",
    "\x80\x81\x82\x83\x84\x85\x86\x87 Gr\x81\xE1"
    "e, \xA8Qu\x82? \x9C"
    "5 \xF1"
    "3\xF8 \xE0\xE1\xE3\xE4\xEA\xFB\xFD",
    "\xC9\xCD\xCD\xCB\xCD\xCD\xBB \xDA\xC4\xC4\xC2\xC4\xC4\xBF \xD5\xCD\xD1\xCD\xB8 "
    "\xD6\xC4\xD2\xC4\xB7 \xF4 \xDB\xDF\xDC\xDD\xDE",
    "\xBA\x01\x02\xBA\x03\x04\xBA \xB3\x05\x06\xB3\x0E\x0F\xB3 \xB3 \xB3 \xB3 \xBA \xBA \xBA \xF5 "
    "\xDB\xDC\xDF\xDE\xDD",
    "\xCC\xCD\xCD\xCE\xCD\xCD\xB9 \xC3\xC4\xC4\xC5\xC4\xC4\xB4 \xC6\xCD\xD8\xCD\xB5 "
    "\xC7\xC4\xD7\xC4\xB6",
    "\xBA\x18\x19\xBA\x1A\x1B\xBA \xB3\x10\x11\xB3\x1E\x1F\xB3 \xB3 \xB3 \xB3 \xBA \xBA \xBA",
    "\xC8\xCD\xCD\xCA\xCD\xCD\xBC \xC0\xC4\xC4\xC1\xC4\xC4\xD9 \xD4\xCD\xCF\xCD\xBE "
    "\xD3\xC4\xD0\xC4\xBD",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB2\xB2\xB2"
    "\xB2\xB2\xB2\xB2\xB2\xB2\xB2",
    "\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB2\xB2\xB2"
    "\xB2\xB2\xB2\xB2\xB2\xB2\xB2",
};

bool writePng(const Picture& pic, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, pic.w, pic.h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; ++y)
        png_write_row(png, &pic.rgb[size_t(y) * pic.w * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool sheet(int height, const char* path) {
    const int scale = 3, cw = 8 * scale, ch = height * scale;
    const int label = 8 * 2 + 6; // row and column labels in the 8 x 8 font at twice size
    const int gridW = 16 * (cw + 1) + 1, gridH = 16 * (ch + 1) + 1;
    size_t longest = 0;
    for (const char* s : samples)
        longest = std::max(longest, std::strlen(s));
    const int sampleScale = 2, sampleW = int(longest) * 8 * sampleScale;
    const int sampleTop = label + gridH + 16;
    const int nSamples = int(sizeof samples / sizeof *samples);
    Picture pic(std::max(label + gridW, sampleW) + 8,
                sampleTop + nSamples * height * sampleScale + 8);

    const uint32_t ink = 0x000000, grid = 0xA0A0C8, tag = 0x2040A0;
    const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        drawGlyph(pic, label + i * (cw + 1) + (cw - 16) / 2 + 1, 2, 8, uint8_t(hex[i]), 2, tag);
        drawGlyph(pic, 2, label + i * (ch + 1) + (ch - 16) / 2 + 1, 8, uint8_t(hex[i]), 2, tag);
    }
    for (int i = 0; i <= 16; ++i) {
        pic.fill(label + i * (cw + 1), label, 1, gridH, grid);
        pic.fill(label, label + i * (ch + 1), gridW, 1, grid);
    }
    for (int c = 0; c < 256; ++c)
        drawGlyph(pic, label + (c % 16) * (cw + 1) + 1, label + (c / 16) * (ch + 1) + 1, height,
                  uint8_t(c), scale, ink);
    for (int i = 0; i < nSamples; ++i)
        drawText(pic, 4, sampleTop + i * height * sampleScale, height, samples[i], sampleScale,
                 ink);
    return writePng(pic, path);
}

} // namespace

int main(int argc, char** argv) {
    const char* out8 = argc > 1 ? argv[1] : "/tmp/fonts-8x8.png";
    const char* out16 = argc > 2 ? argv[2] : "/tmp/fonts-8x16.png";
    bool ok = sheet(8, out8) && sheet(16, out16);
    if (!ok)
        std::fprintf(stderr, "fontsheet: cannot write the sheets\n");
    else
        std::printf("wrote %s and %s\n", out8, out16);
    return ok ? 0 : 1;
}
