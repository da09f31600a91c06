// Title, status row, rules, menu bar and code-page list, pixel by pixel.
#include "case_names.h"
#include "screen_support.h"

#include "screen/layout.h"
#include "screen/views.h"

using namespace screentest;

namespace {

// Eighty characters of 8 pixels make 640, so a rule spans the screen from edge to edge.
const std::string rule = shades(80, '\xB1');

// The 65 characters of the status row that fit between x 120 and the screen edge.
std::string visibleRow(std::string text) {
    // Padding comes before the cut, so the result has 65 characters whatever comes in: a shorter
    // text is filled up with shades and a longer one loses its tail. The 65 are (640 - 120) / 8.
    if (text.size() < 65) text += shades(static_cast<int>(65 - text.size()));
    return text.substr(0, 65);
}

// The std::string(n, c) constructor repeats a single byte; this repeats a multi-byte UTF-8
// sequence, so repeat("\xC3\xA9", 51) holds 51 characters in 102 bytes.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// One status row to check: the state to set up and the text it must give. The text stops where the
// padding starts, since visibleRow adds the rest.
struct StatusCase {
    const char* what;
    uint16_t codepage;
    uint16_t height;
    std::string name;     // fileName, UTF-8
    std::string expected; // the row as code page 437 bytes, before the padding shades
};

// The two sides of the limit. The leading shades, code page and height take 14 characters, as in 3
// + 6 + 5 for cp437, which leaves 65 - 14 = 51 for the name. These strings must stand above
// statusCases, which copies them while the file's constants are initialised in order.
const std::string name51 = std::string(51, 'n');
const std::string name52 = std::string(52, 'n');

// The literals are split after \xB0 because a hex escape takes in all the hex digits that follow:
// joined to "cp437", the c would become part of the escape. The leading shades shrink from 3 to 1
// as the number grows from three digits to five, so the name starts in the same column.
const StatusCase statusCases[] = {
    {"cp 37", 37, 8, "EGA.CPI",
     "\xB0\xB0\xB0"
     "cp037\xB0"
     "8x08\xB0"
     "EGA.CPI"},
    {"cp 437", 437, 8, "EGA.CPI",
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x08\xB0"
     "EGA.CPI"},
    {"cp 999, height 14", 999, 14, "a.cpi",
     "\xB0\xB0\xB0"
     "cp999\xB0"
     "8x14\xB0"
     "a.cpi"},
    {"cp 1000", 1000, 16, "a.cpi",
     "\xB0\xB0"
     "cp1000\xB0"
     "8x16\xB0"
     "a.cpi"},
    {"cp 9999", 9999, 8, "a.cpi",
     "\xB0\xB0"
     "cp9999\xB0"
     "8x08\xB0"
     "a.cpi"},
    {"cp 10000", 10000, 14, "a.cpi",
     "\xB0"
     "cp10000\xB0"
     "8x14\xB0"
     "a.cpi"},
    {"cp 65001", 65001, 16, "a.cpi",
     "\xB0"
     "cp65001\xB0"
     "8x16\xB0"
     "a.cpi"},
    {"51 characters shown whole", 437, 8, name51,
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x08\xB0" +
         name51},
    {"52 characters", 437, 8, name52,
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x08\xB0"
     "path too long"},
    {"52 characters, cp 1000", 1000, 8, name52,
     "\xB0\xB0"
     "cp1000\xB0"
     "8x08\xB0"
     "path too long"},
    {"52 characters, cp 65001", 65001, 8, name52,
     "\xB0"
     "cp65001\xB0"
     "8x08\xB0"
     "path too long"},
    {"255 characters", 437, 16, std::string(255, 'x'),
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x16\xB0"
     "path too long"},
    // 51 characters in 102 bytes still fit: the rule counts characters.
    {"UTF-8, 51 characters", 437, 8, repeat("\xC3\xA9", 51),
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x08\xB0" +
         std::string(51, '\x82')},
    {"UTF-8, 52 characters", 437, 8, repeat("\xC3\xA9", 52),
     "\xB0\xB0\xB0"
     "cp437\xB0"
     "8x08\xB0"
     "path too long"},
    {"UTF-8, 51 three-byte characters", 65001, 8, repeat("\xE2\x89\x88", 51),
     "\xB0"
     "cp65001\xB0"
     "8x08\xB0" +
         std::string(51, '\xF7')},
    // 204 bytes of name: with its 53 shades the row would pass the 256-byte buffer.
    {"UTF-8, 51 four-byte characters", 65001, 16, repeat("\xF0\x9F\x98\x80", 51),
     "\xB0"
     "cp65001\xB0"
     "8x16\xB0" +
         std::string(51, '?')},
};

// GoogleTest finds this by the argument's type and prints the case's label in a failure instead of
// the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.what; }

class StatusRow : public ScreenTest, public ::testing::WithParamInterface<StatusCase> {};

// Draws the status row alone over a filled screen, then checks both the row and that its
// surroundings kept the fill.
TEST_P(StatusRow, ShowsCodePageHeightAndName) {
    const StatusCase& c = GetParam();
    buildFontSet({{c.codepage, {16, 14, 8}}}, randomGlyphs);
    editorState.curHeight = c.height;
    // strcpy checks no length, so a name that leaves no room for its final zero has to stop the
    // test here. The longest name in the table takes 255 bytes.
    ASSERT_LT(c.name.size(), sizeof fileName);
    std::strcpy(fileName, c.name.c_str());
    // The fill has to precede the drawing: the checks for colour 15 below can tell an untouched
    // pixel from one drawn black only because of it.
    sentinel();
    drawCodePageList(1);
    // Cleared to black under the text, all the way to the edge.
    EXPECT_TRUE(textAt(120, 0, visibleRow(c.expected), 2, 0));
    // The title's place and the code-page list stay as they were.
    EXPECT_TRUE(areaIs(0, 0, 119, 7, 15));
    // The status row takes y 0 to 7, so everything from y 8 down must still hold the fill.
    EXPECT_TRUE(areaIs(0, 8, 639, 479, 15));
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and wants no two
// alike, so the labels go through testName and have to stay distinct.
INSTANTIATE_TEST_SUITE_P(Formats, StatusRow, ::testing::ValuesIn(statusCases),
                         [](const auto& info) { return testName(info.param.what); });

TEST_F(ScreenTest, NoFontSetShowsReducedScreen) {
    drawCodePageList(0);
    EXPECT_TRUE(textAt(120, 0, visibleRow("\xB0No CPI open"), 2, 0));
    redrawScreen();
    EXPECT_TRUE(textAt(0, 0, "VORLA     1.3a\xB1", 2, 0));
    EXPECT_TRUE(textAt(120, 0, visibleRow("\xB0No CPI open"), 2, 0));
    EXPECT_TRUE(textAt(0, 8, rule, 2, 0));
    // No code-page list and no views between the rules.
    EXPECT_TRUE(areaIs(0, 16, 639, 463, 0));
    EXPECT_TRUE(textAt(0, 464, rule, 2, 0));
    // The two gaps stand for the missing commands and keep the row at full width: 5 + 10 + 6 + 53
    // + 6 = 80 characters.
    EXPECT_TRUE(textAt(0, 472, "1.new" + shades(10) + "3.load" + shades(53) + "10.end", 2, 0));
}

TEST_F(ScreenTest, FullMenuAndTitle) {
    buildFontSet({{437, {16, 14, 8}}}, randomGlyphs);
    // Without the fill, a drawTitle that did not clear the screen could still pass on a screen
    // that was black already.
    sentinel();
    drawTitle();
    EXPECT_TRUE(textAt(0, 0, "VORLA     1.3a\xB1", 2, 0));
    EXPECT_TRUE(textAt(0, 8, rule, 2, 0));
    // This has to be checked before drawMenu, which draws into the same area from y 464 on.
    EXPECT_TRUE(areaIs(0, 16, 639, 479, 0)); // the screen was cleared
    drawMenu();
    EXPECT_TRUE(textAt(0, 464, rule, 2, 0));
    EXPECT_TRUE(textAt(0, 472,
                       "1.new\xB0\xB0"
                       "2.save\xB0\xB0"
                       "3.load\xB0\xB0"
                       "4.use\xB0\xB0"
                       "5.number\xB0\xB0"
                       "6.newF\xB0\xB0"
                       "7.newCP\xB0\xB0"
                       "8.delF\xB0\xB0"
                       "9.delCP\xB0\xB0"
                       "10.end",
                       2, 0));
}

TEST_F(ScreenTest, SixteenCodePagesInRowsOfSix) {
    struct Entry {
        uint16_t codepage;
        const char* text;
    };
    // Entries are five characters wide. Numbers below 1000 get three digits with leading zeros
    // after two spaces, as 37 gives "  037"; larger ones are padded with spaces. The list includes
    // both ends of uint16_t, 0 and 65535.
    const Entry entries[16] = {
        {37, "  037"},   {437, "  437"},   {999, "  999"},   {1000, " 1000"},
        {9999, " 9999"}, {10000, "10000"}, {65001, "65001"}, {0, "  000"},
        {5, "  005"},    {850, "  850"},   {12345, "12345"}, {65535, "65535"},
        {100, "  100"},  {3846, " 3846"},  {30033, "30033"}, {852, "  852"},
    };
    std::vector<PageSpec> cps;
    for (const Entry& e : entries)
        cps.push_back({e.codepage, {8}});
    buildFontSet(cps, randomGlyphs);
    // The highlight is tried on the first entry, on one in the second row and on the last.
    for (uint16_t current : {0, 7, 15}) {
        SCOPED_TRACE(current);
        editorState.curCp = current;
        drawTitle();
        drawCodePageList(0);
        for (int i = 0; i < 16; i++) {
            SCOPED_TRACE(i);
            // An entry takes 48 pixels, 40 for its five characters and 8 for the gap checked
            // below. Index 7 stands at x 328 + 48 = 376, y 16 + 8 = 24.
            const int x = 328 + 48 * (i % 6), y = 16 + 8 * (i / 6);
            EXPECT_TRUE(textAt(x, y, entries[i].text, i == current ? 2 : 4, 0));
            EXPECT_TRUE(areaIs(x + 40, y, x + 47, y + 7, 0));
        }
        // Indexes 12 to 15 fill the third row up to x 328 + 4 * 48 = 520.
        EXPECT_TRUE(areaIs(520, 32, 639, 39, 0)); // the last row has four entries
        EXPECT_TRUE(areaIs(0, 16, 327, 39, 0));
    }
    // The entry of index 15 stands at (472, 32).
    EXPECT_TRUE(textAt(472, 32, "  852", 2, 0));
}

TEST_F(ScreenTest, StatusOnlyLeavesTheListAlone) {
    buildFontSet({{437, {16, 14, 8}}, {850, {16, 14, 8}}}, randomGlyphs);
    drawTitle();
    drawCodePageList(0);
    const auto before = snapshot();
    editorState.curCp = 1; // the list would now colour another entry
    drawCodePageList(1);
    const auto after = snapshot();
    // The range y 16 to 39 is the height of three list rows, more than two code pages need.
    // Stopping at the first differing pixel keeps a failure from printing thousands of lines.
    for (int y = 16; y < 40; y++)
        for (int x = 0; x < screenWidth; x++)
            ASSERT_EQ(before[y * screenWidth + x], after[y * screenWidth + x]) << x << ", " << y;
    // The row does follow curCp to 850, which shows that the call drew something. The test sets no
    // height or name itself, so the row shows those the editor starts with.
    EXPECT_TRUE(textAt(120, 0,
                       visibleRow("\xB0\xB0\xB0"
                                  "cp850\xB0"
                                  "8x08\xB0"
                                  "Nie_wybrano_pliku"),
                       2, 0));
}

} // namespace
