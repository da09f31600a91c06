// Scripted editor sessions on the headless backend, and small font sets built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One code page of a synthetic font set: its number and the heights it has.
struct PageSpec {
    uint16_t codepage;
    std::vector<int> heights;
};

// A fresh run: headless screen closed, no mouse, shared buffers and editor state initial,
// font set released.
void resetAll();

// Builds a font set in memory from these pages, with a distinct byte pattern in every glyph.
void buildFontSet(const std::vector<PageSpec>& pages);
// The byte the pattern puts at index i of the bitmap of height h of code page cp.
uint8_t patternByte(int cp, int h, int i);

// Opens the screen as start-up does (graphics, first height, full redraw, mouse), with the
// font set held now (or none).
void openEditor(bool withMouse);

// One scripted input: a key or a mouse state.
struct Input {
    bool isKey;
    uint16_t key;
    int x, y;
    uint16_t buttons;
};
Input key(uint16_t code);
Input mouse(int x, int y, uint16_t buttons = 0);

// Queues the inputs and runs the main loop until the script is used up (-1), or until the
// program ends (its status).
int runSession(const std::vector<Input>& inputs);

// Empty when the screen equals what a full redraw of the present state draws; otherwise a
// description of the first difference. Leaves the full redraw on the screen.
std::string diffFromFullRedraw();

// Key codes: scan code in the high byte.
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kSpace = 0x3920, kBackspace = 0x0E08, kEnter = 0x1C0D, kTab = 0x0F09;
constexpr uint16_t kPgDn = 0x5100, kPgUp = 0x4900, kHome = 0x4700, kEnd = 0x4F00;
constexpr uint16_t kF1 = 0x3B00, kF10 = 0x4400;
inline uint16_t fKey(int n) { return n == 10 ? kF10 : uint16_t(kF1 + ((n - 1) << 8)); }
