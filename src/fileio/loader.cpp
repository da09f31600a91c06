#include "fileio/loader.h"

#include "files/font_file_at.h"
#include "model/shared.h"

#include <cstdio>

long loadMissingBytes;

int16_t loadFontFile() {
    const FontFileRead read = readFontFileAt(fileName);
    loadMissingBytes = read.missingBytes;
    std::snprintf(message, messageSize, "%s", numberedText(read.result, "OK").c_str());
    return read.result.code;
}
