// The console's keys: the keymap's entries to PC key codes and typed text, the switch keys,
// and the byte streams of K_MEDIUMRAW and the PS/2 mouse.
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>
#include <linux/keyboard.h>

#include <string>
#include <vector>

#include "platform/backends/vt/keys.h"
#include "platform/backends/vt/mouse.h"
#include "platform/keys.h"

namespace {

constexpr int shiftT = 1 << KG_SHIFT, altGrT = 1 << KG_ALTGR, ctrlT = 1 << KG_CTRL,
              altT = 1 << KG_ALT;
constexpr uint16_t unicode(uint32_t u) { return static_cast<uint16_t>(u ^ 0xF000); }

void letter(ConsoleKeymap& m, int key, char c) {
    m.entry[0][key] = K(KT_LETTER, c);
    m.entry[shiftT][key] = K(KT_LETTER, c - 'a' + 'A');
    m.entry[ctrlT][key] = K(KT_LATIN, c & 0x1F);
    m.entry[altT][key] = K(KT_META, c);
}

// A keymap as loadkeys leaves the US one, in the parts the editor reads.
ConsoleKeymap usKeymap() {
    ConsoleKeymap m{};
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int starts[] = {KEY_Q, KEY_A, KEY_Z};
    for (int r = 0; r < 3; r++)
        for (int i = 0; rows[r][i]; i++)
            letter(m, starts[r] + i, rows[r][i]);
    for (int d = 0; d < 10; d++) {
        m.entry[0][KEY_1 + d] = K(KT_LATIN, "1234567890"[d]);
        m.entry[shiftT][KEY_1 + d] = K(KT_LATIN, "!@#$%^&*()"[d]);
    }
    m.entry[0][KEY_SEMICOLON] = K(KT_LATIN, ';');
    m.entry[shiftT][KEY_SEMICOLON] = K(KT_LATIN, ':');
    for (int t = 0; t < keymapTables; t++) {
        m.entry[t][KEY_LEFTSHIFT] = m.entry[t][KEY_RIGHTSHIFT] = K(KT_SHIFT, KG_SHIFT);
        m.entry[t][KEY_LEFTCTRL] = m.entry[t][KEY_RIGHTCTRL] = K(KT_SHIFT, KG_CTRL);
        m.entry[t][KEY_LEFTALT] = m.entry[t][KEY_RIGHTALT] = K(KT_SHIFT, KG_ALT);
        m.entry[t][KEY_CAPSLOCK] = K_CAPS;
        m.entry[t][KEY_NUMLOCK] = K_NUM;
        m.entry[t][KEY_SPACE] = K(KT_LATIN, ' ');
        m.entry[t][KEY_ENTER] = K_ENTER;
    }
    for (int f = 0; f < 10; f++) {
        m.entry[0][KEY_F1 + f] = K(KT_FN, f);
        m.entry[shiftT][KEY_F1 + f] = K(KT_FN, f + 10);
        m.entry[altT][KEY_F1 + f] = m.entry[ctrlT | altT][KEY_F1 + f] = K(KT_CONS, f);
    }
    m.entry[altT][KEY_LEFT] = K_DECRCONSOLE;
    m.entry[altT][KEY_RIGHT] = K_INCRCONSOLE;
    m.strings[0] = "\033[[A";
    return m;
}

// German: Z and Y change places, ö where the US has ;, AltGr on the right Alt, @ on AltGr+Q.
ConsoleKeymap germanKeymap() {
    ConsoleKeymap m = usKeymap();
    letter(m, KEY_Y, 'z');
    letter(m, KEY_Z, 'y');
    m.entry[0][KEY_SEMICOLON] = unicode(0xF6);
    m.entry[shiftT][KEY_SEMICOLON] = unicode(0xD6);
    m.entry[0][KEY_APOSTROPHE] = unicode(0xD8); // Ø, which code page 437 lacks
    for (int t = 0; t < keymapTables; t++)
        m.entry[t][KEY_RIGHTALT] = K(KT_SHIFT, KG_ALTGR);
    m.entry[altGrT][KEY_Q] = K(KT_LATIN, '@');
    return m;
}

struct Stroke {
    int key;
    bool down;
};
std::vector<Stroke> press(std::initializer_list<int> held, int key) {
    std::vector<Stroke> s;
    for (int h : held)
        s.push_back({h, true});
    s.push_back({key, true});
    return s;
}

enum Layout { us, german };

struct KeyCase {
    const char* name;
    Layout layout;
    bool numLock;
    std::vector<Stroke> strokes; // the result of the last one is checked
    ConsoleKeyAction action;
    uint16_t code;    // for consoleKeyPressed
    const char* text; // for consoleKeyPressed
    uint8_t mods;     // for consoleKeyPressed; the terminal number or step for a switch
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase keyCases[] = {
    {"letter", us, false, press({}, KEY_A), consoleKeyPressed, 0x1E61, "a", 0},
    {"shifted_letter", us, false, press({KEY_LEFTSHIFT}, KEY_A), consoleKeyPressed, 0x1E41, "A",
     modShift},
    {"caps_lock",
     us,
     false,
     {{KEY_CAPSLOCK, true}, {KEY_CAPSLOCK, false}, {KEY_A, true}},
     consoleKeyPressed,
     0x1E41,
     "A",
     0},
    {"caps_lock_and_shift",
     us,
     false,
     {{KEY_CAPSLOCK, true}, {KEY_CAPSLOCK, false}, {KEY_RIGHTSHIFT, true}, {KEY_A, true}},
     consoleKeyPressed,
     0x1E61,
     "a",
     modShift},
    {"shifted_digit", us, false, press({KEY_LEFTSHIFT}, KEY_2), consoleKeyPressed, 0x0340, "@",
     modShift},
    {"ctrl_letter_by_the_layout", german, false, press({KEY_LEFTCTRL}, KEY_Y), consoleKeyPressed,
     keyCode(scanY, ctrlChar('z')), "", modCtrl},
    {"alt_letter", us, false, press({KEY_LEFTALT}, KEY_X), consoleKeyPressed, keyCode(scanX), "",
     modAlt},
    {"unicode_entry", german, false, press({}, KEY_SEMICOLON), consoleKeyPressed,
     keyCode(scanSemicolon, 0x94), "ö", 0},
    {"shifted_unicode_entry", german, false, press({KEY_LEFTSHIFT}, KEY_SEMICOLON),
     consoleKeyPressed, keyCode(scanSemicolon, 0x99), "Ö", modShift},
    {"character_without_code_page_437_byte", german, false, press({}, KEY_APOSTROPHE),
     consoleKeyPressed, keyCode(scanApostrophe), "Ø", 0},
    {"altgr_is_no_alt", german, false, press({KEY_RIGHTALT}, KEY_Q), consoleKeyPressed,
     keyCode(scanQ, '@'), "@", 0},
    {"us_right_alt_is_alt", us, false, press({KEY_RIGHTALT}, KEY_Q), consoleKeyPressed,
     keyCode(scanQ), "", modAlt},
    {"function_key", us, false, press({}, KEY_F10), consoleKeyPressed, keyCode(scanF10), "", 0},
    {"shifted_function_key", us, false, press({KEY_LEFTSHIFT}, KEY_F1), consoleKeyPressed,
     keyCode(scanShiftF1), "", modShift},
    {"f12", us, false, press({}, KEY_F12), consoleKeyPressed, keyCode(scanF12), "", 0},
    {"alt_f2_switches", us, false, press({KEY_LEFTALT}, KEY_F2), consoleSwitchTo, 0, "", 2},
    {"ctrl_alt_f1_switches", us, false, press({KEY_LEFTCTRL, KEY_LEFTALT}, KEY_F1), consoleSwitchTo,
     0, "", 1},
    {"held_switch_key_switches_once",
     us,
     false,
     {{KEY_LEFTALT, true}, {KEY_F3, true}, {KEY_F3, true}},
     consoleKeyNone,
     0,
     "",
     0},
    {"alt_left_steps_back", us, false, press({KEY_LEFTALT}, KEY_LEFT), consoleSwitchBy, 0, "",
     static_cast<uint8_t>(-1)},
    {"keypad_digit", us, true, press({}, KEY_KP8), consoleKeyPressed, keyCode(scanUp, '8'), "8", 0},
    {"keypad_without_num_lock", us, false, press({}, KEY_KP8), consoleKeyPressed, keyCode(scanUp),
     "", 0},
    {"shift_turns_num_lock_over", us, true, press({KEY_LEFTSHIFT}, KEY_KP9), consoleKeyPressed,
     keyCode(scanPgUp), "", modShift},
    {"num_lock_key",
     us,
     false,
     {{KEY_NUMLOCK, true}, {KEY_NUMLOCK, false}, {KEY_KP4, true}},
     consoleKeyPressed,
     keyCode(scanLeft, '4'),
     "4",
     0},
    {"grey_arrow_keeps_its_way", us, true, press({}, KEY_UP), consoleKeyPressed, keyCode(scanUp),
     "", 0},
    {"ctrl_arrow", us, false, press({KEY_RIGHTCTRL}, KEY_RIGHT), consoleKeyPressed,
     keyCode(scanCtrlRight), "", modCtrl},
    {"keypad_dot_is_delete", us, false, press({}, KEY_KPDOT), consoleKeyPressed, keyCode(scanDel),
     "", 0},
    {"enter", us, false, press({}, KEY_ENTER), consoleKeyPressed, 0x1C0D, "", 0},
    {"keypad_enter", us, false, press({}, KEY_KPENTER), consoleKeyPressed, 0x1C0D, "", 0},
    {"ctrl_enter", us, false, press({KEY_LEFTCTRL}, KEY_ENTER), consoleKeyPressed, 0x1C0A, "",
     modCtrl},
    {"space", us, false, press({}, KEY_SPACE), consoleKeyPressed, 0x3920, " ", 0},
    {"tab", us, false, press({}, KEY_TAB), consoleKeyPressed, 0x0F09, "", 0},
    {"shift_tab", us, false, press({KEY_LEFTSHIFT}, KEY_TAB), consoleKeyPressed, 0x0F00, "",
     modShift},
    {"backspace", us, false, press({}, KEY_BACKSPACE), consoleKeyPressed, 0x0E08, "", 0},
    {"escape", us, false, press({}, KEY_ESC), consoleKeyPressed, 0x011B, "", 0},
    {"held_key_repeats",
     us,
     false,
     {{KEY_DOWN, true}, {KEY_DOWN, true}},
     consoleKeyPressed,
     keyCode(scanDown),
     "",
     0},
    {"release", us, false, {{KEY_A, true}, {KEY_A, false}}, consoleKeyNone, 0, "", 0},
    {"modifier_alone", us, false, press({}, KEY_LEFTSHIFT), consoleKeyNone, 0, "", 0},
    {"shift_let_go",
     us,
     false,
     {{KEY_LEFTSHIFT, true}, {KEY_LEFTSHIFT, false}, {KEY_A, true}},
     consoleKeyPressed,
     0x1E61,
     "a",
     0},
    {"one_shift_of_two_let_go",
     us,
     false,
     {{KEY_LEFTSHIFT, true}, {KEY_RIGHTSHIFT, true}, {KEY_LEFTSHIFT, false}, {KEY_A, true}},
     consoleKeyPressed,
     0x1E41,
     "A",
     modShift},
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Keys, GiveTheirCodeAndText) {
    const KeyCase& c = GetParam();
    const ConsoleKeymap map = c.layout == us ? usKeymap() : germanKeymap();
    ConsoleKeyState state{};
    state.numLock = c.numLock;
    ConsoleKeyResult r{};
    for (const Stroke& s : c.strokes)
        r = consoleKey(map, state, s.key, s.down);
    ASSERT_EQ(r.action, c.action);
    if (c.action == consoleKeyPressed) {
        EXPECT_EQ(r.key.code, c.code) << std::hex << r.key.code;
        EXPECT_STREQ(r.key.text, c.text);
        EXPECT_EQ(r.key.mods, c.mods);
    } else if (c.action != consoleKeyNone) {
        EXPECT_EQ(r.console, static_cast<int8_t>(c.mods));
    }
}

INSTANTIATE_TEST_SUITE_P(Console, Keys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConsoleKeys, LockKeysTellTheirLights) {
    const ConsoleKeymap map = usKeymap();
    ConsoleKeyState state{};
    EXPECT_TRUE(consoleKey(map, state, KEY_CAPSLOCK, true).locksChanged);
    EXPECT_TRUE(state.capsLock);
    // Held, it repeats: the lock turns once.
    EXPECT_FALSE(consoleKey(map, state, KEY_CAPSLOCK, true).locksChanged);
    consoleKey(map, state, KEY_CAPSLOCK, false);
    EXPECT_TRUE(consoleKey(map, state, KEY_CAPSLOCK, true).locksChanged);
    EXPECT_FALSE(state.capsLock);
}

// French-like dead keys: ^ and, shifted, the diaeresis on the key right of P, Compose on the
// right Ctrl, and the accent table loadkeys gives them.
ConsoleKeymap deadKeymap() {
    ConsoleKeymap m = usKeymap();
    m.entry[0][KEY_LEFTBRACE] = K_DCIRCM;
    m.entry[shiftT][KEY_LEFTBRACE] = K_DDIERE;
    m.entry[0][KEY_RIGHTBRACE] = K(KT_LATIN, '^');
    for (int t = 0; t < keymapTables; t++)
        m.entry[t][KEY_RIGHTCTRL] = K_COMPOSE;
    const ConsoleKeymap::Accent accents[] = {
        {'^', 'e', 0xEA}, {'^', 'a', 0xE2}, {'"', 'e', 0xEB}, {'^', 'w', 0x175}};
    for (const auto& a : accents)
        m.accents[m.accentCount++] = a;
    return m;
}

struct DeadCase {
    const char* name;
    std::vector<int> keys; // each pressed and let go; negative: with Shift held
    std::vector<std::pair<uint16_t, const char*>> typed; // the key events, in order
};
void PrintTo(const DeadCase& c, std::ostream* os) { *os << c.name; }

const DeadCase deadCases[] = {
    {"accent_and_letter", {KEY_LEFTBRACE, KEY_E}, {{0x0088, "\u00EA"}}},
    {"accent_and_space", {KEY_LEFTBRACE, KEY_SPACE}, {{0x005E, "^"}}},
    {"unknown_pair_types_both", {KEY_LEFTBRACE, KEY_X}, {{0x005E, "^"}, {0x2D78, "x"}}},
    {"shifted_dead_key", {-KEY_LEFTBRACE, KEY_E}, {{0x0089, "\u00EB"}}},
    {"the_same_accent_twice_waits_on", {KEY_LEFTBRACE, KEY_LEFTBRACE, KEY_A}, {{0x0083, "\u00E2"}}},
    {"another_accent_types_the_first",
     {KEY_LEFTBRACE, -KEY_LEFTBRACE, KEY_E},
     {{0x005E, "^"}, {0x0089, "\u00EB"}}},
    {"enter_types_the_accent_first", {KEY_LEFTBRACE, KEY_ENTER}, {{0x005E, "^"}, {0x1C0D, ""}}},
    {"a_letter_without_a_dead_key", {KEY_E}, {{0x1265, "e"}}},
    {"compose_takes_the_next_character_as_accent",
     {KEY_RIGHTCTRL, KEY_RIGHTBRACE, KEY_E},
     {{0x0088, "\u00EA"}}},
    {"the_table_beyond_code_page_437", {KEY_LEFTBRACE, KEY_W}, {{0x0000, "\u0175"}}},
};

class DeadKeys : public ::testing::TestWithParam<DeadCase> {};

TEST_P(DeadKeys, ComposeAsTheConsoleDoes) {
    const ConsoleKeymap map = deadKeymap();
    ConsoleKeyState state{};
    std::vector<std::pair<uint16_t, std::string>> got;
    for (const int key : GetParam().keys) {
        if (key < 0) consoleKey(map, state, KEY_LEFTSHIFT, true);
        const ConsoleKeyResult r = consoleKey(map, state, std::abs(key), true);
        if (r.hasAccent) got.push_back({r.accent.code, r.accent.text});
        if (r.action == consoleKeyPressed) got.push_back({r.key.code, r.key.text});
        consoleKey(map, state, std::abs(key), false);
        if (key < 0) consoleKey(map, state, KEY_LEFTSHIFT, false);
    }
    std::vector<std::pair<uint16_t, std::string>> want;
    for (const auto& [code, text] : GetParam().typed)
        want.push_back({code, text});
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Console, DeadKeys, ::testing::ValuesIn(deadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MediumRaw, BytesBecomeKeys) {
    struct Want {
        int key;
        bool down;
    };
    const std::vector<uint8_t> bytes = {0x1E, 0x9E, 0x00, 0x81, 0x10, 0x80, 0x81, 0x10, 0x58};
    const std::vector<Want> want = {{30, true}, {30, false}, {144, true}, {144, false}, {88, true}};
    RawKeyReader reader{};
    std::vector<Want> got;
    for (uint8_t b : bytes) {
        int key;
        bool down;
        if (rawKeyByte(reader, b, &key, &down)) got.push_back({key, down});
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].key, want[i].key) << i;
        EXPECT_EQ(got[i].down, want[i].down) << i;
    }
}

TEST(Ps2Mouse, PacketsAddUpAndFindTheirStart) {
    Ps2Reader reader{};
    MouseReport report{};
    // A stray byte before the first packet; left down moving 5 right and 3 down (PS/2 counts
    // upward); then right down alone moving 2 left.
    const uint8_t bytes[] = {0x00, 0x29, 0x05, 0xFD, 0x1A, 0xFE, 0x00};
    int packets = 0;
    for (uint8_t b : bytes)
        packets += ps2Byte(reader, b, report);
    EXPECT_EQ(packets, 2);
    EXPECT_EQ(report.dx, 3);
    EXPECT_EQ(report.dy, 3);
    EXPECT_EQ(report.held, 2);    // right
    EXPECT_EQ(report.pressed, 3); // left, then right went down
}

} // namespace
