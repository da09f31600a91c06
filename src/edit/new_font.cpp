#include "edit/edit.h"
#include "edit/history.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/font_format.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>
#include <cstring>

namespace {

const char* bitmapName(int height) {
    switch (height) {
    case 8:
        return "SFB8";
    case 14:
        return "SFB14";
    default:
        return "SFB16";
    }
}

// The three creators differ only in the height; this is their common body.
int16_t createFont(int cp, int height) {
    if (hasHeight(cp, height)) {
        std::snprintf(message, messageSize, "313:Height %d already in cp%03u\n", height,
                      unsigned{fontSet.cpeh[cp]->codepage});
        return 313;
    }
    const int k = fontSet.cpih[cp]->numFonts;
    SFH* header = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
    if (!header) {
        std::snprintf(message, messageSize, "316:Not enough memory for SFH[%d][%d]\n", cp, k);
        return 316;
    }
    const std::size_t bytes = 256u * height;
    uint8_t* bitmap = static_cast<uint8_t*>(fontAlloc(bytes));
    if (!bitmap) {
        std::snprintf(message, messageSize, "316:Not enough memory for %s[%d]\n",
                      bitmapName(height), cp);
        fontRelease(header);
        return 316;
    }
    std::memset(bitmap, 0, bytes);
    *bitmapSlot(cp, height) = bitmap;
    *heightFlag(cp, height) = 1;
    initFontHeader(*header, height);
    fontSet.sfh[cp][k] = header;
    fontSet.cpih[cp]->numFonts = static_cast<uint16_t>(k + 1);
    // The fonts of a code page being made belong to that code page's step.
    if (cp < fontSet.fih->numCodepages) noteFontAdded(cp, k);
    std::snprintf(message, messageSize, "0:OK");
    return 0;
}

} // namespace

int16_t addFont8(int16_t cp) { return createFont(cp, 8); }
int16_t addFont14(int16_t cp) { return createFont(cp, 14); }
int16_t addFont16(int16_t cp) { return createFont(cp, 16); }

int16_t addFont(int16_t height) {
    const int16_t cp = static_cast<int16_t>(editorState.curCp);
    switch (height) {
    case 16:
        return addFont16(cp);
    case 14:
        return addFont14(cp);
    case 8:
        return addFont8(cp);
    default:
        std::snprintf(message, messageSize, "310:Wrong height (%u)\n",
                      unsigned{static_cast<uint16_t>(height)});
        return 310;
    }
}

int16_t askNewFont() {
    if (const int16_t refused = refusedInConsoleFont(heightKept)) return refused;
    const unsigned cp = editorState.curCp;
    if (fontSet.cpih[cp]->numFonts >= 3) {
        std::snprintf(message, messageSize, "309:Already 3 fonts in CPIH[%u]\n", cp);
        return 309;
    }
    char answer[256];
    if (prompt("Font height(8,14,16)", answer) == wordEscaped) return promptEscaped;
    return addFont(static_cast<int16_t>(wordValue(answer)));
}

void cmdNewF() {
    drawCommandLabel("newF");
    const int16_t result = askNewFont();
    if (result != promptEscaped) lastError = result;
    if (result != 0 && result != promptEscaped)
        messageBox("Font not created", message, dialogAnyKey);
    layoutOffsets();
    redrawScreen();
}
