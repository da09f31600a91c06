// The dialog box: its rows by style, message boxes and prompts on the scripted keyboard.
#include "screen_support.h"

#include "screen/dialog.h"

#include <algorithm>
#include <cstdio>

using namespace screentest;

namespace {

const std::string shade(1, '\xB1');

struct DialogCase {
    const char* title;
    uint16_t colour;
    uint16_t style;
    std::string titleRow;
    std::string bottomRow;
};

const std::string title40 = "0123456789012345678901234567890123456789";

const DialogCase dialogCases[] = {
    {"Filename", 2, 0, shade + "Filename" + shades(33, '\xB1'), shades(42, '\xB1')},
    {title40.c_str(), 6, 1, shade + title40 + shade, shades(35, '\xB1') + "anykey" + shade},
    {"", 6, 2, shades(42, '\xB1'), shades(30, '\xB1') + "again?(y/n)" + shade},
    {"Changes not saved", 6, 3, shade + "Changes not saved" + shades(24, '\xB1'),
     shades(31, '\xB1') + "drop?(y/n)" + shade},
    {"Font height(8,14,16)", 2, 7, shade + "Font height(8,14,16)" + shades(21, '\xB1'),
     shades(42, '\xB1')},
};

TEST_F(ScreenTest, DialogRowsByStyle) {
    const std::string inner = shade + std::string(40, ' ') + shade;
    for (const DialogCase& c : dialogCases) {
        SCOPED_TRACE(c.title);
        SCOPED_TRACE(c.style);
        sentinel();
        drawDialog(c.colour, c.style, c.title);
        ASSERT_EQ(c.titleRow.size(), 42u);
        ASSERT_EQ(c.bottomRow.size(), 42u);
        EXPECT_TRUE(textAt(152, 184, c.titleRow, c.colour, 0));
        EXPECT_TRUE(textAt(152, 192, inner, c.colour, 0));
        EXPECT_TRUE(textAt(152, 200, inner, c.colour, 0));
        EXPECT_TRUE(textAt(152, 208, c.bottomRow, c.colour, 0));
        // Nothing outside the box.
        EXPECT_EQ(headless::distinctWrites(), 336 * 32);
    }
}

TEST_F(ScreenTest, ConsoleTextStartsInsideTheBox) {
    drawDialog(2, 0, "Filename");
    consoleWrite("X");
    // Text row 13, column 21: the 8 x 16 cell at pixel (160, 192), just right of the left shade.
    for (int r = 0; r < 16; r++)
        for (int b = 0; b < 8; b++)
            EXPECT_EQ(px(160 + b, 192 + r) != 0, (font8x16['X'][r] & (0x80 >> b)) != 0)
                << b << ", " << r;
}

struct KeysCase {
    const char* what;
    uint16_t style;
    std::vector<uint16_t> keys;
    uint16_t result;
    int keysLeft;
};

const KeysCase keysCases[] = {
    {"x Enter F1 dropped, then Y", 2, {0x2D78, 0x1C0D, 0x3B00, 0x1559, 0x3177}, 0, 1},
    {"Esc is n", 2, {0x2D78, 0x011B, 0x1579}, 1, 1},
    {"y", 2, {0x1579}, 0, 0},
    {"n", 2, {0x2D78, 0x316E, 0x1579}, 1, 1},
    {"N", 2, {0x314E}, 1, 0},
    {"Esc ends an anykey box", 1, {0x011B, 0x1C0D}, 0, 1},
    {"Enter", 1, {0x1C0D}, 0, 0},
    {"a function key", 1, {0x3B00, 0x1C0D}, 0, 1},
    {"n is just a key there", 1, {0x316E}, 0, 0},
    {"style 0 waits for any key", 0, {0x316E, 0x1579}, 0, 1},
    {"style 3 waits for y or n", 3, {0x2D78, 0x314E, 0x1579}, 1, 1},
    {"style 3 takes Esc for n", 3, {0x011B, 0x1579}, 1, 1},
};

TEST_F(ScreenTest, MessageBoxKeys) {
    for (const KeysCase& c : keysCases) {
        SCOPED_TRACE(c.what);
        headless::reset();
        setVideoMode(18);
        for (uint16_t k : c.keys)
            headless::queueKey(k);
        EXPECT_EQ(messageBox("CPI file not loaded", "104:File not found\n", c.style), c.result);
        EXPECT_EQ(headless::pendingKeys(), c.keysLeft);
        EXPECT_EQ(headless::consoleText(), "104:File not found\n");
        EXPECT_TRUE(textAt(152, 184, shade + "CPI file not loaded" + shades(22, '\xB1'), 6, 0));
        const std::string bottom = c.style == 2   ? shades(30, '\xB1') + "again?(y/n)" + shade
                                   : c.style == 3 ? shades(31, '\xB1') + "drop?(y/n)" + shade
                                                  : shades(35, '\xB1') + "anykey" + shade;
        EXPECT_TRUE(textAt(152, 208, bottom, 6, 0));
    }
}

// A y/n box takes keys that are no answer (a letter, Space, Enter, a digit) and draws nothing
// for them, until y or n answers it.
TEST_F(ScreenTest, MessageBoxWaitsForAnAnswer) {
    const uint16_t others[] = {0x2D78, 0x3920, 0x1C0D, 0x0231};
    for (const uint16_t style : {dialogYesNo, dialogDrop}) {
        for (const auto& [key, answer] :
             {std::pair{uint16_t(0x1579), answerYes}, std::pair{uint16_t(0x316E), answerNo}}) {
            SCOPED_TRACE("style " + std::to_string(style) + " answered " + char(key & 0xFF));
            const auto shown = [&](bool withOthers, bool answered) {
                headless::reset();
                setVideoMode(videoGraphics);
                sentinel();
                if (withOthers)
                    for (uint16_t other : others)
                        headless::queueKey(other);
                if (answered) headless::queueKey(key);
                uint16_t got = 2;
                try {
                    got = messageBox("CPI file not saved", "200:x\n", style);
                } catch (const headless::ScriptEnd&) {
                }
                EXPECT_EQ(headless::pendingKeys(), 0);
                return std::pair{got, snapshot()};
            };
            const auto waiting = shown(false, false);
            const auto afterOthers = shown(true, false);
            EXPECT_EQ(afterOthers.first, 2) << "a key that is no answer ended the box";
            EXPECT_TRUE(afterOthers.second == waiting.second) << "a key that is no answer drew";
            EXPECT_EQ(shown(true, true).first, answer);
        }
    }
}

TEST_F(ScreenTest, TheDropQuestionTakesItsBoxAwayOnNo) {
    sentinel();
    const std::vector<uint8_t> before(headless::pixels(), headless::pixels() + 640 * 480);
    headless::queueKey(0x316E); // n
    EXPECT_FALSE(askDropChanges());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), headless::pixels()));
    EXPECT_LE(headless::distinctWrites(), 336 * 32) << "nothing outside the box was drawn";
    headless::queueKey(0x1579); // y
    EXPECT_TRUE(askDropChanges());
    EXPECT_TRUE(textAt(152, 208, shades(31, '\xB1') + "drop?(y/n)" + shade, 6, 0));
}

