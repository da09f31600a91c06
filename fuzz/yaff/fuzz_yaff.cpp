// Any bytes as a yaff file, read from the end of a page so that a read past the input faults: a
// refusal says where and what; what reads is at most a font set's fonts, each of one usable or
// fittable cell with a code for every glyph, and as code pages a font set's; placed on its code
// page and written, it reads back with the same code pages, device names and glyphs and nothing
// left out.
#include "fence.h"
#include "formats/code_page_font.h"
#include "formats/yaff.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint16_t unnamed = 437;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "yaff fuzz: %s\n", what);
        std::abort();
    }
}

Fenced fenced;

void read(ByteView input, Cells cells) {
    YaffRead read;
    FontError error;
    if (!readYaff(input, read, error, cells)) {
        check(!error.where.empty() && !error.what.empty(), "a refusal without its reason");
        return;
    }
    check(!read.fonts.empty() && read.fonts.size() <= 48, "no fonts, or more than a set holds");
    std::vector<YaffFont> placed;
    for (const YaffFont& y : read.fonts) {
        const BitmapFont& f = y.font;
        check(cells == Cells::fittable ? f.height >= fitLeastRows && f.height <= fitMostRows
                                       : usableHeight(f.height),
              "a height out of bounds");
        check(f.numGlyphs() > 0 && f.glyphs.size() == f.numGlyphs() * std::size_t(f.height),
              "glyphs not whole");
        check(f.codes == GlyphCodes::order ? f.code.empty() : f.code.size() == f.numGlyphs(),
              "codes not one per glyph");
        check(y.device.size() <= 8, "a device name longer than a FONT file's");
        YaffFont p = y;
        int missing = 0;
        p.font = placeOnCodePage(f, y.codepage.value_or(unnamed), missing);
        placed.push_back(std::move(p));
    }
    // As a font set's code pages: at most 16, each of distinct heights.
    std::vector<CodePageFonts> pages;
    std::vector<std::string> leftOut;
    if (yaffCodePages(read, 0, pages, leftOut, error)) {
        check(!pages.empty() && pages.size() <= 16, "no code pages, or more than a set holds");
        for (const CodePageFonts& page : pages) {
            check(!page.fonts.empty() && page.fonts.size() <= 3, "a code page of 0 or 4 fonts");
            for (std::size_t a = 0; a < page.fonts.size(); a++)
                for (std::size_t b = a + 1; b < page.fonts.size(); b++)
                    check(page.fonts[a].height != page.fonts[b].height, "two fonts of one height");
        }
    } else {
        check(!error.where.empty() && !error.what.empty(), "a refusal without its reason");
    }
    if (cells == Cells::fittable) return; // written, these cells are refused by a usable read
    const Bytes text = writeYaff(placed);
    check(isYaff(text), "a written file is not known as yaff");
    YaffRead back;
    check(readYaff(text, back, error), "a written file did not read");
    check(back.leftOut.empty(), "a written file left something out");
    check(back.fonts.size() == placed.size(), "fonts lost or gained");
    for (std::size_t k = 0; k < placed.size(); k++) {
        const YaffFont& b = back.fonts[k];
        check(b.codepage == placed[k].codepage, "a code page changed");
        std::string device = placed[k].device;
        while (!device.empty() && device.back() == ' ')
            device.pop_back();
        check(b.device == device || (device.empty() && b.device == " "), "a device name changed");
        int missing = 0;
        check(placeOnCodePage(b.font, b.codepage.value_or(unnamed), missing).glyphs ==
                  placed[k].font.glyphs,
              "glyphs changed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView input(fence(fenced, data, size), size);
    isYaff(input);
    read(input, Cells::usable);
    read(input, Cells::fittable);
    return 0;
}
