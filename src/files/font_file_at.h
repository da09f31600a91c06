// A font file by its name, as the editor and vorla-mode open one.
#pragma once

#include "formats/font_file.h"

// Reads the regular file at path, at most one byte more than any font needs, into a font set
// of its own; a compressed file through the converter. 100 when it cannot be opened; a
// refusal carries the reason where the system or the converter gave one.
FontFileRead readFontFileAt(const char* path, LinuxFonts how = LinuxFonts::asCodePage);
