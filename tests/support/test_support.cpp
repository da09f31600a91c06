#include "test_support.h"

#include "app/app.h"
#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "edit/reference_glyphs.h"
#include "fileio/loader.h"
#include "formats/console_font.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/text_line.h"
#include "screen/views.h"
#include "test_switches.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

void resetEverything() {
    headless::reset();
    failAllocationAt(0);
    setHistoryLimits(historyStepLimit, historyByteLimit);
    forgetCopies();
    forgetTextLine();
    letReferenceGo();
    openDocument = OpenDocument{}; // its set, its history and all it holds beside them
    resetShared();
    resetEditorState();
    replaceUsesUnnamedFile = true;
    installCommands();
}

std::string fixture(const std::string& name) {
    const std::filesystem::path p = std::filesystem::path(VORLA_FIXTURES) / name;
    if (!std::filesystem::exists(p)) throw std::runtime_error("fixture missing: " + p.string());
    return p.string();
}

bool loadFixture(const std::string& name) {
    std::snprintf(fileName, sizeof fileName, "%s", fixture(name).c_str());
    return openFontSet(loadFontFile) == 0;
}

std::vector<uint8_t> snapshot() {
    return std::vector<uint8_t>(headless::pixels(),
                                headless::pixels() + screenWidth * screenHeight);
}

void fullPicture() {
    drawTitle();
    drawMenu();
    drawCodePageList(withCodePageList);
    for (int h : {8, 14, 16})
        drawFrames(h);
    for (int h : {8, 14, 16})
        drawTable(h, redrawWhole);
    for (int h : {8, 14, 16})
        drawGrid(h, redrawWhole);
}

std::string diffFromFullRedraw() {
    const std::vector<uint8_t> shown = snapshot();
    fullPicture();
    const uint8_t* full = headless::pixels();
    long count = 0;
    std::string first;
    for (int i = 0; i < screenWidth * screenHeight; i++) {
        if (shown[i] == full[i]) continue;
        if (count++ == 0) {
            first = "at (" + std::to_string(i % screenWidth) + ", " +
                    std::to_string(i / screenWidth) + ") shown " + std::to_string(shown[i]) +
                    ", full redraw " + std::to_string(full[i]);
        }
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, first " + first;
}
