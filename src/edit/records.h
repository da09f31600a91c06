// Whole fonts and code pages moved out of the font set's tables and back in, without copying:
// what a deletion takes out is what an undo puts back, byte for byte and block for block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/document.h"

// A font out of its code page: its header and its bitmap.
struct FontEntry {
    SFH* header;
    uint8_t* bitmap;
};
// A code page out of the set: its entry of every per-code-page table.
struct PageEntry {
    CPEH* cpeh;
    CPIH* cpih;
    SFH* sfh[maxFonts];
    uint8_t* sfb8;
    uint8_t* sfb14;
    uint8_t* sfb16;
    uint16_t has8, has14, has16;
};

// Takes the font in this slot out; the slots above move down.
FontEntry takeFont(int cp, int slot);
// Puts a font into this slot; the slots from there on move up.
void putFont(int cp, int slot, const FontEntry& font);
// Takes code page i out; the ones after it move down.
PageEntry takePage(int i);
// Puts a code page in at index i; the ones from there on move up.
void putPage(int i, const PageEntry& page);

void releaseFont(FontEntry& font);
void releasePage(PageEntry& page);
// Bytes of font set blocks that an entry holds.
std::size_t fontBytes(const FontEntry& font);
std::size_t pageBytes(const PageEntry& page);
