#include "convert/picture.h"

#include "convert/convert.h"

#include "formats/png_sheet.h"
#include "platform/fonts.h"

#include <algorithm>

Picture::Picture(int width, int height, bool inColour)
    : w(width), h(height), colour(inColour),
      pixels(std::size_t(width) * std::size_t(height) * (inColour ? 3 : 1), 255) {}

void Picture::fill(int x, int y, int width, int height, Colour c) {
    for (int r = y; r < y + height; r++) {
        const std::size_t at = std::size_t(r) * std::size_t(w) + std::size_t(x);
        if (!colour) {
            std::fill_n(pixels.begin() + long(at), width, c.r);
            continue;
        }
        for (int k = 0; k < width; k++) {
            pixels[3 * (at + std::size_t(k))] = c.r;
            pixels[3 * (at + std::size_t(k)) + 1] = c.g;
            pixels[3 * (at + std::size_t(k)) + 2] = c.b;
        }
    }
}

void Picture::text(int x, int y, const std::string& s, int scale, Colour c) {
    for (std::size_t k = 0; k < s.size(); k++)
        for (int r = 0; r < textCell; r++)
            for (int col = 0; col < textCell; col++)
                if (font8x8[uint8_t(s[k])][r] & (0x80 >> col))
                    fill(x + (int(k) * textCell + col) * scale, y + r * scale, scale, scale, c);
}

void Picture::glyph(int x, int y, const uint8_t* rows, int rowCount, int scale, Colour c) {
    for (int r = 0; r < rowCount; r++)
        for (int col = 0; col < 8; col++)
            if (rows[r] & (0x80 >> col)) fill(x + col * scale, y + r * scale, scale, scale, c);
}

Bytes Picture::png() const {
    return colour ? writePngRgb(w, h, pixels) : writePngGray(w, h, pixels);
}

int writeReviewPicture(const std::string& path, const Bytes& png, const std::string& why,
                       const ConvertFiles& files, std::string& error) {
    if (png.empty()) {
        error = path + ": " + (why.empty() ? "the picture cannot be made" : why);
        return convertDamaged;
    }
    std::string writeWhy;
    if (!files.replace(path, png, writeWhy)) {
        error = path + ": cannot write: " + writeWhy;
        return convertUnwritable;
    }
    return convertDone;
}
