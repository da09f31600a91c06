// The commands as the screen knows them. The editor's table of commands and keys (one row
// each) is handed to the screen at start, so that the menu bar, the mark of a running
// command and the menu's mouse regions are all read from that one table.
#pragma once

#include <cstdint>
#include <span>

enum KeyMode : uint8_t { keyInBothModes, keyInGridMode, keyInTableMode };
constexpr int16_t anyChar = -1;

struct Command {
    uint8_t scan;      // the scan code of its key
    KeyMode mode;      // the mode in which the key does this
    const char* item;  // its menu bar item, "7.newCP"; nullptr for a key without one
    uint8_t column;    // the item's first text column on the bar
    bool needsFontSet; // without a font set open, key and item do nothing
    void (*run)();
    const char* help; // what it does, for the key list ("pixel cursor up")
    // Ctrl+letter keys: the character the key types and the modifiers held, exactly. Such a
    // row acts by the letter the layout puts on the key, wherever that key lies; scan names
    // the key of the US layout.
    int16_t ch = anyChar;
    uint8_t mods = 0;
};

extern std::span<const Command> commandTable;

// The bar's 80 characters: every item, or only those that need no font set, with the
// shade 0xB0 everywhere else.
void buildMenuBar(char* out, bool withFontSet);
// The first and last pixel column of an item on the bar.
int itemLeft(const Command& c);
int itemRight(const Command& c);
// Marks a running command: its word ("newCP") in red over its own item of the bar.
void drawCommandLabel(const char* word);
