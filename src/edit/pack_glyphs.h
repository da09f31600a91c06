// The current character's glyph across the code pages of the set that hold its character:
// given to them all as one undo step, and the next character whose pages draw it otherwise.
#pragma once

#include <cstdint>

struct GlyphGiven {
    char32_t ch;      // the current character, noCharacter where the byte holds none
    int otherHolders; // other code pages that hold it, at any height
    int pagesChanged; // code pages whose glyph changed
};
// The current glyph, at the current height or at each height of the current code page, into
// every other code page that holds its character and has a font of that height. One undo
// step, none where nothing changed; a console font's pages are no code pages and take nothing.
GlyphGiven giveGlyphToCodePages(bool allHeights);

// The next character of the current code page after the current one (wrapping, the current
// one last) whose glyph at the current height differs between the code pages that hold it;
// -1 where there is none.
int nextDifferingCharacter();
