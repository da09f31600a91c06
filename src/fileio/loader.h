#pragma once

#include <cstdint>

// Reads the font file named in fileName into the empty font set; 0 or 100 to 117.
int16_t loadFontFile();
