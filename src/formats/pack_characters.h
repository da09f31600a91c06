// One character across the code pages of a font set (a pack): the byte of each page that holds
// it, and whether their glyphs agree, so that a glyph mended once reaches every page.
#pragma once

#include "formats/codepage_map.h"
#include "model/fontset.h"

#include <cstdint>
#include <vector>

// The character a byte of a code page holds for the pack: the picture of a control code, else
// the byte's own character. noCharacter where the byte holds none that pages could share: NUL,
// a control code without a picture of its own, a byte the table leaves undefined, every byte
// outside printable ASCII in a code page without a table. A character stands at one byte of a
// page only: where a control code's picture is also a letter of the page (cp850's ¶ at 0xF4
// and 0x14, § at 0xF5 and 0x15), the letter's own place holds it and the control code holds
// none.
char32_t heldCharacter(uint16_t codepage, uint8_t byte);
// The byte of a code page that holds ch; -1 where none does.
int holdingByte(uint16_t codepage, char32_t ch);

// A code page of the set, by its index, and the byte of it that holds a character.
struct Holder {
    int cp;
    uint8_t byte;
};
// The code pages of the set that hold ch and have a font of the height, in the set's order.
std::vector<Holder> holdersOf(const FontSet& set, int height, char32_t ch);
// Those holders grouped by identical glyph, each group in the set's order and the groups in the
// order of their first page: one group when every page draws ch alike.
std::vector<std::vector<Holder>> glyphVariants(const FontSet& set, int height, char32_t ch);
// Every character that a code page with a font of the height holds, by code point.
std::vector<char32_t> heldCharacters(const FontSet& set, int height);

// Characters that show nothing by themselves (control characters, the spaces, the soft
// hyphen): where a character is written as text, these are named by their code point alone.
bool showsNothingByItself(char32_t u);

// The rows of a holder's glyph at the height (the page must have it).
const uint8_t* heldGlyph(const FontSet& set, int height, const Holder& holder);
