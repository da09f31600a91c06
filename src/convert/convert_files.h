// The file routines a conversion of vorla-convert reaches its inputs and its output by.
#pragma once

#include "convert/convert.h"

// Inputs read as regular files only, at most one byte more than any font; a compressed one
// unpacked by the converter; the output replaced whole.
extern const ConvertFiles convertFiles;
