// The keys of a pack's code pages in scripted sessions: a glyph given to every code page that
// holds its character, as one undo step, the title that says where else the character stands,
// and the key that goes to the next character drawn otherwise elsewhere.
#include "case_names.h"
#include "session.h"

#include "app/app.h"
#include "edit/history.h"
#include "formats/pack_characters.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

EditorState& st = editorState;

const Input ctrlG = ctrl('G'), ctrlShiftG = ctrl('G', modShift), ctrlD = ctrl('D');
const Input ctrlZ = ctrl('Z'), ctrlY = ctrl('Y'), ctrlI = ctrl('I');

// Every font of the set, as bytes, to tell what a step changed.
std::vector<std::vector<uint8_t>> allFonts() {
    std::vector<std::vector<uint8_t>> fonts;
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        for (int h : {8, 14, 16})
            fonts.push_back(hasHeight(cp, h) ? fontOf(cp, h) : std::vector<uint8_t>{});
    return fonts;
}

// The glyphs of a character at a height in every code page that holds it.
std::vector<std::vector<uint8_t>> glyphsOf(char32_t ch, int height) {
    std::vector<std::vector<uint8_t>> glyphs;
    for (const Holder& h : holdersOf(fontSet, height, ch))
        glyphs.push_back(glyphOf(h.cp, height, h.byte));
    return glyphs;
}

bool allAlike(const std::vector<std::vector<uint8_t>>& glyphs) {
    for (const auto& g : glyphs)
        if (g != glyphs.front()) return false;
    return true;
}

class PackKeys : public ::testing::Test {
  protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
    void at(int cp, int height, int ch) {
        st.curCp = uint16_t(cp);
        st.curHeight = uint16_t(height);
        st.curChar = uint16_t(ch);
        showWindowTitle();
    }
    // EGA.CPI (437 850 852 853 857 858, heights 16 14 8 each) on the screen.
    void openPack(int cp, int height, int ch) {
        ASSERT_TRUE(loadFixture("EGA.CPI"));
        std::snprintf(fileName, sizeof fileName, "EGA.CPI");
        openEditor(false);
        at(cp, height, ch);
    }
};

// The example: é edited in 850 at 16 rows reaches the other pages that hold it in one step (853
// has no table of the C library: it holds printable ASCII alone); the other heights, and every
// other glyph, stay; one undo brings the four back, and redo again.
TEST_F(PackKeys, OneGlyphToEveryPageAsOneStep) {
    openPack(1, 16, 0x82);
    runSession({ctrlI});
    const auto edited = allFonts();
    const std::vector<uint8_t> mended = glyphOf(1, 16, 0x82);
    ASSERT_FALSE(allAlike(glyphsOf(U'é', 16)));
    const std::size_t steps = undoableSteps();

    runSession({ctrlG});
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI* - cp850 8x16 - 0x82 é - é to 4 code pages - VORLA");
    EXPECT_EQ(undoableSteps(), steps + 1);
    const auto given = glyphsOf(U'é', 16);
    ASSERT_EQ(given.size(), 5u);
    for (const auto& g : given)
        EXPECT_EQ(g, mended);
    // Nothing else changed: each font differs from before only in its glyph of é at 16 rows.
    const auto now = allFonts();
    for (std::size_t f = 0; f < now.size(); f++) {
        std::vector<uint8_t> a = now[f], b = edited[f];
        if (f % 3 == 2) {
            std::fill_n(a.begin() + 0x82 * 16, 16, 0);
            std::fill_n(b.begin() + 0x82 * 16, 16, 0);
        }
        EXPECT_EQ(a, b) << "font " << f;
    }

    runSession({ctrlZ});
    EXPECT_EQ(allFonts(), edited);
    EXPECT_EQ(st.curCp, 1);
    EXPECT_EQ(st.curChar, 0x82);
    runSession({ctrlY});
    EXPECT_EQ(allFonts(), now);
    // Given again, it changes nothing and is no step.
    runSession({ctrlG});
    EXPECT_EQ(undoableSteps(), steps + 1);
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI* - cp850 8x16 - 0x82 é - é to 0 code pages - VORLA");
}

// The key of all heights gives each height of the current page's glyph; a height the page
// lacks gives nothing, and a page lacking a height takes nothing there.
TEST_F(PackKeys, EveryHeightAndThePagesThatLackOne) {
    buildFontSet({{437, {16, 8}}, {850, {16, 14, 8}}, {852, {14}}}, randomGlyphs);
    std::snprintf(fileName, sizeof fileName, "new CPI");
    openEditor(false);
    at(0, 16, 0x82);
    const auto before = allFonts();
    runSession({ctrlShiftG});
    EXPECT_EQ(headless::windowTitle(), "new CPI* - cp437 8x16 - 0x82 é - é to 1 code page - VORLA");
    EXPECT_EQ(glyphOf(1, 16, 0x82), glyphOf(0, 16, 0x82));
    EXPECT_EQ(glyphOf(1, 8, 0x82), glyphOf(0, 8, 0x82));
    EXPECT_EQ(fontOf(1, 14), before[1 * 3 + 1]);
    EXPECT_EQ(fontOf(2, 14), before[2 * 3 + 1]);
    runSession({ctrlZ});
    EXPECT_EQ(allFonts(), before);

    at(1, 14, 0x82); // 14 rows: 852 takes it, 437 has none of that height
    runSession({ctrlG});
    EXPECT_EQ(headless::windowTitle(), "new CPI* - cp850 8x14 - 0x82 é - é to 1 code page - VORLA");
    EXPECT_EQ(glyphOf(2, 14, 0x82), glyphOf(1, 14, 0x82));
    EXPECT_EQ(fontOf(0, 16), before[0 * 3 + 2]);
}

