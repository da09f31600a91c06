// Glyph work over the model: the row rule between heights on real glyphs, copies and pastes
// of a glyph and of a whole font, the transforms at the edges, and a glyph as text.
#include "case_names.h"
#include "support.h"

#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using GlyphTest = CommandTest;

EditorState& st = editorState;

void at(int cp, int height, int ch) {
    st.curCp = static_cast<uint16_t>(cp);
    st.curHeight = static_cast<uint16_t>(height);
    st.curChar = static_cast<uint16_t>(ch);
}

// The rows of `from` that a glyph of `to` rows shows, one by one.
struct RowMap {
    int from, to;
    std::vector<int> rows;
};
const RowMap rowMaps[] = {
    {8, 16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}},
    {16, 8, {0, 2, 4, 6, 8, 10, 12, 14}},
    {8, 14, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7}},
    {14, 8, {0, 2, 4, 6, 7, 9, 11, 13}},
    {14, 16, {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13}},
    {16, 14, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}},
    {16, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
};

struct RowRule : GlyphTest, ::testing::WithParamInterface<RowMap> {};

TEST_P(RowRule, MapsTheRowsOfEveryGlyphOfARealFile) {
    const RowMap& m = GetParam();
    ASSERT_EQ(int(m.rows.size()), m.to);
    for (int r = 0; r < m.to; r++)
        EXPECT_EQ(sourceRow(r, m.to, m.from), m.rows[r]) << "row " << r;
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    // Every glyph of code page 437 pasted into the same character of code page 850.
    for (int ch = 0; ch < 256; ch++) {
        at(0, m.from, ch);
        const GlyphCopy copy = currentGlyph();
        const std::vector<uint8_t> source = glyphOf(0, m.from, ch);
        at(1, m.to, ch);
        ASSERT_TRUE(pasteGlyph(copy));
        const std::vector<uint8_t> pasted = glyphOf(1, m.to, ch);
        for (int r = 0; r < m.to; r++)
            ASSERT_EQ(pasted[r], source[m.rows[r]]) << "character " << ch << " row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, RowRule, ::testing::ValuesIn(rowMaps), [](const auto& info) {
    return std::to_string(info.param.from) + "_to_" + std::to_string(info.param.to);
});

struct RowRoundTrip : GlyphTest, ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(RowRoundTrip, AGlyphTakenToMoreRowsAndBackIsUnchanged) {
    const auto [low, high] = GetParam();
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        for (int ch = 0; ch < 256; ch++) {
            at(cp, low, ch);
            const std::vector<uint8_t> original = glyphOf(cp, low, ch);
            const GlyphCopy down = currentGlyph();
            at(cp, high, ch);
            pasteGlyph(down);
            const GlyphCopy up = currentGlyph();
            at(cp, low, ch);
            pasteGlyph(up);
            ASSERT_EQ(glyphOf(cp, low, ch), original) << "code page " << cp << " char " << ch;
        }
}

INSTANTIATE_TEST_SUITE_P(Heights, RowRoundTrip,
                         ::testing::Values(std::pair{8, 14}, std::pair{8, 16}, std::pair{14, 16}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "_to_" +
                                    std::to_string(info.param.second) + "_and_back";
                         });

TEST_F(GlyphTest, SixteenToEightToSixteenKeepsEveryOtherRowDoubled) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    for (int ch : {0x41, 0x67, 0xB1, 0xDB}) { // A, g, a shade, a block
        SCOPED_TRACE(ch);
        const std::vector<uint8_t> original = glyphOf(0, 16, ch);
        at(0, 16, ch);
        const GlyphCopy tall = currentGlyph();
        at(0, 8, ch);
        pasteGlyph(tall);
        const GlyphCopy small = currentGlyph();
        at(0, 16, ch);
        pasteGlyph(small);
        const std::vector<uint8_t> back = glyphOf(0, 16, ch);
        for (int r = 0; r < 16; r++)
            EXPECT_EQ(back[r], original[r & ~1]) << "row " << r;
    }
}

