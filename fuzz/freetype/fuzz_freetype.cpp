// Any bytes as a scalable font or a bitmap font's strikes: a refusal says where and what; a
// font that reads has whole glyphs, each with its characters, within the cell asked for.
#include "fence.h"
#include "formats/bitmap_strikes.h"
#include "formats/box_drawing.h"
#include "formats/scalable_font.h"

#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "freetype fuzz: %s\n", what);
        std::abort();
    }
}

void checkRefusal(const FontError& e) {
    check(!e.where.empty() && !e.what.empty(), "a refusal without its reason");
}

void checkWhole(const BitmapFont& f) {
    check(f.height > 0 && f.glyphs.size() == f.numGlyphs() * std::size_t(f.height),
          "glyphs not whole");
    check(f.code.size() == f.numGlyphs(), "codes not one per glyph");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fenced fenced;
    const ByteView bytes(fence(fenced, data, size), size);
    FontError error;
    if (isScalableFont(bytes)) {
        ScalableRendering how;
        for (char32_t ch = 0x20; ch < 0x7F; ch++)
            how.characters.push_back(ch);
        for (char32_t ch : {U'─', U'│', U'┼', U'═', U'║', U'╬', U'█', U'░'})
            how.characters.push_back(ch);
        // The pixel size from the input's first byte now and then, so that hinting and
        // clipping see sizes that the fitting never chooses.
        for (int height : {8, 16}) {
            how.height = height;
            how.baseline = height == 8 ? 6 : 11;
            how.pixelSize = size > 0 && data[0] < 0x20 ? data[0] * 2 : 0;
            RenderedFont out;
            if (!renderScalableFont(bytes, how, out, error)) {
                checkRefusal(error);
                break;
            }
            checkWhole(out.font);
            check(out.font.height == height, "a height other than the one asked");
            check(out.font.numGlyphs() <= how.characters.size(), "more glyphs than asked");
            for (const auto& codes : out.font.code)
                check(codes.size() == 1, "a glyph of a scalable font without its one character");
        }
    }
    if (isBitmapStrikes(bytes)) {
        std::vector<Strike> strikes;
        if (!strikesOf(bytes, strikes, error)) {
            checkRefusal(error);
            return 0;
        }
        for (std::size_t k = 0; k < strikes.size() && k < 4; k++) {
            BitmapFont font;
            if (!readStrike(bytes, k, Cells::fittable, font, error)) {
                checkRefusal(error);
                continue;
            }
            checkWhole(font);
            check(font.height == strikes[k].height, "a height other than the strike's");
            check(font.height >= 1 && font.height <= 32, "a height that cannot be fitted");
        }
    }
    return 0;
}
