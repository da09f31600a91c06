// Fonts as pictures: a sheet of the 256 glyphs to look at and read back, or a line of text.
#pragma once

#include "formats/bitmap_font.h"

bool isPng(const Bytes& data);

constexpr int sheetColumns = 16; // glyphs per row of the sheet, and rows of glyphs
constexpr int maxScale = 64;
constexpr int tallestGlyph = 16;
// The largest picture made: the sheet of the tallest glyphs at the largest scale.
constexpr long long maxPicturePixels = (sheetColumns * (glyphWidth * maxScale + 1) + 1LL) *
                                       (sheetColumns * (tallestGlyph * maxScale + 1) + 1LL);

// 16 rows of 16 glyphs, each glyph pixel a square of `scale` picture pixels, with a grid line
// of one pixel around every glyph: 16 x width x scale + 17 pixels wide, 16 x height x scale +
// 17 high. A cell other than 8 wide is named in a text chunk ("Glyph cell", "6x12"), since the
// picture's size alone does not tell its width from its scale. Empty when the picture would be
// larger than maxPicturePixels.
Bytes writePngSheet(const BitmapFont& font, int scale);
// A sheet as written above (any scale, any PNG colour type); the glyphs in their order. Its
// cell must be 8 wide and 8, 14 or 16 high, or with Cells::any any of up to 32 x 32.
bool readPngSheet(const Bytes& data, BitmapFont& font, FontError& error,
                  Cells cells = Cells::usable);
bool readPngSheet(const uint8_t* data, std::size_t size, BitmapFont& font, FontError& error,
                  Cells cells = Cells::usable);

// A picture of one byte of grey per pixel (0 black, 255 white), row by row, as a PNG file;
// empty where it cannot be made.
Bytes writePngGray(int width, int height, const Bytes& gray);
// The same of three bytes per pixel, red, green and blue.
Bytes writePngRgb(int width, int height, const Bytes& rgb);

// The glyphs of `text` (byte values of the font's code page) side by side.
Bytes writePngLine(const BitmapFont& font, const Bytes& text, int scale);
// The size of that picture in pixels, each way.
long long lineWidth(const BitmapFont& font, std::size_t characters, int scale);
long long lineHeight(const BitmapFont& font, int scale);
