// Draws the program's icon with its own drawing calls: a magnified glyph grid, as the editor
// shows one, of the system font's "V". Saved as a 64 x 64 crop of the headless screen.
#include "platform/fonts.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/surface.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int size = 64;
constexpr int cell = 6;   // pixels of one glyph pixel, without its grid line
constexpr int origin = 3; // first grid line; 8 cells and 9 lines make 57 pixels

enum Colour { black = 0, green = 2, brown = 6, grey = 8 };

void fill(int colour, int x1, int y1, int x2, int y2) {
    setColor(colour);
    drawRect(rectFilled, x1, y1, x2, y2);
}

void drawIcon() {
    const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    setFillMask(solid);
    fill(black, 0, 0, size - 1, size - 1);
    const int span = 8 * (cell + 1);
    fill(grey, origin, origin, origin + span, origin + span); // the lines between the cells
    const uint8_t* glyph = font8x8[static_cast<uint8_t>('V')];
    for (int row = 0; row < 8; row++) {
        for (int col = 0; col < 8; col++) {
            const int x = origin + 1 + col * (cell + 1), y = origin + 1 + row * (cell + 1);
            fill(glyph[row] & (0x80 >> col) ? brown : black, x, y, x + cell - 1, y + cell - 1);
        }
    }
    // The active frame, as around the grid being edited.
    setColor(green);
    drawRect(rectBorder, 0, 0, size - 1, size - 1);
    drawRect(rectBorder, 1, 1, size - 2, size - 2);
}

bool writeCrop(const char* path) {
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
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint8_t* screen = headless::pixels();
    std::vector<png_byte> line(size * 3);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const uint32_t rgb = surface::palette[screen[y * screenWidth + x] & 15];
            line[x * 3] = png_byte(rgb >> 16);
            line[x * 3 + 1] = png_byte(rgb >> 8);
            line[x * 3 + 2] = png_byte(rgb);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorla-icon OUTPUT.png\n");
        return 2;
    }
    if (!setVideoMode(18)) {
        std::fprintf(stderr, "vorla-icon: the headless screen did not open\n");
        return 1;
    }
    drawIcon();
    const bool ok = writeCrop(argv[1]);
    setVideoMode(-1);
    if (!ok) std::fprintf(stderr, "vorla-icon: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
