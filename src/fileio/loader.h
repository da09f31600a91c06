#pragma once

#include "files/converter.h" // removeConverterFolder, for an editor that ends by a signal

#include <cstdint>

// Reads the font file named in fileName into the open document, which must hold no font set: its
// set, a PSF or BDF font as itself (heldConsoleFont), what the set has no place for and the
// bytes the file lacked (loadMissingBytes, the load still succeeding); 0 or 100 to 118, with
// nothing held on a refusal.
int16_t loadFontFile();
