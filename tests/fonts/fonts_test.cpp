// The built-in fonts: shapes that other glyphs and the screens rely on.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

#include "platform/fonts.h"

namespace {

const int heights[] = {8, 16};

// A glyph is one byte per row from the top, so the pointer covers height bytes; any height other
// than 8 selects the 8x16 font.
const uint8_t* glyph(int height, int c) { return height == 8 ? font8x8[c] : font8x16[c]; }

// The highest bit is the leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01. The caller keeps x
// within 0 to 7 and y below height, as nothing is checked here.
bool ink(int height, int c, int x, int y) { return glyph(height, c)[y] & (0x80 >> x); }

int inkCount(int height, int c) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        n += __builtin_popcount(glyph(height, c)[y]);
    return n;
}

bool blank(int height, int c) { return inkCount(height, c) == 0; }

// How each box-drawing glyph leaves its cell: 0 none, 1 single line, 2 double line.
struct Arms {
    // The four numbers say what must reach each edge of the cell: 0xB5 with 1, 1, 2, 0 is a single
    // vertical line with a double line going off to the left.
    int code, up, down, left, right;
};
const Arms boxes[] = {
    {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
    {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
    {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
    {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
    {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
    {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
    {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
    {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
    {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
    {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
};

// Where a line of the given kind crosses a cell edge whose middle is at `centre`.
std::set<int> crossings(int kind, int centre) {
    // A double line leaves its middle free: at centre 3 it touches 2 and 4. Kind 0 gives the empty
    // set, so such an edge must carry no ink.
    if (kind == 1) return {centre};
    if (kind == 2) return {centre - 1, centre + 1};
    return {};
}

TEST(Fonts, BoxDrawingLinesMeetTheCellEdgesWhereTheyJoinAndNowhereElse) {
    for (int h : heights) {
        // Lines of neighbouring cells meet because the box glyphs share these positions: 3 of 8
        // and 7 of 16, the upper or left one of the two central ones.
        const int midRow = h == 8 ? 3 : 7, midCol = 3;
        for (const Arms& b : boxes) {
            std::set<int> top, bottom, left, right;
            for (int x = 0; x < 8; ++x) {
                if (ink(h, b.code, x, 0)) top.insert(x);
                if (ink(h, b.code, x, h - 1)) bottom.insert(x);
            }
            for (int y = 0; y < h; ++y) {
                if (ink(h, b.code, 0, y)) left.insert(y);
                if (ink(h, b.code, 7, y)) right.insert(y);
            }
            SCOPED_TRACE(testing::Message() << "8x" << h << " glyph 0x" << std::hex << b.code);
            // Whole sets are compared, so a stray pixel on an edge fails just like a missing one.
            EXPECT_EQ(top, crossings(b.up, midCol));
            EXPECT_EQ(bottom, crossings(b.down, midCol));
            EXPECT_EQ(left, crossings(b.left, midRow));
            EXPECT_EQ(right, crossings(b.right, midRow));
        }
    }
}

struct BlockCase {
    const char* name;
    int code;
    // Tells whether the pixel at x, y has to be set in a cell of height h; where it returns false
    // the pixel must be clear.
    bool (*inside)(int x, int y, int h);
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

const BlockCase blockCases[] = {
    {"full_DB", 0xDB, [](int, int, int) { return true; }},
    {"lower_half_DC", 0xDC, [](int, int y, int h) { return y >= h / 2; }},
    {"left_half_DD", 0xDD, [](int x, int, int) { return x < 4; }},
    {"right_half_DE", 0xDE, [](int x, int, int) { return x >= 4; }},
    {"upper_half_DF", 0xDF, [](int, int y, int h) { return y < h / 2; }},
};

class Block : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Block, FillsItsPartOfTheCell) {
    const BlockCase& c = GetParam();
    for (int h : heights)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(ink(h, c.code, x, y), c.inside(x, y, h))
                    << "8x" << h << " glyph 0x" << std::hex << c.code << " at " << std::dec << x
                    << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Glyphs, Block, ::testing::ValuesIn(blockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The title row and the menu are runs of shades, side by side and stacked, so each shade
// must repeat within its cell: then no seam shows between cells.
TEST(Fonts, ShadesGrowDarkerAndTileWithoutSeams) {
    for (int h : heights) {
        SCOPED_TRACE(testing::Message() << "8x" << h);
        const int light = inkCount(h, 0xB0), medium = inkCount(h, 0xB1), dark = inkCount(h, 0xB2);
        EXPECT_LT(0, light);
        EXPECT_LT(light, medium);
        // Exactly half of the pixels, 32 of 64 or 64 of 128, so light lies below that and dark
        // above.
        EXPECT_EQ(medium, 8 * h / 2);
        EXPECT_LT(medium, dark);
        EXPECT_LT(dark, 8 * h);
        for (int c : {0xB0, 0xB1, 0xB2})
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < 8; ++x) {
                    // A period of 4 divides both 8 and 16, so the pattern runs on into the next
                    // cell without a break; the modulo wraps the comparison around the cell.
                    EXPECT_EQ(ink(h, c, x, y), ink(h, c, (x + 4) % 8, y)) << std::hex << c;
                    EXPECT_EQ(ink(h, c, x, y), ink(h, c, x, (y + 4) % h)) << std::hex << c;
                }
    }
}

TEST(Fonts, OnlyTheBlanksAreBlankAndNoTwoGlyphsAlike) {
    for (int h : heights) {
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(blank(h, c), c == 0x00 || c == 0x20 || c == 0xFF)
                << "8x" << h << " glyph 0x" << std::hex << c;
        // Takes each pair once. A blank glyph is left out as a, since 0x00, 0x20 and 0xFF are
        // alike; a blank b differs from an inked a anyway.
        for (int a = 0; a < 256; ++a)
            for (int b = a + 1; b < 256; ++b)
                if (!blank(h, a)) {
                    EXPECT_NE(std::memcmp(glyph(h, a), glyph(h, b), h), 0)
                        << "8x" << h << " glyphs 0x" << std::hex << a << " and 0x" << b
                        << " are the same";
                }
    }
}

// Letters and digits stand on one baseline, reach the same top, hang only where they
// descend, and keep the last column clear so neighbours never touch.
TEST(Fonts, LettersShareTheirLinesAndKeepApart) {
    struct Metrics {
        // Rows counted from the top of the cell: where tall glyphs begin, where low ones begin,
        // and where those that do not descend end.
        int height, top, xHeight, baseline;
    };
    for (Metrics m : {Metrics{8, 0, 2, 6}, Metrics{16, 2, 5, 11}}) {
        for (int c = 0x21; c < 0x7F; ++c) {
            if (!std::isalnum(c)) continue;
            SCOPED_TRACE(testing::Message() << "8x" << m.height << " '" << char(c) << "'");
            // The two flags are independent: j is in both lists, so in the 8x16 font it must start
            // at row 2 and end below row 11.
            const bool descends = std::strchr("gjpqy", c) != nullptr;
            const bool ascends = std::isupper(c) || std::isdigit(c) || std::strchr("bdfhijklt", c);
            int first = -1, last = -1;
            for (int y = 0; y < m.height; ++y) {
                // first is set once while last moves with every inked row. A blank glyph leaves
                // both at -1 and fails the checks below.
                if (glyph(m.height, c)[y]) last = y, first = first < 0 ? y : first;
                EXPECT_FALSE(ink(m.height, c, 7, y)) << "row " << y;
            }
            EXPECT_EQ(first, ascends ? m.top : m.xHeight);
            if (descends) {
                EXPECT_GT(last, m.baseline);
            } else {
                EXPECT_EQ(last, m.baseline);
            }
        }
    }
}

// The two halves of the integral sign stack into one stroke.
TEST(Fonts, IntegralHalvesJoin) {
    // 0xF4 is the upper half: its last row must equal the first row of 0xF5 in every column.
    for (int h : heights)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(ink(h, 0xF4, x, h - 1), ink(h, 0xF5, x, 0)) << "8x" << h << " column " << x;
}

} // namespace
