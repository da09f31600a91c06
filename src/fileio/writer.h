#pragma once

#include <cstdint>
#include <vector>

// Writes the held font set to the file named in fileName; 0 or 200.
int16_t saveFontFile();
// The same, to the file at this path.
int16_t saveFontFileTo(const char* path);

// The held font set as the bytes of a FONT file: every record at its offset, then the trailer.
// Empty when the held records do not describe a whole file.
std::vector<uint8_t> fontFileBytes();
