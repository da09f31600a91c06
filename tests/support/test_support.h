// What every test of the editor shares: one reset of every global, one way to build a font
// set in memory, the fixtures, and the picture a full redraw gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Back to a fresh run: headless screen closed and no mouse, typed input forgotten, undo
// history and font set released and emptied, the history's bounds as built, nothing copied,
// no allocation set to fail, shared buffers and editor state initial, files replaced the
// usual way, the command table installed.
void resetEverything();

// One code page of a font set built in memory: its number and its fonts' heights in slot
// order (0 stands for all three: 16, 14, 8, as "new" makes them).
struct PageSpec {
    uint16_t codepage;
    std::vector<int> heights;
};
// Code pages numbered first, first + 1, ... with these heights each.
std::vector<PageSpec> numberedPages(const std::vector<std::vector<int>>& heights,
                                    uint16_t first = 437);

// Builds a valid font set with these pages (records as the editor makes them, offsets laid
// out) and opens it (fileOpen 1, code page 0). Every glyph byte is patternByte's, or, with a
// seed, random, so that every glyph differs from its neighbours.
void buildFontSet(const std::vector<PageSpec>& pages, unsigned randomSeed = 0);
constexpr unsigned randomGlyphs = 1;
// Every pointer of the font set null, every flag 0, no file open.
bool fontSetEmpty();
// The held bytes of one glyph, and of a whole font, of code page cp at that height.
std::vector<uint8_t> glyphOf(int cp, int height, int ch);
std::vector<uint8_t> fontOf(int cp, int height);
// The byte the pattern puts at index i of the bitmap of height h of code page cp.
uint8_t patternByte(int cp, int h, int i);

// The path of a fixture in tests/fixtures; a missing fixture throws, failing the test.
std::string fixture(const std::string& name);
// Loads a fixture as the load command leaves it (fileOpen 1, code page 0, first height);
// false when the loader refuses it.
bool loadFixture(const std::string& name);

// The picture as it stands, 640 x 480 colour indices.
std::vector<uint8_t> snapshot();
// Draws what a full redraw draws, without redrawScreen's reduction of pixRow.
void fullPicture();
// Empty when the screen equals a full redraw of the present state; otherwise a description
// of the first difference. Leaves the full redraw on the screen.
std::string diffFromFullRedraw();
