// Fonts whose glyphs are found by their Unicode characters (or by nothing but their order),
// put on code pages by the code pages' own tables.
#include "format_test_util.h"

#include <random>
#include <set>

namespace {

using namespace fonttest;

constexpr char32_t none = 0xFFFFFFFF;

// The glyph of the converted font at a byte, as the number that glyphsOf gave it.
int glyphNumber(const Bytes& bitmap, int height, int byte) {
    for (int g = 0; g < 512; g++) {
        bool same = true;
        for (int r = 0; r < height && same; r++)
            same = bitmap[byte * height + r] == glyphRow(g, r);
        if (same) return g;
    }
    return -1;
}

bool blank(const Bytes& bitmap, int height, int byte) {
    for (int r = 0; r < height; r++)
        if (bitmap[byte * height + r]) return false;
    return true;
}

// 512 glyphs: the characters of 437 and 850 in a shuffled order, then others.
TEST_F(ScratchTest, Psf2OfAnyOrderGoesToEachCodePageByItsTable) {
    std::vector<char32_t> chars;
    std::set<char32_t> seen;
    for (uint16_t cp : {437, 850})
        for (int b = 0; b < 256; b++) {
            const char32_t c = iconvChar(cp, uint8_t(b));
            if (c != none && seen.insert(c).second) chars.push_back(c);
        }
    std::mt19937 random(16);
    std::shuffle(chars.begin(), chars.end(), random);
    Psf2 s;
    s.count = 512;
    for (int g = 0; g < 512; g++)
        s.table.push_back(g < int(chars.size()) ? Chars{chars[g]} : Chars{char32_t(0x4E00 + g)});
    const ConvertReport r = convert({put("any.psf", psf2(s))}, path("out.cpi"), {437, 850});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_TRUE(r.notes.empty()) << r.notes[0];

    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    for (const ReadCodepage& cp : cps) {
        ASSERT_EQ(cp.fonts.size(), 1u);
        for (int b = 0; b < 256; b++) {
            char32_t c = iconvChar(uint16_t(cp.codepage), uint8_t(b));
            // 437 draws a pilcrow and a section sign at these two control codes, and the font
            // has both (from 850); the other control pictures it lacks.
            if (cp.codepage == 437 && b == 0x14) c = 0x00B6;
            if (cp.codepage == 437 && b == 0x15) c = 0x00A7;
            const int want = int(std::find(chars.begin(), chars.end(), c) - chars.begin());
            ASSERT_EQ(glyphNumber(cp.fonts[0].bitmap, 16, b), want)
                << "code page " << cp.codepage << " byte " << b;
        }
    }
}

TEST_F(ScratchTest, Psf2WithoutATableTakesItsFirst256GlyphsAndSaysSo) {
    Psf2 s;
    s.count = 300;
    s.height = 8;
    const std::string in = put("plain.psf", psf2(s));
    const ConvertReport r = convert({in}, path("out.cpi"));
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], in + " has no Unicode table: its first 256 glyphs are taken in order");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    EXPECT_EQ(cps[0].codepage, 437u);
    EXPECT_EQ(cps[0].fonts[0].bitmap, glyphsOf(256, 8));
}

// 437's table without 0x41 and 0x80 to 0x8F: those bytes stay blank and are counted; the
// control codes, whose own characters the table holds, are no loss.
TEST_F(ScratchTest, MissingGlyphsAreBlankAndCounted) {
    Psf2 s;
    std::set<int> dropped = {0x41};
    for (int b = 0x80; b <= 0x8F; b++)
        dropped.insert(b);
    for (int b = 0; b < 256; b++)
        s.table.push_back(dropped.count(b) ? Chars{} : Chars{iconvChar(437, uint8_t(b))});
    const ConvertReport r = convert({put("gaps.psf", psf2(s))}, path("out.cpi"), {437});
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "glyphs left blank, the input having none for their characters: 17 of "
                          "code page 437");
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    for (int b = 0; b < 256; b++) {
        if (dropped.count(b))
            EXPECT_TRUE(blank(cps[0].fonts[0].bitmap, 16, b)) << b;
        else
            EXPECT_EQ(glyphNumber(cps[0].fonts[0].bitmap, 16, b), b) << b;
    }
}

