// The window backend's translations, fed SDL events built by hand: no window needed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/backends/sdl/sdl_map.h"
#include "platform/keys.h"

namespace {

SDL_Event keyDown(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event textInput(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    const char* text; // the SDL_TEXTINPUT that follows, nullptr for none
    uint16_t code;
    const char* typed; // KeyEvent.text
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase keyCases[] = {
    {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, nullptr, 0x4800, ""},
    {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, nullptr, 0x5000, ""},
    {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, nullptr, 0x4B00, ""},
    {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, nullptr, 0x4D00, ""},
    {"ShiftUpStaysUp", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, nullptr, 0x4800, ""},
    {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, nullptr, 0x4900, ""},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, nullptr, 0x5100, ""},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, nullptr, 0x4700, ""},
    {"End", SDL_SCANCODE_END, SDLK_END, 0, nullptr, 0x4F00, ""},
    {"CtrlHomeIsAnotherKey", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, nullptr, 0x7700, ""},
    {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0, " ", 0x3920, " "},
    {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, 0x0E08, ""},
    {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, 0x1C0D, ""},
    {"CtrlEnterKeepsItsScanCode", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL, nullptr, 0x1C0A,
     ""},
    {"KeypadEnterIsEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, 0x1C0D, ""},
    {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, nullptr, 0x0F09, ""},
    {"ShiftTabKeepsItsScanCode", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, 0x0F00, ""},
    {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr, 0x011B, ""},
    {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, nullptr, 0x3B00, ""},
    {"F2", SDL_SCANCODE_F2, SDLK_F2, 0, nullptr, 0x3C00, ""},
    {"F3", SDL_SCANCODE_F3, SDLK_F3, 0, nullptr, 0x3D00, ""},
    {"F4", SDL_SCANCODE_F4, SDLK_F4, 0, nullptr, 0x3E00, ""},
    {"F5", SDL_SCANCODE_F5, SDLK_F5, 0, nullptr, 0x3F00, ""},
    {"F6", SDL_SCANCODE_F6, SDLK_F6, 0, nullptr, 0x4000, ""},
    {"F7", SDL_SCANCODE_F7, SDLK_F7, 0, nullptr, 0x4100, ""},
    {"F8", SDL_SCANCODE_F8, SDLK_F8, 0, nullptr, 0x4200, ""},
    {"F9", SDL_SCANCODE_F9, SDLK_F9, 0, nullptr, 0x4300, ""},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, nullptr, 0x4400, ""},
    {"ShiftF1IsNotF1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, nullptr, 0x5400, ""},
    {"CtrlF10IsNotF10", SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, nullptr, 0x6700, ""},
    {"AltF3IsNotF3", SDL_SCANCODE_F3, SDLK_F3, KMOD_LALT, nullptr, 0x6A00, ""},
    {"KeypadDigitsWithNumLock8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", 0x4838, "8"},
    {"KeypadDigitsWithNumLock2", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, "2", 0x5032, "2"},
    {"KeypadDigitsWithNumLock4", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, "4", 0x4B34, "4"},
    {"KeypadDigitsWithNumLock6", SDL_SCANCODE_KP_6, SDLK_KP_6, KMOD_NUM, "6", 0x4D36, "6"},
    {"KeypadDigitsWithNumLock9", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NUM, "9", 0x4939, "9"},
    {"KeypadDigitsWithNumLock3", SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM, "3", 0x5133, "3"},
    {"KeypadDigitsWithNumLock7", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7", 0x4737, "7"},
    {"KeypadDigitsWithNumLock1", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1", 0x4F31, "1"},
    {"KeypadPeriodWithNumLock", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, ".", 0x532E, "."},
    {"Keypad8WithoutNumLockIsUp", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, nullptr, 0x4800, ""},
    {"ShiftKeypad8WithNumLockIsUp", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT, nullptr,
     0x4800, ""},
    {"KeypadMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, "-", 0x4A2D, "-"},
    {"LetterA", SDL_SCANCODE_A, SDLK_a, 0, "a", 0x1E61, "a"},
    {"ShiftA", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", 0x1E41, "A"},
    {"CapsLockA", SDL_SCANCODE_A, SDLK_a, KMOD_CAPS, "A", 0x1E41, "A"},
    {"LetterY", SDL_SCANCODE_Y, SDLK_y, 0, "y", 0x1579, "y"},
    {"ShiftY", SDL_SCANCODE_Y, SDLK_y, KMOD_RSHIFT, "Y", 0x1559, "Y"},
    {"LetterN", SDL_SCANCODE_N, SDLK_n, 0, "n", 0x316E, "n"},
    {"LetterZ", SDL_SCANCODE_Z, SDLK_z, 0, "z", 0x2C7A, "z"},
    {"CtrlCTypesNothing", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, 0x2E03, ""},
    {"Digit1", SDL_SCANCODE_1, SDLK_1, 0, "1", 0x0231, "1"},
    {"Digit0", SDL_SCANCODE_0, SDLK_0, 0, "0", 0x0B30, "0"},
    {"ShiftDigit1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", 0x0221, "!"},
    {"Minus", SDL_SCANCODE_MINUS, SDLK_MINUS, 0, "-", 0x0C2D, "-"},
    {"Equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0, "=", 0x0D3D, "="},
    {"LeftBracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0, "[", 0x1A5B, "["},
    {"Semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, ";", 0x273B, ";"},
    {"ShiftApostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, KMOD_LSHIFT, "\"", 0x2822, "\""},
    {"Grave", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, "`", 0x2960, "`"},
    {"Backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0, "\\", 0x2B5C, "\\"},
    {"Comma", SDL_SCANCODE_COMMA, SDLK_COMMA, 0, ",", 0x332C, ","},
    {"Period", SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0, ".", 0x342E, "."},
    {"Slash", SDL_SCANCODE_SLASH, SDLK_SLASH, 0, "/", 0x352F, "/"},
    // Layouts other than the US one: the scan code is the key's place, the character its text.
    {"AzertyAOnTheQKey", SDL_SCANCODE_Q, SDLK_a, 0, "a", 0x1061, "a"},
    {"FrenchEacuteOnThe2Key", SDL_SCANCODE_2, 0xE9, 0, "\xC3\xA9", 0x0382, "\xC3\xA9"},
    {"GermanSharpS", SDL_SCANCODE_MINUS, 0xDF, 0, "\xC3\x9F", 0x0CE1, "\xC3\x9F"},
    {"CharacterOutsideTheCodePage", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", 0x1200,
     "\xE2\x82\xAC"},
};

struct Keys : ::testing::TestWithParam<KeyCase> {
    void SetUp() override { sdlkeys::clear(); }
};

TEST_P(Keys, EventsGiveOneCode) {
    const KeyCase& c = GetParam();
    sdlkeys::feed(keyDown(c.scancode, c.sym, c.mod), 1000);
    if (c.text) sdlkeys::feed(textInput(c.text), 1000);
    ASSERT_TRUE(sdlkeys::ready(1000));
    const KeyEvent k = sdlkeys::take();
    EXPECT_EQ(k.code, c.code) << std::hex << "got 0x" << k.code << ", expected 0x" << c.code;
    EXPECT_STREQ(k.text, c.typed);
    EXPECT_FALSE(sdlkeys::ready(1000));
}

INSTANTIATE_TEST_SUITE_P(Cases, Keys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl drops Shift from the PC key code, so the modifiers travel beside it: that is how
// Ctrl+Shift+Z is told from Ctrl+Z.
struct ModsCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    uint16_t code;
    uint8_t mods;
};

const ModsCase modsCases[] = {
    {"Z", SDL_SCANCODE_Z, SDLK_z, 0, 0x2C7A, 0},
    {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL, 0x2C1A, modCtrl},
    {"Ctrl+Shift+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, 0x2C1A, modCtrl | modShift},
    {"Ctrl+Z on a layout with Z on the Y key", SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL, 0x151A, modCtrl},
    {"Ctrl+Y", SDL_SCANCODE_Y, SDLK_y, KMOD_RCTRL, 0x1519, modCtrl},
    {"left Alt", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LALT, 0x2C00, modCtrl | modAlt},
    {"right Alt is AltGr", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_RALT, 0x2C1A, modCtrl},
    {"locks are no modifiers", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_CAPS | KMOD_NUM, 0x2C1A,
     modCtrl},
};

TEST(KeyModifiers, TravelWithTheKey) {
    for (const ModsCase& c : modsCases) {
        SCOPED_TRACE(c.name);
        sdlkeys::clear();
        sdlkeys::feed(keyDown(c.scancode, c.sym, c.mod), 1000);
        ASSERT_TRUE(sdlkeys::ready(1000 + sdlkeys::textWaitMs));
        const KeyEvent k = sdlkeys::take();
        EXPECT_EQ(k.code, c.code) << std::hex << k.code;
        EXPECT_EQ(k.mods, c.mods);
    }
}

struct KeyStream : ::testing::Test {
    void SetUp() override { sdlkeys::clear(); }
};

TEST_F(KeyStream, ModifierKeysAloneGiveNoKey) {
    for (SDL_Scancode sc : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT,
                            SDL_SCANCODE_CAPSLOCK, SDL_SCANCODE_NUMLOCKCLEAR, SDL_SCANCODE_UNKNOWN})
        sdlkeys::feed(keyDown(sc, 0, 0), 5);
    EXPECT_FALSE(sdlkeys::ready(5));
    EXPECT_EQ(sdlkeys::settleIn(5), -1);
}

TEST_F(KeyStream, KeyWaitsBrieflyForItsText) {
    sdlkeys::feed(keyDown(SDL_SCANCODE_A, SDLK_a, 0), 100);
    EXPECT_FALSE(sdlkeys::ready(100));
    EXPECT_EQ(sdlkeys::settleIn(110), static_cast<int>(sdlkeys::textWaitMs) - 10);
    // No text came (a key the input method swallowed): the key still arrives, as typed.
    EXPECT_TRUE(sdlkeys::ready(100 + sdlkeys::textWaitMs));
    const KeyEvent k = sdlkeys::take();
    EXPECT_EQ(k.code, 0x1E61);
    EXPECT_STREQ(k.text, "");
}

TEST_F(KeyStream, NextKeyEndsTheWaitAndKeepsTheOrder) {
    sdlkeys::feed(keyDown(SDL_SCANCODE_A, SDLK_a, 0), 100);
    sdlkeys::feed(keyDown(SDL_SCANCODE_B, SDLK_b, 0), 101);
    sdlkeys::feed(textInput("b"), 101);
    ASSERT_TRUE(sdlkeys::ready(101));
    EXPECT_EQ(sdlkeys::take().code, 0x1E61);
    ASSERT_TRUE(sdlkeys::ready(101));
    const KeyEvent b = sdlkeys::take();
    EXPECT_EQ(b.code, 0x3062);
    EXPECT_STREQ(b.text, "b");
}

TEST_F(KeyStream, TextWithoutAKeyStandsAlone) {
    // Text from an input method, with no key press of its own.
    sdlkeys::feed(textInput("\xC3\xB6k"), 7);
    ASSERT_TRUE(sdlkeys::ready(7));
    KeyEvent k = sdlkeys::take();
    EXPECT_EQ(k.code, 0x0094);
    EXPECT_STREQ(k.text, "\xC3\xB6");
    ASSERT_TRUE(sdlkeys::ready(7));
    k = sdlkeys::take();
    EXPECT_EQ(k.code, 0x256B);
    EXPECT_STREQ(k.text, "k");
}

TEST_F(KeyStream, KeyThatTypesNoCharacterDoesNotTakeLaterText) {
    sdlkeys::feed(keyDown(SDL_SCANCODE_F5, SDLK_F5, 0), 1);
    sdlkeys::feed(textInput("x"), 1);
    ASSERT_TRUE(sdlkeys::ready(1));
    EXPECT_EQ(sdlkeys::take().code, 0x3F00);
    ASSERT_TRUE(sdlkeys::ready(1));
    EXPECT_EQ(sdlkeys::take().code, 0x2D78);
}

TEST_F(KeyStream, AutoRepeatCountsAsKeystrokes) {
    SDL_Event e = keyDown(SDL_SCANCODE_UP, SDLK_UP, 0);
    sdlkeys::feed(e, 1);
    e.key.repeat = 1;
    sdlkeys::feed(e, 2);
    int n = 0;
    while (sdlkeys::ready(2))
        n += sdlkeys::take().code == 0x4800;
    EXPECT_EQ(n, 2);
}

struct FitCase {
    int w, h;
    PictureFit fit;
};

TEST(Window, PictureFitsWholeFactorsCentred) {
    const FitCase cases[] = {
        {640, 480, {1, 0, 0}},      {800, 600, {1, 80, 60}},     {1279, 959, {1, 319, 239}},
        {1280, 960, {2, 0, 0}},     {1300, 1000, {2, 10, 20}},   {2000, 961, {2, 360, 0}},
        {1920, 1080, {2, 320, 60}}, {3840, 2160, {4, 640, 120}},
    };
    for (const FitCase& c : cases) {
        const PictureFit f = fitPicture(c.w, c.h);
        EXPECT_EQ(f.scale, c.fit.scale) << c.w << "x" << c.h;
        EXPECT_EQ(f.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.fit.y) << c.w << "x" << c.h;
    }
}

TEST(Window, InitialScaleIsTheLargestThatFits) {
    EXPECT_EQ(initialScale(800, 600), 1);
    EXPECT_EQ(initialScale(1280, 1024), 2);
    EXPECT_EQ(initialScale(1920, 1040), 2);
    EXPECT_EQ(initialScale(2560, 1440), 3);
    EXPECT_EQ(initialScale(600, 400), 1); // smaller than the picture: still whole pixels
}

TEST(Window, MouseMapsBackToPicturePixels) {
    const PictureFit f{2, 10, 20};
    struct {
        int wx, wy, px, py;
    } cases[] = {
        {10, 20, 0, 0},      {11, 21, 0, 0},        {12, 22, 1, 1},
        {210, 120, 100, 50}, {1289, 979, 639, 479}, {9, 19, 0, 0},
        {0, 0, 0, 0},        {1299, 999, 639, 479}, {5000, -50, 639, 0},
    };
    for (const auto& c : cases) {
        int16_t x, y;
        windowToPicture(f, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.px) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.py) << c.wx << "," << c.wy;
    }
}

} // namespace
