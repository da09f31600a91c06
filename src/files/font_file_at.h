// A font file by its name, as the editor and vorla-mode open one.
#pragma once

#include "formats/font_file.h"

#include <functional>
#include <optional>

// Reads the regular file at path, at most one byte more than any font needs, into a font set
// of its own; a compressed file through the converter. 100 when it cannot be opened; a
// refusal carries the reason where the system or the converter gave one.
FontFileRead readFontFileAt(const char* path, LinuxFonts how = LinuxFonts::asCodePage);

// The same, where `first` may take the bytes read before the usual readers do, so that a file
// tried as another kind is still read only once.
using FirstReader = std::function<std::optional<FontFileRead>(const Bytes&)>;
FontFileRead readFontFileAt(const char* path, LinuxFonts how, const FirstReader& first);