// Version 1 with 512 glyphs and a table with sequences: a sequence shows no single byte.
TEST_F(ScratchTest, Psf1TableWithSequences) {
    std::vector<Chars> table(512);
    table[10] = {0x0045, 0xFFFE, 0x0045, 0x0301}; // E, and E with a combining acute
    table[300] = {0x00C9};                        // É
    table[7] = {0xFFFE, 0x0041, 0x0300};          // a sequence only: no character
    table[400] = {0x0041};
    const ConvertReport r = convert({put("v1.psf", psf1(14, 512, table))}, path("out.cpi"), {437});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    const Bytes& bitmap = cps[0].fonts[0].bitmap;
    EXPECT_EQ(glyphNumber(bitmap, 14, 0x45), 10);
    EXPECT_EQ(glyphNumber(bitmap, 14, 0x90), 300); // É in 437
    EXPECT_EQ(glyphNumber(bitmap, 14, 0x41), 400);
}

// A BDF glyph smaller than the cell stands where its box puts it.
TEST_F(ScratchTest, BdfGlyphBoxesArePlacedInTheCell) {
    const std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 16 0 -4\n"
                             "STARTPROPERTIES 1\nCHARSET_REGISTRY \"ISO10646\"\nENDPROPERTIES\n"
                             "CHARS 2\n"
                             "STARTCHAR dot\nENCODING 46\nBBX 3 2 2 0\nBITMAP\nE0\nA0\nENDCHAR\n"
                             "STARTCHAR low\nENCODING 95\nBBX 8 1 0 -4\nBITMAP\nFF\nENDCHAR\n"
                             "ENDFONT\n";
    const ConvertReport r =
        convert({put("box.bdf", Bytes(text.begin(), text.end()))}, path("out.cpi"), {437});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 1u);
    const Bytes& bitmap = cps[0].fonts[0].bitmap;
    // The baseline is 4 rows above the cell's bottom: row 11 is the lowest above it.
    Bytes dot(16, 0), low(16, 0);
    dot[10] = 0x38;
    dot[11] = 0x28;
    low[15] = 0xFF;
    EXPECT_EQ(Bytes(bitmap.begin() + 46 * 16, bitmap.begin() + 47 * 16), dot);
    EXPECT_EQ(Bytes(bitmap.begin() + 95 * 16, bitmap.begin() + 96 * 16), low);
}

// Fonts of three heights, from three inputs, make one code page of three fonts.
TEST_F(ScratchTest, InputsOfEachHeightMakeOneFontSet) {
    std::vector<std::string> inputs;
    for (uint32_t h : {16u, 8u, 14u}) {
        Psf2 s;
        s.height = h;
        inputs.push_back(put("h" + std::to_string(h) + ".psf", psf2(s)));
    }
    const ConvertReport r = convert(inputs, path("out.cpi"), {850, 437});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<ReadCodepage> cps = loaded(path("out.cpi"));
    ASSERT_EQ(cps.size(), 2u);
    EXPECT_EQ(cps[0].codepage, 850u);
    EXPECT_EQ(cps[1].codepage, 437u);
    for (const ReadCodepage& cp : cps) {
        ASSERT_EQ(cp.fonts.size(), 3u);
        EXPECT_EQ(cp.fonts[0].height, 16);
        EXPECT_EQ(cp.fonts[1].height, 8);
        EXPECT_EQ(cp.fonts[2].height, 14);
        EXPECT_EQ(cp.fonts[1].bitmap, glyphsOf(256, 8));
    }
}

} // namespace
