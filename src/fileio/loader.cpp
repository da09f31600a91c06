#include "fileio/loader.h"

#include "fileio/outcome.h"
#include "files/font_file_at.h"
#include "formats/console_font.h"
#include "model/shared.h"

long loadMissingBytes;

int16_t loadFontFile() {
    forgetConsoleFont();
    const FontFileRead read = readFontFileAt(fileName, LinuxFonts::asPages);
    loadMissingBytes = read.missingBytes;
    return toMessage(read.result, "OK");
}
