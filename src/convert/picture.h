// The pictures a review draws: glyphs at a scale, labels in the 8 x 8 font, frames; in grey or
// in colour, written as a PNG file.
#pragma once

#include "formats/bitmap_font.h"

#include <cstdint>
#include <string>

struct Colour {
    uint8_t r, g, b;
};
inline constexpr Colour grey(uint8_t v) { return {v, v, v}; }
inline constexpr Colour inkColour = grey(0), paperColour = grey(255), ruleColour = grey(176);

struct ConvertFiles;

constexpr int textCell = 8; // the 8 x 8 font labels are drawn in

class Picture {
  public:
    // Filled with paper; a grey picture keeps one channel, the red one of every colour.
    Picture(int width, int height, bool inColour);
    int width() const { return w; }
    int height() const { return h; }
    void fill(int x, int y, int width, int height, Colour c);
    // Text of code page 437's 8 x 8 font, each of its pixels scale x scale.
    void text(int x, int y, const std::string& s, int scale, Colour c = inkColour);
    // The set pixels of a glyph's rows, each scale x scale.
    void glyph(int x, int y, const uint8_t* rows, int rowCount, int scale, Colour c = inkColour);
    // As a PNG file; empty where it cannot be made.
    Bytes png() const;

  private:
    int w, h;
    bool colour;
    Bytes pixels;
};

// A review's picture, as drawn, written to `path`: convertDone, or the status of what failed
// with its line in `error` (`why`: why the drawing gave nothing, where it says).
int writeReviewPicture(const std::string& path, const Bytes& png, const std::string& why,
                       const ConvertFiles& files, std::string& error);
