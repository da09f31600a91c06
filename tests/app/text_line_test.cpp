// The line of text set in the font (F11): every height, true size and doubled, the glyphs as
// they are now, and the screen as it was once Esc takes it away.
#include "session.h"

#include "formats/codepage_map.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/text_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

EditorState& st = editorState;

const Input f11 = key(keyCode(scanF11));

struct Box {
    int x, y;
};
constexpr Box overThe16 = {320, 168}, overThe8 = {0, 16};
constexpr int heights[] = {8, 14, 16};
constexpr int trueTop[] = {10, 20, 36}, doubledTop[] = {56, 74, 104};

std::u32string decoded(const std::string& text) {
    std::u32string chars;
    decodeUtf8(text, chars);
    return chars;
}

// The box shows these characters of code page cp (index 0) at each height the page has, the
// first 38 at true size and the first 19 doubled, and black after them.
::testing::AssertionResult showsLine(Box b, const std::u32string& chars, uint16_t codepage) {
    for (int i = 0; i < 3; i++) {
        const int h = heights[i];
        for (const int scale : {1, 2}) {
            const int columns = scale == 1 ? 38 : 19;
            const int top = b.y + (scale == 1 ? trueTop[i] : doubledTop[i]);
            for (int k = 0; k < columns; k++) {
                std::vector<uint8_t> g(h, 0);
                if (k < static_cast<int>(chars.size()))
                    g = glyphOf(0, h, codePageByte(codepage, chars[k]));
                for (int row = 0; row < h * scale; row++)
                    for (int col = 0; col < 8 * scale; col++) {
                        const bool set = g[row / scale] & (0x80 >> (col / scale));
                        const int x = b.x + 8 + 8 * scale * k + col, y = top + row;
                        if (headless::pixel(x, y) != (set ? colourLightGrey : colourBlack))
                            return ::testing::AssertionFailure()
                                   << "height " << h << " scale " << scale << " character " << k
                                   << " at (" << x << ", " << y << ")";
                    }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t> screen() {
    return {headless::pixels(), headless::pixels() + screenWidth * screenHeight};
}

// Empty when the screen outside the box equals a full redraw; the box is drawn again after.
std::string diffOutside(Box b) {
    const std::vector<uint8_t> shown = screen();
    fullPicture();
    const std::vector<uint8_t> full = screen();
    drawTextLine();
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            const bool inBox = x >= b.x && x < b.x + 320 && y >= b.y && y < b.y + 146;
            const int i = y * screenWidth + x;
            if (!inBox && shown[i] != full[i])
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") differs";
        }
    return "";
}

class TextLine : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEverything();
        buildFontSet({{437, {16, 14, 8}}, {850, {16, 8}}}, randomGlyphs);
        openEditor(false);
    }
    void TearDown() override { resetEverything(); }
};

TEST_F(TextLine, ShowsTheLineAtEveryHeightAndGoesWithEsc) {
    ASSERT_EQ(st.curHeight, 8);
    const std::vector<uint8_t> before = screen();
    runSession({f11});
    ASSERT_TRUE(textLineShown());
    EXPECT_TRUE(showsLine(overThe16, decoded(defaultTextLine), 437));
    // Nothing but the box changed.
    const std::vector<uint8_t> with = screen();
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            if (x >= overThe16.x && y >= overThe16.y && y < overThe16.y + 146) continue;
            ASSERT_EQ(with[y * screenWidth + x], before[y * screenWidth + x]) << x << "," << y;
        }

    runSession({key(kEsc)});
    EXPECT_FALSE(textLineShown());
    EXPECT_TRUE(screen() == before) << "the views under the box did not come back";
    // Esc with no box does nothing.
    runSession({key(kEsc)});
    EXPECT_TRUE(screen() == before);
}

// A glyph edited while the box is shown shows in it at once, true size and doubled.
TEST_F(TextLine, FollowsTheGlyphsAsTheyChange) {
    runSession({f11});
    // "F", the line's first character, found by typing it; its top-left pixel inverted.
    headless::queueText("F");
    runSession({key(kUp), key(kUp), key(kSpace)});
    ASSERT_EQ(st.curChar, 'F');
    EXPECT_TRUE(showsLine(overThe16, decoded(defaultTextLine), 437));
    // And by the mouse-free glyph keys: the whole glyph inverted.
    runSession({ctrl('I')});
    EXPECT_TRUE(showsLine(overThe16, decoded(defaultTextLine), 437));
    runSession({ctrl('Z'), ctrl('Z')});
    EXPECT_TRUE(showsLine(overThe16, decoded(defaultTextLine), 437));
}

// F11 while shown asks for another line; Tab brings in the one shown, Esc keeps it.
TEST_F(TextLine, AnotherLineTyped) {
    const auto typedAfterF11 = [](std::vector<uint16_t> keys, const std::string& text) {
        headless::queueKey(f11.key);
        for (const uint16_t k : keys)
            headless::queueKey(k);
        headless::queueText(text);
        return runSession({});
    };
    runSession({f11});
    typedAfterF11({}, "  A b \xC3\xA9\xE2\x96\x91  \n"); // "A b é░", blanks at the ends dropped
    EXPECT_EQ(textLine(), "A b \xC3\xA9\xE2\x96\x91");
    EXPECT_TRUE(showsLine(overThe16, decoded(textLine()), 437));
    EXPECT_EQ(diffOutside(overThe16), "");

    typedAfterF11({kTab}, "Z\n");
    EXPECT_EQ(textLine(), "A b \xC3\xA9\xE2\x96\x91Z");
    typedAfterF11({kEsc}, "");
    EXPECT_EQ(textLine(), "A b \xC3\xA9\xE2\x96\x91Z");
    EXPECT_TRUE(showsLine(overThe16, decoded(textLine()), 437));
}

// The box stands over the views of a height that is not the current one, and moves with it.
TEST_F(TextLine, StandsOverAnotherHeight) {
    runSession({f11, key(kEnd), key(kEnd)}); // 8, 14, 16
    ASSERT_EQ(st.curHeight, 16);
    EXPECT_TRUE(showsLine(overThe8, decoded(defaultTextLine), 437));
    // Where it stood before, the views of 16 are whole again.
    EXPECT_EQ(diffOutside(overThe8), "");
    // Another code page: its glyphs, at the heights it has (850 has no 14).
    runSession({key(kPgDn)});
    ASSERT_EQ(st.curCp, 1);
    const std::u32string chars = decoded(defaultTextLine);
    for (int k = 0; k < 38; k++) {
        // The 14-row line of a page without that height is the empty pattern, dots on black.
        const int x = overThe8.x + 8 + 8 * k, y = overThe8.y + trueTop[1];
        EXPECT_EQ(headless::pixel(x, y) == colourRed || headless::pixel(x, y + 2) == colourRed ||
                      headless::pixel(x + 4, y + 2) == colourRed ||
                      headless::pixel(x + 4, y) == colourRed,
                  true)
            << k;
    }
}

} // namespace
