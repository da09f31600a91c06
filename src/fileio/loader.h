#pragma once

#include "files/converter.h" // removeConverterFolder, for an editor that ends by a signal

#include <cstdint>

// Reads the font file named in fileName into the empty font set, a PSF or BDF font as itself
// (heldConsoleFont); 0 or 100 to 118.
int16_t loadFontFile();
// Bytes that the last load found missing because the file ended early: the blocks they
// belong to stay zero (blank glyphs), and the load still succeeds.
extern long loadMissingBytes;
