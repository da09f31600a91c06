#include "fileio/loader.h"

#include "fileio/outcome.h"
#include "files/font_file_at.h"
#include "model/document.h"
#include "model/shared.h"

#include <utility>

int16_t loadFontFile() {
    FontFileRead read = readFontFileAt(fileName, LinuxFonts::asPages);
    // The set and all the file holds beside it become the document's, or nothing when refused.
    openDocument.set = std::move(read.set);
    heldConsoleFont = std::move(read.consoleFont);
    heldLeftOut = std::move(read.leftOut);
    loadMissingBytes = read.missingBytes;
    return toMessage(read.result, "OK");
}
