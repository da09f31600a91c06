#include "fileio/loader.h"

#include "fileio/freetype_fonts.h"
#include "fileio/outcome.h"
#include "files/font_file_at.h"
#include "model/document.h"
#include "model/shared.h"

#include <optional>
#include <utility>

DrawnFontChoice drawnFontChoice;

namespace {
bool drawnFromFreeType = false;
}

bool loadedWritesBack() { return !drawnFromFreeType; }

int16_t loadFontFile() {
    FontFileRead read =
        readFontOrDrawnAt(fileName, LinuxFonts::asPages, drawnFontChoice, drawnFromFreeType);
    drawnFontChoice = {};
    // The set and all the file holds beside it become the document's, or nothing when refused.
    openDocument.set = std::move(read.set);
    heldConsoleFont = std::move(read.consoleFont);
    heldReadKind = read.result.code == 0 ? read.kind : FontKind::unknown;
    heldLeftOut = std::move(read.leftOut);
    loadMissingBytes = read.missingBytes;
    openDocument.fileEnding = std::move(read.ending);
    return toMessage(read.result, "OK");
}
