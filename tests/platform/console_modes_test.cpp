// What --restore-console takes for a virtual terminal, and what it gives one back.
#include <gtest/gtest.h>

#include <linux/kd.h>

#include <string>

#include "platform/console_modes.h"

namespace {

struct WordCase {
    const char* word;
    int number; // 0: no virtual terminal
};

const WordCase wordCases[] = {
    {"/dev/tty1", 1},
    {"1", 1},
    {"63", 63},
    {"/dev/tty63", 63},
    // The terminal in front and the system console stand for whichever is in front.
    {"/dev/tty0", 0},
    {"0", 0},
    {"/dev/console", 0},
    {"/dev/tty", 0},
    {"64", 0},
    {"/dev/tty64", 0},
    {"99999999999999999999", 0},
    // One name for each: no zeros in front, no sign, nothing around it.
    {"01", 0},
    {"/dev/tty01", 0},
    {"+1", 0},
    {"-1", 0},
    {" 1", 0},
    {"1 ", 0},
    {"1x", 0},
    {"", 0},
    {"tty1", 0},
    {"/dev/ttyS0", 0},
    {"/dev/pts/1", 0},
    {"/dev/tty1/", 0},
    {"/dev/../dev/tty1", 0},
    {"./1", 0}};

TEST(ConsoleModes, AVirtualTerminalIsNamedOneWayOnly) {
    for (const WordCase& c : wordCases)
        EXPECT_EQ(virtualTerminalNumber(c.word), c.number) << '"' << c.word << '"';
}

ConsoleModes noted(int keyboard, int switching) {
    ConsoleModes m;
    m.terminal = 3;
    m.keyboard = keyboard;
    m.switching.mode = static_cast<char>(switching);
    m.settings.c_iflag = IXOFF;
    m.settings.c_lflag = ICANON;
    m.settings.c_cc[VERASE] = 010;
    return m;
}

struct GiveBackCase {
    const char* name;
    bool hasNote;
    int keyboard;  // noted
    int switching; // noted
    int wantKeyboard;
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

const GiveBackCase giveBackCases[] = {
    {"no_note", false, 0, 0, K_UNICODE},
    {"unicode_noted", true, K_UNICODE, VT_AUTO, K_UNICODE},
    {"eight_bit_noted", true, K_XLATE, VT_AUTO, K_XLATE},
    // A keyboard that types nothing would leave the console as dead as the kill did.
    {"key_numbers_noted", true, K_MEDIUMRAW, VT_AUTO, K_UNICODE},
    {"scan_codes_noted", true, K_RAW, VT_AUTO, K_UNICODE},
    {"keyboard_off_noted", true, K_OFF, VT_AUTO, K_UNICODE},
    {"unknown_mode_noted", true, 200, VT_AUTO, K_UNICODE},
    // Another program switched terminals before the editor: it is no longer there to.
    {"process_switching_noted", true, K_UNICODE, VT_PROCESS, K_UNICODE},
};

class GiveBack : public ::testing::TestWithParam<GiveBackCase> {};

TEST_P(GiveBack, TheNotedModesWhereAConsoleWorksWithThem) {
    const GiveBackCase& c = GetParam();
    const ConsoleModes note = noted(c.keyboard, c.switching);
    const ConsoleModes m = modesToGiveBack(c.hasNote ? &note : nullptr, 3);
    EXPECT_EQ(m.terminal, 3);
    EXPECT_EQ(m.keyboard, c.wantKeyboard);
    EXPECT_EQ(m.switching.mode, VT_AUTO);
    if (c.hasNote) {
        EXPECT_EQ(m.settings.c_iflag, note.settings.c_iflag);
        EXPECT_EQ(m.settings.c_lflag, note.settings.c_lflag);
        EXPECT_EQ(m.settings.c_cc[VERASE], 010);
        return;
    }
    // Without a note, a console as the kernel makes one: lines edited, echoed, Ctrl+C, UTF-8.
    const termios& t = m.settings;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_EQ(t.c_iflag, tcflag_t(ICRNL | IXON | IUTF8));
    EXPECT_EQ(t.c_oflag, tcflag_t(OPOST | ONLCR));
    EXPECT_EQ(t.c_cflag & (CSIZE | CREAD), tcflag_t(CS8 | CREAD));
    EXPECT_EQ(t.c_cc[VINTR], 003);
    EXPECT_EQ(t.c_cc[VERASE], 0177);
    EXPECT_EQ(t.c_cc[VEOF], 004);
    EXPECT_EQ(t.c_cc[VMIN], 1);
}

INSTANTIATE_TEST_SUITE_P(ConsoleModes, GiveBack, ::testing::ValuesIn(giveBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
