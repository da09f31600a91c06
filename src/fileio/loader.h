#pragma once

#include <cstdint>

// Reads the font file named in fileName into the empty font set; 0 or 100 to 118.
int16_t loadFontFile();
// Bytes that the last load found missing because the file ended early: the blocks they
// belong to stay zero (blank glyphs), and the load still succeeds.
extern long loadMissingBytes;

// Removes the converter's private folder, if one exists now, with all in it. Safe to call at
// any time, also from a signal handler: the editor calls it before it ends by a signal.
void removeConverterFolder();