TEST_F(GlyphTest, WholeFontPaste) {
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    clearHistory();
    // Same height, another code page: byte for byte.
    at(0, 14, 0x41);
    const FontCopy f14 = currentFont();
    ASSERT_EQ(f14.rows, 14);
    at(2, 14, 0x10);
    ASSERT_TRUE(pasteFont(f14));
    EXPECT_EQ(fontOf(2, 14), fontOf(0, 14));
    EXPECT_EQ(undoableSteps(), 1u);

    // Another height: every glyph by the row rule.
    at(0, 16, 0x41);
    const FontCopy f16 = currentFont();
    at(1, 8, 0x41);
    ASSERT_TRUE(pasteFont(f16));
    for (int ch = 0; ch < 256; ch++)
        for (int r = 0; r < 8; r++)
            ASSERT_EQ(glyphOf(1, 8, ch)[r], glyphOf(0, 16, ch)[2 * r]) << ch << " row " << r;
    EXPECT_EQ(undoableSteps(), 2u);

    // With newF, a new height built from an existing one.
    at(3, 14, 0);
    ASSERT_EQ(deleteFont(), 0);
    layoutOffsets();
    st.curHeight = 16;
    ASSERT_EQ(addFont(14), 0);
    layoutOffsets();
    ASSERT_EQ(fontOf(3, 14), std::vector<uint8_t>(256 * 14, 0));
    at(3, 16, 0);
    const FontCopy mine = currentFont();
    at(3, 14, 0);
    ASSERT_TRUE(pasteFont(mine));
    for (int ch = 0; ch < 256; ch++)
        for (int r = 0; r < 14; r++)
            ASSERT_EQ(glyphOf(3, 14, ch)[r], glyphOf(3, 16, ch)[rowMaps[5].rows[r]]);

    // Nothing copied, or the same glyphs again: no change, no step.
    const std::size_t steps = undoableSteps();
    EXPECT_FALSE(pasteFont(FontCopy{}));
    EXPECT_TRUE(pasteFont(mine));
    EXPECT_TRUE(pasteFont(mine));
    EXPECT_EQ(undoableSteps(), steps);
}

// A glyph of 8 rows that touches every edge, and what each transform makes of it.
constexpr uint8_t edgy[8] = {0xF0, 0x80, 0x80, 0xC0, 0x01, 0x03, 0x00, 0x81};
struct TransformCase {
    GlyphTransform t;
    const char* name;
    uint8_t rows[8];
};
const TransformCase transformCases[] = {
    {shiftUp, "shift up", {0x80, 0x80, 0xC0, 0x01, 0x03, 0x00, 0x81, 0x00}},
    {shiftDown, "shift down", {0x00, 0xF0, 0x80, 0x80, 0xC0, 0x01, 0x03, 0x00}},
    {shiftLeft, "shift left", {0xE0, 0x00, 0x00, 0x80, 0x02, 0x06, 0x00, 0x02}},
    {shiftRight, "shift right", {0x78, 0x40, 0x40, 0x60, 0x00, 0x01, 0x00, 0x40}},
    {flipLeftRight, "flip left to right", {0x0F, 0x01, 0x01, 0x03, 0x80, 0xC0, 0x00, 0x81}},
    {flipTopBottom, "flip top to bottom", {0x81, 0x00, 0x03, 0x01, 0xC0, 0x80, 0x80, 0xF0}},
    {invertGlyph, "invert", {0x0F, 0x7F, 0x7F, 0x3F, 0xFE, 0xFC, 0xFF, 0x7E}},
    {clearGlyph, "clear", {0, 0, 0, 0, 0, 0, 0, 0}},
};

struct Transform : GlyphTest, ::testing::WithParamInterface<TransformCase> {};

TEST_P(Transform, ChangesTheCurrentGlyphAtTheEdgesAsOneStep) {
    const TransformCase& c = GetParam();
    buildFontSet({{437, {8, 14, 16}}});
    clearHistory();
    std::memcpy(bitmapOf(0, 8) + 0x41 * 8, edgy, 8);
    const std::vector<uint8_t> neighbours = fontOf(0, 8);
    at(0, 8, 0x41);
    ASSERT_TRUE(transformGlyph(c.t));
    EXPECT_EQ(glyphOf(0, 8, 0x41), std::vector<uint8_t>(c.rows, c.rows + 8));
    std::vector<uint8_t> rest = fontOf(0, 8);
    std::memcpy(rest.data() + 0x41 * 8, edgy, 8);
    EXPECT_EQ(rest, neighbours) << "only the current glyph changes";
    EXPECT_EQ(undoableSteps(), 1u);
    EXPECT_TRUE(fontSetModified());
}

INSTANTIATE_TEST_SUITE_P(Edges, Transform, ::testing::ValuesIn(transformCases), caseName);

