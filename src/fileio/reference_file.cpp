#include "edit/reference_glyphs.h"
#include "fileio/commands.h"
#include "fileio/freetype_fonts.h"
#include "fileio/outcome.h"
#include "files/font_file_at.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/views.h"

#include <optional>
#include <utility>

namespace {

int16_t referencePrompt() {
    WordRead read;
    std::string path;
    const bool fits = askFileName(read, path, "Reference file");
    if (read == wordEscaped) return promptEscaped;
    if (!fits) return toMessage({100, "No valid file at this path\n", nameTooLong}, "");
    // Drawn where it is compared: at the current height, for the code page shown.
    const EditorState& st = editorState;
    DrawnFontChoice drawn{st.curHeight, 0};
    if (!consoleFontHeld() && fontSet.cpeh[st.curCp])
        drawn.codepage = fontSet.cpeh[st.curCp]->codepage;
    bool fromFreeType = false;
    FontFileRead font = readFontOrDrawnAt(path.c_str(), LinuxFonts::asPages, drawn, fromFreeType);
    if (font.result.code != 0) return toMessage(font.result, "OK");
    holdReference({path, std::move(font.set), std::move(font.consoleFont)});
    return 0;
}

} // namespace

void cmdReference() {
    if (referenceHeld()) {
        letReferenceGo();
        drawTable(editorState.curHeight, redrawWhole);
        return;
    }
    const int16_t result = attemptUntilGivenUp("Reference not loaded", referencePrompt);
    if (result != promptEscaped) lastError = result;
    redrawScreen();
}
