#include "convert/fit.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int fittedHeights[] = {8, 14, 16};
// The lowest row that H inks; -1 when its glyph is blank.
int baselineOf(const BitmapFont& font, std::size_t letterH) {
    if (font.numGlyphs() <= letterH) return -1;
    for (int r = font.height - 1; r >= 0; r--)
        if (font.glyphs[letterH * std::size_t(font.height) + std::size_t(r)]) return r;
    return -1;
}

// The rows kept, from `first`, each glyph of `font` put `shift` rows down in the new cell.
BitmapFont moved(const BitmapFont& font, int height, int first, int count, int shift) {
    BitmapFont out;
    out.height = height;
    out.codes = font.codes;
    out.code = font.code;
    out.glyphs.assign(font.numGlyphs() * std::size_t(height), 0);
    for (std::size_t g = 0; g < font.numGlyphs(); g++)
        for (int r = first; r < first + count; r++)
            out.glyphs[g * std::size_t(height) + std::size_t(r + shift)] =
                font.glyphs[g * std::size_t(font.height) + std::size_t(r)];
    return out;
}

} // namespace

int baselineRow(int height) { return height == 8 ? 6 : 11; }

int fittedHeight(int rows) {
    int best = fittedHeights[0];
    for (int h : fittedHeights)
        if (std::abs(h - rows) <= std::abs(best - rows)) best = h;
    return best;
}

BitmapFont fitFont(const BitmapFont& font, std::size_t letterH) {
    const int target = fittedHeight(font.height);
    if (target == font.height) return font;
    if (font.height > target) {
        // Measured on the 18-row console fonts, an edge row with the least ink cut letters'
        // descenders in some; a row from each edge cut none.
        const int top = (font.height - target) / 2;
        return moved(font, target, top, target, -top);
    }
    const int room = target - font.height;
    const int baseline = baselineOf(font, letterH);
    const int above = baseline < 0 ? room / 2 : std::clamp(baselineRow(target) - baseline, 0, room);
    return moved(font, target, 0, font.height, above);
}
