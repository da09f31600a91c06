// The drawing operations, checked pixel by pixel over the whole headless screen.
#include <functional>
#include <string>

#include "support.h"

using platformtest::glyphBit;
using platformtest::Screen;

namespace {

const uint8_t sparse[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

bool inRect(int x, int y, int x1, int y1, int x2, int y2) {
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}
bool onBorder(int x, int y, int x1, int y1, int x2, int y2) {
    return inRect(x, y, x1, y1, x2, y2) && (x == x1 || x == x2 || y == y1 || y == y2);
}
bool sparseBit(int x, int y) {
    const int r = y % 8, c = x % 8;
    return (r == 0 && c == 0) || (r == 2 && c == 4) || (r == 4 && c == 0) || (r == 6 && c == 4);
}
// Whether the 8 x 8 glyph ch drawn with its top left at (gx, gy) sets pixel (x, y).
bool glyphAt(uint8_t ch, int gx, int gy, int x, int y) {
    return inRect(x, y, gx, gy, gx + 7, gy + 7) && glyphBit(font8x8[ch], y - gy, x - gx);
}

struct DrawCase {
    const char* name;
    std::function<void()> draw;
    std::function<int(int x, int y)> expect; // colour index of every screen pixel afterwards
    long newPixels;                          // distinct pixels the drawing wrote, -1 to skip
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

const DrawCase drawCases[] = {
    {"SparseMaskAnchoredAtOrigin",
     [] {
         setColor(6);
         setFillMask(sparse);
         drawRect(rectFilled, 13, 21, 50, 60);
     },
     [](int x, int y) { return inRect(x, y, 13, 21, 50, 60) && sparseBit(x, y) ? 6 : 0; }, -1},
    {"SparseMaskSameWhereverTheRectangleLies",
     [] {
         setColor(2);
         setFillMask(sparse);
         drawRect(rectFilled, 3, 5, 9, 7);
         drawRect(rectFilled, 601, 466, 639, 479);
     },
     [](int x, int y) {
         return (inRect(x, y, 3, 5, 9, 7) || inRect(x, y, 601, 466, 639, 479)) && sparseBit(x, y)
                    ? 2
                    : 0;
     },
     -1},
    {"ZeroBitsOfTheMaskLeaveThePixel",
     [] {
         setColor(2);
         setFillMask(solidFill);
         drawRect(rectFilled, 0, 0, 31, 15);
         setColor(4);
         setFillMask(checker);
         drawRect(rectFilled, 8, 4, 23, 11);
     },
     [](int x, int y) {
         if (!inRect(x, y, 0, 0, 31, 15)) return 0;
         return inRect(x, y, 8, 4, 23, 11) && (x + y) % 2 == 0 ? 4 : 2;
     },
     -1},
    {"FilledCornersInclusive",
     [] {
         setColor(4);
         setFillMask(solidFill);
         drawRect(rectFilled, 100, 200, 104, 203);
     },
     [](int x, int y) { return inRect(x, y, 100, 200, 104, 203) ? 4 : 0; }, 20},
    {"FilledSinglePixel",
     [] {
         setColor(6);
         setFillMask(solidFill);
         drawRect(rectFilled, 5, 7, 5, 7);
     },
     [](int x, int y) { return x == 5 && y == 7 ? 6 : 0; }, 1},
    {"BorderOutlineOnly",
     [] {
         setColor(2);
         drawRect(rectBorder, 10, 10, 20, 15);
     },
     [](int x, int y) { return onBorder(x, y, 10, 10, 20, 15) ? 2 : 0; }, 30},
    {"BorderIgnoresTheMask",
     [] {
         setColor(4);
         setFillMask(sparse);
         drawRect(rectBorder, 1, 1, 9, 9);
     },
     [](int x, int y) { return onBorder(x, y, 1, 1, 9, 9) ? 4 : 0; }, 32},
    {"BorderOfOneRowIsALine",
     [] {
         setColor(2);
         drawRect(rectBorder, 30, 40, 35, 40);
     },
     [](int x, int y) { return y == 40 && x >= 30 && x <= 35 ? 2 : 0; }, 6},
    {"FilledClippedAtTopLeft",
     [] {
         setColor(6);
         setFillMask(solidFill);
         drawRect(rectFilled, -5, -5, 3, 2);
     },
     [](int x, int y) { return inRect(x, y, 0, 0, 3, 2) ? 6 : 0; }, 12},
    {"FilledClippedAtBottomRight",
     [] {
         setColor(6);
         setFillMask(solidFill);
         drawRect(rectFilled, 630, 470, 700, 500);
     },
     [](int x, int y) { return inRect(x, y, 630, 470, 639, 479) ? 6 : 0; }, 100},
    {"BorderClippedKeepsTheVisibleEdges",
     [] {
         setColor(2);
         drawRect(rectBorder, -3, 470, 5, 490);
     },
     [](int x, int y) { return (y == 470 && x <= 5) || (x == 5 && y >= 470) ? 2 : 0; }, 15},
    {"FarOffScreenDrawsNothing",
     [] {
         setColor(2);
         setFillMask(solidFill);
         drawRect(rectFilled, -100000, -100000, -1, 479);
         drawRect(rectBorder, 640, 0, 100000, 100000);
     },
     [](int, int) { return 0; }, 0},
    {"PixelsAtTheCornersAndOffTheScreen",
     [] {
         setColor(15);
         for (auto [x, y] : {std::pair{0, 0},
                             {639, 0},
                             {0, 479},
                             {639, 479},
                             {-1, 0},
                             {640, 5},
                             {3, -1},
                             {3, 480}})
             setPixel(x, y);
     },
     [](int x, int y) { return (x == 0 || x == 639) && (y == 0 || y == 479) ? 15 : 0; }, 4},
    {"TextIsTransparent",
     [] {
         setColor(6);
         setFillMask(solidFill);
         drawRect(rectFilled, 96, 48, 111, 59);
         setColor(2);
         moveTo(100, 50);
         drawText("A");
     },
     [](int x, int y) {
         if (glyphAt('A', 100, 50, x, y)) return 2;
         return inRect(x, y, 96, 48, 111, 59) ? 6 : 0;
     },
     -1},
    {"TextOverTextShowsBoth",
     [] {
         setColor(4);
         moveTo(40, 40);
         drawText("O");
         moveTo(40, 40);
         drawText("X");
     },
     [](int x, int y) { return glyphAt('O', 40, 40, x, y) || glyphAt('X', 40, 40, x, y) ? 4 : 0; },
     -1},
    {"TextAdvancesAndStaysAfterIt",
     [] {
         setColor(2);
         moveTo(8, 100);
         drawText("AB");
         drawText("C");
     },
     [](int x, int y) {
         return glyphAt('A', 8, 100, x, y) || glyphAt('B', 16, 100, x, y) ||
                        glyphAt('C', 24, 100, x, y)
                    ? 2
                    : 0;
     },
     -1},
    {"TextClippedAtTheRightEdgeNeverWraps",
     [] {
         setColor(2);
         moveTo(636, 474);
         drawText("MW");
     },
     [](int x, int y) { return glyphAt('M', 636, 474, x, y) ? 2 : 0; }, -1},
    {"TextAboveTheTopEdge",
     [] {
         setColor(2);
         moveTo(0, -4);
         drawText("H");
     },
     [](int x, int y) { return glyphAt('H', 0, -4, x, y) ? 2 : 0; }, -1},
    {"ShadeCharacters",
     [] {
         setColor(2);
         moveTo(200, 8);
         drawText("\xB0\xB1");
     },
     [](int x, int y) {
         return glyphAt(0xB0, 200, 8, x, y) || glyphAt(0xB1, 208, 8, x, y) ? 2 : 0;
     },
     -1},
    {"MaskIsCopiedAtTheCall",
     [] {
         uint8_t mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
         setFillMask(mask);
         mask[0] = 0;
         setColor(6);
         drawRect(rectFilled, 0, 0, 7, 7);
     },
     [](int x, int y) { return inRect(x, y, 0, 0, 7, 7) ? 6 : 0; }, 64},
    {"ClearScreenBlacksEverything",
     [] {
         setColor(4);
         setFillMask(solidFill);
         drawRect(rectFilled, 0, 0, 639, 479);
         clearScreen();
     },
     [](int, int) { return 0; }, screenWidth* screenHeight},
};

struct Drawing : Screen, ::testing::WithParamInterface<DrawCase> {};

TEST_P(Drawing, EveryPixel) {
    const DrawCase& c = GetParam();
    c.draw();
    int wrong = 0;
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
            if (headless::pixel(x, y) != c.expect(x, y) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << int(headless::pixel(x, y))
                              << ", expected " << c.expect(x, y);
            }
    EXPECT_EQ(wrong, 0);
    if (c.newPixels >= 0) {
        EXPECT_EQ(headless::distinctWrites(), c.newPixels);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Drawing, ::testing::ValuesIn(drawCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a drawing call touched is what the screen tests rely on to check a redraw's reach.
TEST_F(Screen, WriteCountCountsEveryWriteAndDistinctOnce) {
    setColor(2);
    setFillMask(solidFill);
    drawRect(rectFilled, 0, 0, 9, 9);
    drawRect(rectFilled, 5, 5, 14, 14);
    EXPECT_EQ(headless::writeCount(), 200);
    EXPECT_EQ(headless::distinctWrites(), 175);
    headless::resetWriteCount();
    EXPECT_EQ(headless::writeCount(), 0);
    setPixel(0, 0);
    EXPECT_EQ(headless::distinctWrites(), 1);
}

TEST(VideoMode, NoDisplayFailsWithZero) {
    headless::reset();
    headless::setDisplayAvailable(false);
    EXPECT_EQ(setVideoMode(18), 0);
    EXPECT_FALSE(headless::isOpen());
    // Console text then still goes to the real standard output.
    consoleWrite("400:Cannot enter graphic mode\n");
    EXPECT_EQ(headless::stdoutText(), "400:Cannot enter graphic mode\n");
    EXPECT_EQ(headless::consoleText(), "");
    headless::reset();
}

TEST(VideoMode, OpenCloseAndOpenAgainStartsBlack) {
    headless::reset();
    ASSERT_NE(setVideoMode(18), 0);
    EXPECT_TRUE(headless::isOpen());
    setColor(4);
    setPixel(10, 10);
    setVideoMode(-1);
    EXPECT_FALSE(headless::isOpen());
    consoleWrite("after\n");
    EXPECT_EQ(headless::stdoutText(), "after\n");
    ASSERT_NE(setVideoMode(18), 0);
    EXPECT_EQ(headless::pixel(10, 10), 0);
    headless::reset();
}

} // namespace