TEST_F(GlyphTest, TheFirstAndLastRowsOfTheTallerHeights) {
    // One row falls off, a clear one comes in.
    buildFontSet({{437, {8, 14, 16}}});
    for (int h : {14, 16}) {
        SCOPED_TRACE(h);
        uint8_t* g = bitmapOf(0, h) + 0x41 * h;
        const auto reset = [&] {
            std::memset(g, 0, h);
            g[0] = 0xAA;
            g[h - 1] = 0x55;
        };
        at(0, h, 0x41);
        reset();
        transformGlyph(shiftUp);
        EXPECT_EQ(g[h - 2], 0x55);
        EXPECT_EQ(std::count(g, g + h, 0), h - 1);
        reset();
        transformGlyph(shiftDown);
        EXPECT_EQ(g[1], 0xAA);
        EXPECT_EQ(std::count(g, g + h, 0), h - 1);
        reset();
        transformGlyph(flipTopBottom);
        EXPECT_EQ(g[0], 0x55);
        EXPECT_EQ(g[h - 1], 0xAA);
    }
}

TEST_F(GlyphTest, ATransformThatChangesNothingIsNoStep) {
    buildFontSet({{437, {16}}});
    clearHistory();
    at(0, 16, 0x20);
    std::memset(bitmapOf(0, 16) + 0x20 * 16, 0, 16);
    for (GlyphTransform t :
         {shiftUp, shiftDown, shiftLeft, shiftRight, flipLeftRight, flipTopBottom, clearGlyph}) {
        transformGlyph(t);
        EXPECT_EQ(undoableSteps(), 0u) << int(t);
    }
    EXPECT_FALSE(fontSetModified());
}

// ---- a glyph as text

TEST_F(GlyphTest, TextOfAGlyphAndBack) {
    const GlyphCopy box{4, {0xFF, 0x81, 0x81, 0xFF}};
    EXPECT_EQ(glyphText(box), "########\n#......#\n#......#\n########\n");
    ASSERT_TRUE(loadFixture("EGA.CPI"));
    for (int h : {8, 14, 16})
        for (int ch = 0; ch < 256; ch++) {
            at(0, h, ch);
            const GlyphCopy g = currentGlyph();
            GlyphCopy back{};
            ASSERT_TRUE(glyphFromText(glyphText(g), back)) << h << " " << ch;
            ASSERT_EQ(back.rows, h);
            ASSERT_EQ(std::memcmp(back.bits, g.bits, h), 0) << h << " " << ch;
        }
}

struct TextCase {
    const char* name;
    std::string text;
    int rows; // 0: refused
    uint8_t first, last;
};

std::string lines(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += line + "\n";
    return s;
}

const TextCase textCases[] = {
    {"one row", "#......#", 1, 0x81, 0x81},
    {"sixteen rows", lines(15, "........") + "##......\n", 16, 0x00, 0xC0},
    {"CR LF endings", "#.......\r\n.......#\r\n", 2, 0x80, 0x01},
    {"blank lines and blanks around", "\n  \n  .#......\t\n#.......  \n\n", 2, 0x40, 0x80},
    {"nine columns", "#........\n........\n", 0, 0, 0},
    {"seven columns", "#......\n", 0, 0, 0},
    {"seventeen rows", lines(17, "........"), 0, 0, 0},
    {"other characters", "#......X\n", 0, 0, 0},
    {"digits", "10000001\n", 0, 0, 0},
    {"blank inside a row", "#.. ...#\n", 0, 0, 0},
    {"a blank line between rows", "#.......\n\n#.......\n", 0, 0, 0},
    {"words", "hello, world\n", 0, 0, 0},
    {"empty", "", 0, 0, 0},
    {"blanks only", " \n\t\n", 0, 0, 0},
    {"a zero byte first", std::string(1, '\0') + "#.......\n", 0, 0, 0},
    {"a zero byte after the rows", "#.......\n" + std::string(1, '\0') + "\n", 0, 0, 0},
    {"a megabyte of blank lines around", lines(1 << 19, "") + "#......#\n" + lines(1 << 19, ""), 1,
     0x81, 0x81},
};

struct GlyphTexts : GlyphTest, ::testing::WithParamInterface<TextCase> {};

TEST_P(GlyphTexts, AreGlyphsOrLeaveTheGlyphAsItWas) {
    const TextCase& c = GetParam();
    GlyphCopy g{3, {1, 2, 3}};
    const bool ok = glyphFromText(c.text, g);
    EXPECT_EQ(ok, c.rows != 0);
    if (ok) {
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.bits[0], c.first);
        EXPECT_EQ(g.bits[c.rows - 1], c.last);
    } else {
        EXPECT_EQ(g.rows, 3) << "a refused text leaves the glyph as it was";
        EXPECT_EQ(g.bits[2], 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, GlyphTexts, ::testing::ValuesIn(textCases), caseName);

} // namespace
