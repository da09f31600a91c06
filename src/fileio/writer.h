#pragma once

#include <cstdint>

// Writes the held font set to the file named in fileName; 0 or 200.
int16_t saveFontFile();
