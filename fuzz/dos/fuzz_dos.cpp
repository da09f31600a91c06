// Any bytes as a DRFONT file, a raw font and a Unifont hex file, each read from the end of a
// page so that a read past the input faults: a refusal says where and what; a font that reads
// is whole, fits to a code page's height, and a raw or hex font written again reads back to the
// same glyphs.
#include "convert/fit.h"
#include "fence.h"
#include "formats/code_page_font.h"
#include "formats/drfont.h"
#include "formats/raw_font.h"
#include "formats/unifont_hex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "dos fuzz: %s\n", what);
        std::abort();
    }
}

void refused(const FontError& e) {
    check(!e.where.empty() && !e.what.empty(), "a refusal without its reason");
}

Fenced fenced;

void drfont(ByteView input) {
    std::vector<CodePageFonts> pages;
    FontError error;
    if (!readDrfont(input, pages, error)) return refused(error);
    check(!pages.empty(), "a DRFONT file without code pages");
    for (const CodePageFonts& page : pages)
        for (const BitmapFont& font : page.fonts) {
            check(font.height >= fitLeastRows && font.height <= fitMostRows, "a wild height");
            check(font.glyphs.size() == 256 * std::size_t(font.height), "glyphs not whole");
            const BitmapFont fitted = fitFont(font);
            check(usableHeight(fitted.height) && fitted.numGlyphs() == 256, "fitting went wrong");
        }
}

void raw(ByteView input) {
    BitmapFont font;
    FontError error;
    if (!readRawFont(input, font, error)) return refused(error);
    check(usableHeight(font.height) && font.numGlyphs() == 256, "a raw font not of 256 glyphs");
    const Bytes again = writeRawFont(font);
    check(std::equal(again.begin(), again.end(), input.begin(), input.end()),
          "a raw font written again changed");
}

void hex(ByteView input) {
    BitmapFont font;
    FontError error;
    std::size_t wide = 0;
    if (!readUnifontHex(input, font, wide, error)) return refused(error);
    check(font.height == 16 && font.code.size() == font.numGlyphs() && font.numGlyphs() > 0,
          "a hex font not whole");
    // Each character written once, the first glyph that has it; controls are left out.
    std::map<char32_t, Bytes> first;
    for (std::size_t g = 0; g < font.numGlyphs(); g++) {
        const char32_t c = font.code[g].at(0);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) ||
            (c >= directGlyphBase && c < directGlyphBase + 256))
            continue;
        first.emplace(
            c, Bytes(font.glyphs.begin() + long(g * 16), font.glyphs.begin() + long(g * 16 + 16)));
    }
    const Bytes again = writeUnifontHex(font);
    if (first.empty()) return check(again.empty(), "nothing to write, yet written");
    BitmapFont back;
    check(readUnifontHex(again, back, wide, error) && wide == 0, "a written hex file did not read");
    check(back.numGlyphs() == first.size(), "the hex file lost or gained glyphs");
    std::size_t g = 0;
    for (const auto& [c, glyph] : first) {
        check(back.code[g].at(0) == c, "characters out of order");
        check(Bytes(back.glyphs.begin() + long(g * 16), back.glyphs.begin() + long(g * 16 + 16)) ==
                  glyph,
              "the hex file changed a glyph");
        g++;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each reader sees the bytes as they are, whatever kind they would be taken for.
    const ByteView input(fence(fenced, data, size), size);
    drfont(input);
    raw(input);
    hex(input);
    return 0;
}
