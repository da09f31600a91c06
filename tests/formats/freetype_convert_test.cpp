// vorla-convert as users run it on fonts that FreeType reads: a TrueType font to a FONT file of
// three heights, X11's misc-fixed fitted to 14 rows, Terminus's OpenType bitmaps, and damaged
// files ending with status 2 and one line.
#include "case_names.h"
#include "format_test_util.h"
#include "freetype_fixtures.h"

namespace {

using namespace fonttest;
using namespace freetypetest;

// Whether a glyph's lines reach the cell's edges: the same rows on the left and the right, the
// same columns at the top and the bottom, as `across` and `down` ask.
void expectJoins(const Bytes& glyph, bool across, bool down, const std::string& what) {
    uint32_t left = 0, right = 0;
    for (std::size_t r = 0; r < glyph.size(); r++) {
        left |= uint32_t(glyph[r] >> 7 & 1) << r;
        right |= uint32_t(glyph[r] & 1) << r;
    }
    if (across) {
        EXPECT_NE(left, 0u) << what;
        EXPECT_EQ(left, right) << what;
    }
    if (down) {
        EXPECT_NE(glyph.front(), 0) << what;
        EXPECT_EQ(glyph.front(), glyph.back()) << what;
    }
}

Bytes glyphOf(const ReadFont& f, int byte) {
    return Bytes(f.bitmap.begin() + byte * f.height, f.bitmap.begin() + (byte + 1) * f.height);
}

class FreeTypeConvertTest : public ScratchTest {};

TEST_F(FreeTypeConvertTest, TrueTypeBecomesAFontFileOfThreeHeights) {
    const Outcome o = run({"-c", "437,850", "-H", "8,14,16", dejavu, path("out.cpi")});
    ASSERT_EQ(o.status, 0) << o.err << packages;
    EXPECT_EQ(o.out, "vorla-convert: " + dejavu + " -> " + path("out.cpi") +
                         " (FONT file, code pages 437, 850; " + dejavu +
                         " at 6 (8x8), 12 (8x14), 13 (8x16) pixels per em)\n");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    for (const ReadCodepage& cp : cps) {
        ASSERT_EQ(cp.fonts.size(), 3u);
        for (const ReadFont& f : cp.fonts) {
            const std::string at = std::to_string(cp.codepage) + " 8x" + std::to_string(f.height);
            EXPECT_NE(glyphOf(f, 'A'), Bytes(std::size_t(f.height), 0)) << at;
            // ─ │ ┼ ═ ║ ╬ are at the same bytes in both code pages.
            expectJoins(glyphOf(f, 0xC4), true, false, at + " ─");
            expectJoins(glyphOf(f, 0xB3), false, true, at + " │");
            expectJoins(glyphOf(f, 0xC5), true, true, at + " ┼");
            expectJoins(glyphOf(f, 0xCD), true, false, at + " ═");
            expectJoins(glyphOf(f, 0xBA), false, true, at + " ║");
            expectJoins(glyphOf(f, 0xCE), true, true, at + " ╬");
        }
    }
}

TEST_F(FreeTypeConvertTest, TrueTypeHeightsByDefaultAreThreeForAFontFileAndSixteenElse) {
    ASSERT_EQ(run({"-q", dejavu, path("out.cpi")}).status, 0) << packages;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    EXPECT_EQ(cps[0].codepage, 437u);
    ASSERT_EQ(cps[0].fonts.size(), 3u);
    ASSERT_EQ(run({"-q", dejavu, path("out.f16")}).status, 0);
    const auto sixteen = std::find_if(cps[0].fonts.begin(), cps[0].fonts.end(),
                                      [](const ReadFont& f) { return f.height == 16; });
    ASSERT_NE(sixteen, cps[0].fonts.end());
    EXPECT_EQ(readFile(path("out.f16")), sixteen->bitmap);
}

TEST_F(FreeTypeConvertTest, ASizeAskedForCutsWhatReachesOutOfTheCellAndSaysSo) {
    const Outcome o = run({"--size", "24", dejavu, path("out.psf")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find(" at 24 (8x16) pixels per em)"), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("glyphs at 24 pixels per em reach out of the cell and are cut"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(run({"--size", "0", dejavu, path("out.psf")}).status, 4);
}

TEST_F(FreeTypeConvertTest, MissingListsTheCharactersTheFontLacks) {
    // Noto Sans Mono has no smiling faces, card suits or arrows of code page 437's control codes.
    const Outcome o = run({"-q", "--missing", "-H", "16", noto, path("out.cpi")});
    ASSERT_EQ(o.status, 0) << o.err << packages;
    EXPECT_EQ(o.out.substr(0, 46), "cp437 8x16 0x01 U+263A\ncp437 8x16 0x02 U+263B\n");
    EXPECT_EQ(o.out.find("U+2500"), std::string::npos) << "box drawing is always drawn";
}

// misc-fixed 8x13 through FreeType and through pcf2bdf and the BDF reader make the same file.
TEST_F(FreeTypeConvertTest, Misc8x13FitsFourteenRowsWithThePcfsGlyphs) {
    const Outcome refused = run({misc8x13, path("out.cpi")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vorla-convert: " + misc8x13 +
                               ": no strike of 8x8, 8x14 or 8x16 (it has 8x13); --fit takes the "
                               "nearest\n");
    const Outcome o = run({"-q", "--fit", "-H", "14", "-c", "437,850", misc8x13, path("pcf.cpi")});
    ASSERT_EQ(o.status, 0) << o.err << packages;
    put("8x13.pcf", fileBytes(misc8x13));
    ASSERT_EQ(runProgramCapturing("/usr/bin/pcf2bdf", "pcf2bdf",
                                  {"-o", path("8x13.bdf"), path("8x13.pcf")})
                  .status,
              0)
        << packages;
    ASSERT_EQ(run({"-q", "--fit", "-c", "437,850", path("8x13.bdf"), path("bdf.cpi")}).status, 0);
    EXPECT_EQ(readFile(path("pcf.cpi")), readFile(path("bdf.cpi")));
    const std::vector<ReadCodepage> cps = loaded(path("pcf.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    ASSERT_EQ(cps[0].fonts.size(), 1u);
    EXPECT_EQ(cps[0].fonts[0].height, 14);
}

TEST_F(FreeTypeConvertTest, TerminusOpenTypeBitmapsGiveTheirStrikesOf14And16) {
    const Outcome o = run({terminusOtb, path("out.cpi")});
    ASSERT_EQ(o.status, 0) << o.err << packages;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    ASSERT_EQ(cps[0].fonts.size(), 2u);
    EXPECT_EQ(cps[0].fonts[0].height, 14);
    EXPECT_EQ(cps[0].fonts[1].height, 16);
    const Outcome one = run({"-H", "8", terminusOtb, path("out.psf")});
    EXPECT_EQ(one.status, 2);
    EXPECT_NE(one.err.find("no strike of 8x8 (it has 6x12, 8x14, 8x16, 10x18"), std::string::npos)
        << one.err;
}

class DamagedConvertTest : public ScratchTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedConvertTest, EndsWithStatus2AndOneLineOrConvertsWhole) {
    const DamagedCase& c = GetParam();
    const std::string input = put(c.strikes ? "font.pcf" : "font.ttf", c.bytes());
    const Outcome o = run({"-q", "--fit", "-H", "14", input, path("out.cpi")});
    if (c.reason.empty()) {
        EXPECT_EQ(o.status, 0) << o.err;
        return;
    }
    EXPECT_EQ(o.status, 2);
    const std::string start = "vorla-convert: " + input + ": FreeType: opening the font: ",
                      end = " (" + c.reason + ")\n";
    EXPECT_EQ(o.err.substr(0, start.size()), start) << o.err;
    ASSERT_GT(o.err.size(), end.size());
    EXPECT_EQ(o.err.substr(o.err.size() - end.size()), end) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(fs::exists(path("out.cpi")));
}

INSTANTIATE_TEST_SUITE_P(Hostile, DamagedConvertTest, ::testing::ValuesIn(damagedCases), caseName);

} // namespace
