#pragma once

#include "fileio/freetype_fonts.h"
#include "files/converter.h" // removeConverterFolder, for an editor that ends by a signal

#include <cstdint>

// Reads the font file named in fileName into the open document, which must hold no font set: its
// set, a PSF or BDF font as itself (heldConsoleFont), what the set has no place for and the
// bytes the file lacked (loadMissingBytes, the load still succeeding); 0 or 100 to 118, with
// nothing held on a refusal.
int16_t loadFontFile();

// What the next load draws a TrueType or OpenType font as, or takes of a PCF or OTB font: the
// load command sets it after asking; every load then forgets it.
extern DrawnFontChoice drawnFontChoice;

// Whether the last load read a file that a save under its name writes back: not a font that
// FreeType read, which only a FONT file or another kind under a new name can hold.
bool loadedWritesBack();
