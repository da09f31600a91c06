// The open document's glyphs against the reference font's: which one a character meets, whether
// they differ, and the reference's glyph taken into the current one.
#pragma once

#include "model/reference.h"

#include <cstdint>

// The reference held from now on, or none; what was found of it before is forgotten.
void holdReference(ReferenceFont&& reference);
void letReferenceGo();

// The reference's glyph of exactly `height` rows that byte `ch` of the document's code page
// (index cp) meets; nullptr where there is none. A code page meets the reference's code page of
// its number byte for byte, else the first of its code pages that holds the byte's character;
// a PSF's or BDF's glyphs by the code page's table, as a conversion places them (a console font
// of the document by the characters of its own table).
const uint8_t* referenceGlyph(int cp, int height, int ch);
// Whether the document's glyph there differs from that one; false where there is none.
bool differsFromReference(int cp, int height, int ch);

// Why nothing was found: none held, no font of the current height, or none differs.
enum class ReferenceWalk { noReference, noHeight, noneDiffers };
// The next character of the current code page after the current one (wrapping, the current one
// last) whose glyph at the current height differs from the reference's; -1 with why not.
int nextCharacterUnlikeReference(ReferenceWalk& why);

struct ReferenceTake {
    bool found;   // the reference has a glyph for the current character
    int fromRows; // of that many rows: the current height's where it has one, else the nearest
    bool changed; // the current glyph is not what it was
};
// The reference's glyph into the current character at the current height, its rows mapped as a
// paste maps them: one undo step, none when nothing changed. Its cells redrawn as a paste's.
ReferenceTake takeReferenceGlyph();