TEST_F(ScreenTest, PromptReadsWords) {
    char first[256], second[256];
    headless::queueText("   437 16\n");
    prompt("First codepage number:", first);
    EXPECT_STREQ(first, "437");
    EXPECT_TRUE(textAt(152, 184, shade + "First codepage number:" + shades(19, '\xB1'), 2, 0));
    EXPECT_TRUE(textAt(152, 208, shades(42, '\xB1'), 2, 0));
    // The rest of the line answers the next prompt without another key.
    prompt("Initial font height(8,14,16,all)", second);
    EXPECT_STREQ(second, "16");
    EXPECT_EQ(headless::pendingKeys(), 0);

    headless::queueText("\n\n");
    EXPECT_THROW(prompt("Filename", first), headless::ScriptEnd); // only Enter: still waiting
}

TEST_F(ScreenTest, PromptFillsFileName) {
    headless::queueText("EGA.CPI\n");
    prompt("Filename", fileName);
    EXPECT_STREQ(fileName, "EGA.CPI");
}

// More names than the screen holds above the menu: 30 rows of them, a row that counts the rest,
// and the box's bottom row just above the lower rule; a long name is cut to a row. The next
// box takes the list away.
TEST_F(ScreenTest, PromptChoicesFillTheScreenAndGoWithTheNextBox) {
    sentinel();
    drawDialog(2, 0, "Filename");
    const std::vector<uint8_t> before(headless::pixels(), headless::pixels() + 640 * 480);
    std::vector<std::string> names = {std::string(45, 'L')};
    for (int i = 0; i < 300; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "n%03d", i);
        names.push_back(name);
    }
    showPromptChoices(names);
    EXPECT_TRUE(textAt(160, 208, std::string(40, 'L'), 7, 0));
    // Seven names of four characters fill a row of 40 with two blanks between them.
    EXPECT_TRUE(textAt(160, 216, "n000  n001  n002  n003  n004  n005  n006", 7, 0));
    EXPECT_TRUE(textAt(160, 440, "n196  n197  n198  n199  n200  n201  n202", 7));
    EXPECT_TRUE(textAt(160, 448, "and 97 more", 7, 0));
    EXPECT_TRUE(textAt(152, 448, shade, 2, 0));
    EXPECT_TRUE(textAt(480, 448, shade, 2, 0));
    EXPECT_TRUE(textAt(152, 456, shades(42, '\xB1'), 2, 0));
    EXPECT_TRUE(areaIs(0, 464, 639, 479, 15)) << "the list reached the menu";
    EXPECT_TRUE(areaIs(0, 208, 151, 463, 15));
    EXPECT_TRUE(areaIs(488, 208, 639, 463, 15));

    drawDialog(6, 2, "CPI file not saved");
    EXPECT_TRUE(
        std::equal(before.begin() + 640 * 216, before.end(), headless::pixels() + 640 * 216));
}

