// Draws the editor's screen with a font file loaded on the headless backend and saves it as
// a PNG: vorla_screenshot <font file> <png>.
#include <cstdio>
#include <exception>

#include "fileio/loader.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorla_screenshot <font file> <png>\n");
        return 2;
    }
    clearFontSet();
    std::snprintf(fileName, sizeof fileName, "%s", argv[1]);
    if (loadFontFile() != 0) {
        std::fprintf(stderr, "%s", message);
        return 1;
    }
    // The start-up's first height: 8, 16, then 14.
    editorState.fileOpen = 1;
    editorState.curHeight = fontSet.has8[0] ? 8 : fontSet.has16[0] ? 16 : 14;
    if (setVideoMode(18) == 0) return 1;
    redrawScreen();
    try {
        headless::savePng(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    freeFontSet(freeEverything, 0, 0);
    return 0;
}