// What the key says where it has nothing to give, and that it then changes nothing.
TEST_F(PackKeys, NothingToGive) {
    struct Case {
        int cp, ch;
        const char* title;
    } cases[] = {
        // Ł stands in 852 alone.
        {2, 0x9D, "new CPI - cp852 8x16 - 0x9D Ł - Ł is in no other code page - VORLA"},
        // 850's control code 0x14 holds nothing: its ¶ stands at 0xF4.
        {1, 0x14, "new CPI - cp850 8x16 - 0x14 U+0014 - VORLA"},
    };
    buildFontSet({{437, {16}}, {850, {16}}, {852, {16}}}, randomGlyphs);
    std::snprintf(fileName, sizeof fileName, "new CPI");
    openEditor(false);
    const auto before = allFonts();
    for (const Case& c : cases) {
        at(c.cp, 16, c.ch);
        runSession({ctrlG});
        EXPECT_EQ(headless::windowTitle(), c.title);
        EXPECT_EQ(allFonts(), before);
        EXPECT_EQ(undoableSteps(), 0u);
    }
}

// The title names the other pages that hold the current character and marks those that draw
// it otherwise at the current height; a notice stands until the next key.
TEST_F(PackKeys, TheTitleSaysWhereElseTheCharacterStands) {
    openPack(0, 16, 0xF8); // °, which 852 draws otherwise at 16 rows; 853 lacks it
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI - cp437 8x16 - 0xF8 ° - ° also in 850 ≠852 857 858 - VORLA");
    at(2, 16, 0xF8);
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI - cp852 8x16 - 0xF8 ° - ° also in ≠437 ≠850 ≠857 ≠858 - VORLA");
    at(0, 16, 0x41);
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI - cp437 8x16 - 0x41 A - A also in 850 852 853 857 858 - VORLA");
    at(0, 16, 0x00); // NUL is no character that pages share
    EXPECT_EQ(headless::windowTitle(), "EGA.CPI - cp437 8x16 - 0x00 U+0000 - VORLA");

    at(2, 16, 0xF8);
    runSession({ctrlG});
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI* - cp852 8x16 - 0xF8 ° - ° to 4 code pages - VORLA");
    runSession({key(kTab), key(kTab)});
    EXPECT_EQ(headless::windowTitle(),
              "EGA.CPI* - cp852 8x16 - 0xF8 ° - ° also in 437 850 857 858 - VORLA");
}

// The title of a set of one code page, or of a console font, is what it was.
TEST_F(PackKeys, NoOtherPageNoChange) {
    buildFontSet({{437, {16}}});
    std::snprintf(fileName, sizeof fileName, "new CPI");
    openEditor(false);
    at(0, 16, 0x82);
    EXPECT_EQ(headless::windowTitle(), "new CPI - cp437 8x16 - 0x82 é - VORLA");
    runSession({ctrlG, ctrlD});
    EXPECT_EQ(headless::windowTitle(),
              "new CPI - cp437 8x16 - 0x82 é - no character differs between code pages at 8x16 "
              "- VORLA");
    EXPECT_EQ(undoableSteps(), 0u);
}

// The next character drawn otherwise: in the order of the page, wrapping, the current one last.
TEST_F(PackKeys, NextCharacterThatDiffers) {
    buildFontSet({{437, {16, 8}}, {850, {16, 8}}});
    std::snprintf(fileName, sizeof fileName, "new CPI");
    openEditor(false);
    at(0, 16, 0x41);
    // 850 draws every character as 437 does, but for three at 16 rows: é, ¢ (at 0xBD in 850)
    // and 0.
    for (int h : {8, 16})
        for (int b = 0; b < 256; b++) {
            const int other = holdingByte(850, heldCharacter(437, uint8_t(b)));
            if (other >= 0) std::copy_n(bitmapOf(0, h) + b * h, h, bitmapOf(1, h) + other * h);
        }
    for (int byte : {0x82, 0x9B, 0x30})
        bitmapOf(0, 16)[byte * 16 + 5] ^= 0x10;

    struct Step {
        int cp, height, from, to; // to -1: stays, with the notice
        const char* notice;
    } steps[] = {
        {0, 16, 0x41, 0x82, nullptr},
        {0, 16, 0x82, 0x9B, nullptr},
        {0, 16, 0x9B, 0x30, nullptr}, // wrapped
        {1, 16, 0x00, 0x30, nullptr},
        {1, 16, 0x30, 0x82, nullptr},
        {1, 16, 0x82, 0xBD, nullptr}, // ¢ at its own byte there
        {0, 8, 0x41, -1, "no character differs between code pages at 8x08"},
    };
    for (const Step& s : steps) {
        at(s.cp, s.height, s.from);
        runSession({ctrlD});
        EXPECT_EQ(st.curChar, s.to < 0 ? s.from : s.to) << s.from;
        if (s.notice) {
            EXPECT_NE(headless::windowTitle().find(s.notice), std::string::npos);
        }
    }
    // The only one: it stays and says so.
    bitmapOf(0, 16)[0x9B * 16 + 5] ^= 0x10;
    bitmapOf(0, 16)[0x30 * 16 + 5] ^= 0x10;
    at(0, 16, 0x82);
    runSession({ctrlD});
    EXPECT_EQ(st.curChar, 0x82);
    EXPECT_EQ(headless::windowTitle(),
              "new CPI - cp437 8x16 - 0x82 é - no other character differs at 8x16 - VORLA");
}

} // namespace