// A refusal's reason under its message: a row of the box's width for each line, broken at
// blanks, the bottom row under them; the console shows the message alone. Once answered, the
// box is the one without the reason.
struct ReasonCase {
    const char* reason;
    std::vector<std::string> rows;
};

const ReasonCase reasonCases[] = {
    {"No such file or directory", {"No such file or directory"}},
    {"a link of another user in a shared folder", {"a link of another user in a shared", "folder"}},
    {"", {}},
    {"longer than 255 bytes", {"longer than 255 bytes"}},
    {"cut: 0123456789012345678901234567890123456789xyz",
     {"cut:", "0123456789012345678901234567890123456789"}},
};

TEST_F(ScreenTest, AReasonGrowsTheBoxUntilAnswered) {
    const char* const text = "200:Cannot create file at this path\n";
    const std::string bottom = shades(30, '\xB1') + "again?(y/n)" + shade;
    sentinel();
    headless::queueKey(0x1579); // y
    messageBox("CPI file not saved", text, dialogYesNo);
    const std::vector<uint8_t> answered(headless::pixels(), headless::pixels() + 640 * 480);

    for (const ReasonCase& c : reasonCases) {
        SCOPED_TRACE(c.reason);
        headless::reset();
        setVideoMode(videoGraphics);
        sentinel();
        EXPECT_THROW(messageBox("CPI file not saved", text, dialogYesNo, c.reason),
                     headless::ScriptEnd);
        EXPECT_EQ(headless::consoleText(), text);
        const int rows = static_cast<int>(c.rows.size());
        for (int r = 0; r < rows; r++) {
            const int y = 208 + 8 * r;
            EXPECT_TRUE(textAt(152, y, shade, 6, 0));
            EXPECT_TRUE(textAt(160, y, c.rows[r] + std::string(40 - c.rows[r].size(), ' '), 7, 0));
            EXPECT_TRUE(textAt(480, y, shade, 6, 0));
        }
        EXPECT_TRUE(textAt(152, 208 + 8 * rows, bottom, 6, 0));
        EXPECT_TRUE(areaIs(0, 216 + 8 * rows, 639, 479, 15)) << "drawn below the box";
        EXPECT_TRUE(areaIs(488, 184, 639, 479, 15)) << "drawn right of the box";

        sentinel();
        headless::queueKey(0x1579);
        messageBox("CPI file not saved", text, dialogYesNo, c.reason);
        EXPECT_TRUE(std::equal(answered.begin(), answered.end(), headless::pixels()));
    }
}

TEST(WordValue, LeadingNumberModulo65536) {
    struct Case {
        const char* word;
        uint16_t value;
    };
    const Case cases[] = {
        {"437", 437},
        {"14abc", 14},
        {"all", 0},
        {"x", 0},
        {"", 0},
        {"-2", 65534},
        {"+16", 16},
        {"65535", 65535},
        {"65536", 0},
        {"65537", 1},
        {"-", 0},
        {"0x10", 0},
        {"99999999999999999999", 65535},
        {"-65536", 0},
        {"8,14", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordValue(c.word), c.value) << c.word;
}

} // namespace
