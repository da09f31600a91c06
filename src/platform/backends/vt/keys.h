// The Linux console's keyboard in K_MEDIUMRAW: the bytes of the terminal to key presses, and
// each press to the PC key code and the text it types by the console's own keymap (as
// loadkeys set it). Pure: the terminal's side is in terminal.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "platform/backend.h"

// The keymap tables read: every combination of Shift, AltGr, Ctrl and Alt.
constexpr int keymapTables = 16;
constexpr int keymapKeys = 128;

struct ConsoleKeymap {
    // Entries as KDGKBENT gives them in Unicode mode: K(type, value), or a Unicode character
    // with 0xF000 added.
    uint16_t entry[keymapTables][keymapKeys];
    std::string strings[256]; // the texts of the function keys, KDGKBSENT's
    // The accent table, KDGKBDIACRUC's: a dead key's accent then base gives result.
    struct Accent {
        uint32_t accent, base, result;
    };
    Accent accents[256];
    int accentCount;
};

struct ConsoleKeyState {
    bool down[keymapKeys];
    bool capsLock, numLock;
    uint32_t dead;    // the accent of a dead key pressed, waiting for the next character
    bool composeNext; // Compose was pressed: the next character is taken as an accent
};

enum ConsoleKeyAction {
    consoleKeyNone,    // a release, a modifier or lock, or a key the editor has no code for
    consoleKeyPressed, // key holds the press
    consoleSwitchTo,   // to the virtual terminal number console (Alt+Fn by the keymap)
    consoleSwitchBy,   // console terminals on (1) or back (-1)
};

struct ConsoleKeyResult {
    ConsoleKeyAction action;
    KeyEvent key;
    int console;
    bool locksChanged; // Caps Lock or Num Lock turned
    // An accent typed by itself before key (or alone), as the console types a dead key's
    // accent that the next character does not combine with.
    bool hasAccent;
    KeyEvent accent;
};

// One key going down (again, when the console repeats it) or up. Dead keys compose as the
// console composes them: by the accent table, the accent itself before a space or the same
// accent again, and the accent then the character where the table has no pair.
ConsoleKeyResult consoleKey(const ConsoleKeymap& map, ConsoleKeyState& state, int keycode,
                            bool down);

// K_MEDIUMRAW sends a key as one byte, bit 7 set on release; a key numbered 128 or more comes
// as 0 (or 0x80 on release) and two bytes of seven bits each.
struct RawKeyReader {
    uint8_t bytes[3];
    int have;
};
// Takes one byte; true when it completed a key, given in keycode and down.
bool rawKeyByte(RawKeyReader& reader, uint8_t byte, int* keycode, bool* down);
