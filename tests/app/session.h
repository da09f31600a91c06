// Scripted editor sessions on the headless backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "test_support.h"

// Opens the screen as start-up does (graphics, first height, full redraw, mouse), with the
// font set held now (or none).
void openEditor(bool withMouse);

// One scripted input: a key or a mouse state.
struct Input {
    bool isKey;
    uint16_t key;
    int x, y;
    uint16_t buttons;
    uint8_t mods; // KeyModifier bits held with the key
};
Input key(uint16_t code, uint8_t mods = 0);
// Ctrl and a letter A to Z (with more modifiers held), as a US keyboard gives it.
Input ctrl(char letter, uint8_t more = 0);
Input mouse(int x, int y, uint16_t buttons = 0);

// Queues the inputs and runs the main loop until the script is used up (-1), or until the
// program ends (its status).
int runSession(const std::vector<Input>& inputs);

// Key codes as the keyboard gives them.
constexpr uint16_t kUp = keyCode(scanUp), kDown = keyCode(scanDown);
constexpr uint16_t kLeft = keyCode(scanLeft), kRight = keyCode(scanRight);
constexpr uint16_t kSpace = keyCode(scanSpace, ' '), kBackspace = keyCode(scanBackspace, '\b');
constexpr uint16_t kEnter = keyCode(scanEnter, '\r'), kTab = keyCode(scanTab, '\t');
constexpr uint16_t kPgDn = keyCode(scanPgDn), kPgUp = keyCode(scanPgUp);
constexpr uint16_t kHome = keyCode(scanHome), kEnd = keyCode(scanEnd);
constexpr uint16_t kF1 = keyCode(scanF1), kF10 = keyCode(scanF10);
constexpr uint16_t kEsc = keyCode(scanEsc, 0x1B);
inline uint16_t fKey(int n) { return keyCode(static_cast<uint8_t>(scanF1 + n - 1)); }
