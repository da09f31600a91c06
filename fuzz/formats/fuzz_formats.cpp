// Any bytes as a PSF or BDF font, gzip-compressed or not: a refusal says where and what; a
// font that reads has a usable height and whole glyphs, and placed on a code page it goes out
// as PSF 2, PSF 1 and BDF and comes back with the same glyphs; written back as itself it is the
// same file, and with a glyph changed it reads back with that glyph changed alone. Read with
// any cell, it goes out whole as PSF 2 and BDF and comes back the same.
#include "formats/bdf.h"
#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/font_kinds.h"
#include "formats/psf.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint16_t codepage = 437;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "formats fuzz: %s\n", what);
        std::abort();
    }
}

// The font read back from `bytes`, on the code page again.
Bytes back(const Bytes& bytes, bool bdf) {
    BitmapFont font;
    FontError error;
    check(bdf ? readBdf(bytes, false, font, error) : readPsf(bytes, font, error),
          "a written font did not read");
    int missing = 0;
    return placeOnCodePage(font, codepage, missing).glyphs;
}

void writtenBackAsItself(const Bytes& input) {
    ConsoleFont c;
    FontError error;
    if (readConsoleFont(input, c, error) != ReadOutcome::done) return;
    const Bytes same = consoleFontBytes(c, c.font);
    check(same == c.original, "written back unchanged, it differs");
    BitmapFont edited = c.font;
    const std::size_t last = edited.numGlyphs() - 1;
    edited.glyphs[last * std::size_t(edited.height)] ^= 0x81;
    ConsoleFont again;
    check(readConsoleFont(consoleFontBytes(c, edited), again, error) == ReadOutcome::done,
          "written back with a glyph changed, it does not read");
    check(again.font.glyphs == edited.glyphs, "the changed glyph did not come back alone");
}

void asItIs(const Bytes& input) {
    BitmapFont font;
    FontError error;
    if (readLinuxFont(input, false, font, error, Cells::any) != ReadOutcome::done) return;
    check(font.width >= 1 && font.width <= mostWidth && font.height >= 1 && font.height <= mostRows,
          "a cell beyond 32 x 32");
    check(font.numGlyphs() > 0 && font.glyphs.size() == font.numGlyphs() * font.glyphBytes(),
          "glyphs not whole");
    for (const bool bdf : {false, true}) {
        BitmapFont again;
        check(readLinuxFont(bdf ? writeBdf(font, codepage) : writePsf2(font), false, again, error,
                            Cells::any) == ReadOutcome::done,
              "a font of its own cell written did not read");
        check(again.width == font.width && again.glyphs == font.glyphs,
              bdf ? "BDF changed the glyphs of its own cell"
                  : "PSF 2 changed the glyphs of its own cell");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes input(data, data + size);
    writtenBackAsItself(input);
    asItIs(input);
    for (bool byteValues : {false, true}) {
        BitmapFont font;
        FontError error;
        const ReadOutcome r = readLinuxFont(input, byteValues, font, error);
        if (r == ReadOutcome::refused)
            check(!error.where.empty() && !error.what.empty(), "a refusal without its reason");
        if (r != ReadOutcome::done) return 0;
        check(usableHeight(font.height), "a height other than 8, 14 or 16");
        check(font.numGlyphs() > 0 &&
                  font.glyphs.size() == font.numGlyphs() * std::size_t(font.height),
              "glyphs not whole");
        check(font.codes == GlyphCodes::order ? font.code.empty()
                                              : font.code.size() == font.numGlyphs(),
              "codes not one per glyph");
        int missing = 0;
        const BitmapFont placed = placeOnCodePage(font, codepage, missing);
        check(placed.numGlyphs() == 256 && missing >= 0 && missing <= 256, "placing went wrong");
        const BitmapFont tabled = withCodePageTable(placed, codepage);
        check(back(writePsf2(tabled), false) == placed.glyphs, "PSF 2 changed the glyphs");
        check(back(writePsf1(tabled), false) == placed.glyphs, "PSF 1 changed the glyphs");
        check(back(writeBdf(tabled, codepage), true) == placed.glyphs, "BDF changed the glyphs");
    }
    return 0;
}
