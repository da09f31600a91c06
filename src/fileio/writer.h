#pragma once

#include "formats/font_file.h" // fontFileBytes: what a save writes

#include <cstdint>

// Writes the held font set to the file named in fileName; 0 or 200.
int16_t saveFontFile();
// The same, to the file at this path.
int16_t saveFontFileTo(const char* path);
