#include "fileio/loader.h"

#include "fileio/outcome.h"
#include "files/font_file_at.h"
#include "model/shared.h"

long loadMissingBytes;

int16_t loadFontFile() {
    const FontFileRead read = readFontFileAt(fileName);
    loadMissingBytes = read.missingBytes;
    return toMessage(read.result, "OK");
}
