#include "convert/freetype_inputs.h"

#include "convert/fit.h"
#include "formats/bitmap_strikes.h"
#include "formats/code_page_font.h"
#include "formats/scalable_font.h"
#include "model/font_format.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

std::string errorLine(const FontError& e) {
    return e.where + ": " + e.what + (e.detail.empty() ? "" : " (" + e.detail + ")");
}

std::string cellName(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

bool scalableInputFonts(ByteView data, const std::vector<int>& heights, int pixelSize,
                        const std::vector<uint16_t>& codepages, bool fontFileOutput,
                        InputFonts& out, std::string& why) {
    std::vector<int> drawn = heights;
    if (drawn.empty()) drawn = fontFileOutput ? std::vector<int>{8, 14, 16} : std::vector<int>{16};
    std::vector<uint16_t> pages = codepages;
    if (pages.empty()) pages.push_back(437);
    // Every character a byte of the code pages shows, a control code's picture too; not the
    // console's codes for a font's own glyphs, which a font may use for anything.
    ScalableRendering how;
    how.pixelSize = pixelSize;
    std::set<char32_t> seen;
    for (uint16_t cp : pages)
        for (int b = 0; b < 256; b++)
            for (char32_t ch : byteCharacters(cp, uint8_t(b)))
                if ((ch < directGlyphBase || ch >= directGlyphBase + 256) && seen.insert(ch).second)
                    how.characters.push_back(ch);
    for (int height : drawn) {
        how.height = height;
        how.baseline = baselineRow(height);
        RenderedFont r;
        FontError error;
        if (!renderScalableFont(data, how, r, error)) {
            why = errorLine(error);
            return false;
        }
        const std::string cell = "8x" + std::to_string(height);
        out.sizes +=
            (out.sizes.empty() ? "" : ", ") + std::to_string(r.pixelSize) + " (" + cell + ")";
        if (r.clipped)
            out.notes.push_back(cell + ": " + plural(std::size_t(r.clipped), "glyph", "glyphs") +
                                " at " + std::to_string(r.pixelSize) +
                                " pixels per em reach out of the cell and are cut");
        if (r.faces > 1 && height == drawn.front())
            out.notes.push_back("a collection of " + std::to_string(r.faces) +
                                " fonts: the first is drawn");
        out.fonts.push_back(std::move(r.font));
    }
    return true;
}

bool strikeInputFonts(ByteView data, const std::vector<int>& heights, bool fit, InputFonts& out,
                      std::string& why) {
    std::vector<Strike> strikes;
    FontError error;
    if (!strikesOf(data, strikes, error)) {
        why = errorLine(error);
        return false;
    }
    std::string held;
    for (const Strike& s : strikes)
        held += (held.empty() ? "" : ", ") + cellName(s.width, s.height);
    const auto exact = [](const Strike& s, int height) {
        return s.width == glyphWidth && s.height == height;
    };
    const auto fittable = [](const Strike& s) {
        return s.width >= fitLeastWidth && s.width <= glyphWidth && s.height >= fitLeastRows &&
               s.height <= fitMostRows;
    };
    // The strike for a height: its own, else with --fit the nearest that fits it, the taller of
    // two as near.
    const auto strikeFor = [&](int height) -> long {
        for (std::size_t k = 0; k < strikes.size(); k++)
            if (exact(strikes[k], height)) return long(k);
        if (!fit) return -1;
        long best = -1;
        for (std::size_t k = 0; k < strikes.size(); k++) {
            const Strike& s = strikes[k];
            if (!fittable(s) || fittedHeight(s.height) != height) continue;
            if (best < 0) {
                best = long(k);
                continue;
            }
            const Strike& b = strikes[std::size_t(best)];
            const int d = std::abs(s.height - height), bd = std::abs(b.height - height);
            if (d < bd || (d == bd && s.height > b.height)) best = long(k);
        }
        return best;
    };
    std::vector<int> wanted = heights;
    if (wanted.empty()) wanted = {8, 14, 16};
    for (int height : wanted) {
        const long k = strikeFor(height);
        if (k < 0) {
            if (heights.empty()) continue;
            why = "no strike of 8x" + std::to_string(height) + " (it has " + held + ")" +
                  (fit ? "" : "; --fit takes the nearest");
            return false;
        }
        BitmapFont font;
        if (!readStrike(data, std::size_t(k), fit ? Cells::fittable : Cells::usable, font, error)) {
            why = errorLine(error);
            return false;
        }
        out.fonts.push_back(std::move(font));
    }
    if (out.fonts.empty()) {
        why = "no strike of 8x8, 8x14 or 8x16 (it has " + held + ")" +
              (fit ? ", none that fits one" : "; --fit takes the nearest");
        return false;
    }
    return true;
}
