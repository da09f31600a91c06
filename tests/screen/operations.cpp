#include "operations.h"
#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "fileio/commands.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/font_format.h"
#include "model/shared.h"
#include "platform/platform.h"
#include "screen/views.h"

namespace fs = std::filesystem;

namespace screenops {
namespace {

EditorState& st = editorState;

const std::vector<Page> allHeights = {{437, {8, 14, 16}}, {850, {16, 8}}, {860, {14}}};
const std::vector<Page> without14 = {{437, {8, 16}}, {850, {8, 14, 16}}};
const std::vector<Page> only14and16 = {{437, {14, 16}}};
const std::vector<Page> oneFont = {{860, {14}}};

std::optional<ScratchFolder> scratch; // made on first use
std::string oldPath;
bool pathChanged = false;

// The height the operation's prepare sets, for the operations repeated at each height.
template <int H> void atHeight() { st.curHeight = H; }
template <int H> void cursorUpFromTheTop() {
    st.curHeight = H;
    st.pixRow = 0;
}
template <int H> void firstCharacter() {
    st.curHeight = H;
    st.curChar = 0;
}
template <int H> void inTableMode() {
    st.curHeight = H;
    st.tableMode = 1;
}

template <int H> void tableWhole() { drawTable(H, redrawWhole); }
template <int H> void tableCurrent() { drawTable(H, redrawCurrent); }
template <int H> void tableOddMode() { drawTable(H, 5); }
template <int H> void gridWhole() { drawGrid(H, redrawWhole); }
template <int H> void gridCurrent() { drawGrid(H, redrawCurrent); }
template <int H> void gridOddMode() { drawGrid(H, 3); }
template <int H> void frames() { drawFrames(H); }

void cursorToRow12() {
    st.curHeight = 16;
    st.pixRow = 12;
}
void cursorToRow15() {
    st.curHeight = 16;
    st.pixRow = 15;
}
// The views of a height the code page lacks, in the modes that move a highlight (from where
// it stands, since the other views show it).
void missingMoved() {
    st.prevChar = st.curChar;
    st.prevCol = st.pixCol;
    st.prevRow = st.pixRow;
    drawTable(14, redrawMoved);
    drawGrid(14, redrawMoved);
}

void secondCodePage() { st.curCp = 1; }
void lastCodePage() { st.curCp = 2; }
void height14OnThePageWithout() {
    st.curCp = 0;
    st.curHeight = 14;
}
void switchTo850() {
    st.curCp = 1;
    selectCodePage();
}
void noFontSet() { st.fileOpen = 0; }
void everyViewInEveryMode() {
    for (int h : {8, 14, 16}) {
        drawFrames(h);
        for (uint16_t mode : {0, 1, 2, 3, 5}) {
            drawTable(h, mode);
            drawGrid(h, mode);
        }
    }
}

void fileToLoad() {
    std::snprintf(fileName, sizeof fileName, "%s", (fileDir() + "/load.cpi").c_str());
    if (saveFontFile() != 0) std::abort();
}

// "use" saves and then runs "mode" twice: a stand-in that does nothing is found first.
void modeStandIn() {
    const fs::path bin = fs::path(fileDir()) / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "mode") << "#!/bin/sh\nexit 0\n";
    fs::permissions(bin / "mode", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    pathChanged = true;
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
}

std::vector<Operation> build() {
    std::vector<Operation> ops;
    const auto add = [&](std::string name, std::vector<Page> pages, void (*prepare)(),
                         void (*apply)(), std::string typed = "") {
        ops.push_back({std::move(name), std::move(pages), prepare, apply, std::move(typed)});
    };
    add("full redraw", allHeights, nullptr, redrawScreen);

    // Every mode of the views of each height, with that height current.
    const auto views = [&](const char* h, void (*current)(), void (*tw)(), void (*tc)(),
                           void (*to)(), void (*gw)(), void (*gc)(), void (*go)(), void (*fr)(),
                           void (*fromTop)(), void (*firstChar)(), void (*tableMode)()) {
        const std::string at = std::string(" at height ") + h;
        add("table whole" + at, allHeights, current, tw);
        add("table current" + at, allHeights, current, tc);
        add("table mode 5" + at, allHeights, current, to);
        add("grid whole" + at, allHeights, current, gw);
        add("grid current" + at, allHeights, current, gc);
        add("grid mode 3" + at, allHeights, current, go);
        add("frames" + at, allHeights, current, fr);
        add("edit: grid cell and table pixel" + at, allHeights, current, invertPixelKey);
        add("set pixel" + at, allHeights, current, setPixelKey);
        add("cursor right: grid moved" + at, allHeights, current, pixelCursorRight);
        add("cursor up from the top row" + at, allHeights, fromTop, pixelCursorUp);
        add("character down: table moved" + at, allHeights, current, characterDown);
        add("character left from the first" + at, allHeights, firstChar, characterLeft);
        add("tab" + at, allHeights, tableMode, switchMode);
    };
    views("8", atHeight<8>, tableWhole<8>, tableCurrent<8>, tableOddMode<8>, gridWhole<8>,
          gridCurrent<8>, gridOddMode<8>, frames<8>, cursorUpFromTheTop<8>, firstCharacter<8>,
          inTableMode<8>);
    views("14", atHeight<14>, tableWhole<14>, tableCurrent<14>, tableOddMode<14>, gridWhole<14>,
          gridCurrent<14>, gridOddMode<14>, frames<14>, cursorUpFromTheTop<14>, firstCharacter<14>,
          inTableMode<14>);
    views("16", atHeight<16>, tableWhole<16>, tableCurrent<16>, tableOddMode<16>, gridWhole<16>,
          gridCurrent<16>, gridOddMode<16>, frames<16>, cursorUpFromTheTop<16>, firstCharacter<16>,
          inTableMode<16>);

    // A height the code page lacks: the empty pattern in every mode.
    add("missing height: table whole", without14, atHeight<8>, tableWhole<14>);
    add("missing height: table current", without14, atHeight<8>, tableCurrent<14>);
    add("missing height: grid whole", without14, atHeight<8>, gridWhole<14>);
    add("missing height: grid current", without14, atHeight<8>, gridCurrent<14>);
    add("missing height: moved modes", without14, atHeight<8>, missingMoved);
    add("missing height: frames", without14, atHeight<8>, frames<14>);

    // Code pages and heights.
    add("next code page", allHeights, nullptr, nextCodePage);
    add("next code page from the last", allHeights, lastCodePage, nextCodePage);
    add("previous code page from the first", allHeights, nullptr, prevCodePage);
    add("previous code page", allHeights, secondCodePage, prevCodePage);
    add("select a code page without the height", without14, height14OnThePageWithout,
        selectCodePage);
    add("select another code page", allHeights, nullptr, switchTo850);
    add("height down from 16", allHeights, atHeight<16>, cycleHeightDown);
    add("height down from 14", allHeights, atHeight<14>, cycleHeightDown);
    add("height down from 8", allHeights, atHeight<8>, cycleHeightDown);
    add("height up from 8", allHeights, atHeight<8>, cycleHeightUp);
    add("height up from 14", allHeights, atHeight<14>, cycleHeightUp);
    add("height up from 16", allHeights, atHeight<16>, cycleHeightUp);
    add("height down skips the missing one, row 12", without14, cursorToRow12, cycleHeightDown);
    add("height up with 14 and 16, row 15", only14and16, cursorToRow15, cycleHeightUp);
    add("height down with one font", oneFont, atHeight<14>, cycleHeightDown);

    // Without a font set.
    add("full redraw without a font set", {}, noFontSet, redrawScreen);
    add("views without a font set", allHeights, noFontSet, everyViewInEveryMode);

    // Each command, to the redraw it ends with.
    add("command new", allHeights, nullptr, cmdNew, "850\n16\n");
    add("command new, all heights, from none", {}, noFontSet, cmdNew, "437\nall\n");
    add("command save", allHeights, nullptr, cmdSave, "\x01saved.cpi\n");
    add("command load", allHeights, fileToLoad, cmdLoad, "\x01load.cpi\n");
    add("command load refused and given up", allHeights, nullptr, cmdLoad, "\x01missing.cpi\nn");
    add("command number", allHeights, nullptr, cmdNumber, "1250\n");
    add("command number refused", allHeights, nullptr, cmdNumber, "850\n ");
    add("command newF", without14, nullptr, cmdNewF, "14\n");
    add("command newF refused, three fonts", allHeights, nullptr, cmdNewF, " ");
    add("command newF refused, a height it has", without14, nullptr, cmdNewF, "16\n ");
    add("command newCP", allHeights, nullptr, cmdNewCP, "852\n16\n");
    add("command delF", allHeights, atHeight<16>, cmdDelF);
    add("command delF refused, the last font", oneFont, atHeight<14>, cmdDelF, " ");
    add("command delCP", allHeights, secondCodePage, cmdDelCP);
    add("command use", allHeights, modeStandIn, cmdUse, "\x01use.cpi\n");
    return ops;
}

} // namespace

const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops = build();
    return ops;
}

std::string fileDir() {
    if (!scratch) scratch.emplace("vorla-ops");
    return scratch->path.string();
}

void removeFiles() { scratch.reset(); }

void start(const Operation& op) {
    clearHistory(); // before the font set: it may hold blocks taken out of it
    freeFontSet(freeEverything, 0, 0);
    clearFontSet();
    resetShared();
    resetEditorState();
    installCommands();
    if (!op.pages.empty()) buildFontSet(op.pages, 19);
    st.fileOpen = op.pages.empty() ? 0 : 1;
    if (const uint16_t h = firstHeight(0)) st.curHeight = h;
    st.curChar = 0x41;
    st.pixCol = 3;
    st.pixRow = 5;
    if (op.prepare) op.prepare();
    // The full redraw without its reduction of pixRow, which some operations start beyond.
    const uint16_t row = st.pixRow;
    redrawScreen();
    st.pixRow = row;
    if (row >= 8)
        for (int h : {8, 14, 16})
            drawGrid(h, redrawWhole);
}

std::string typedText(const Operation& op) {
    std::string text;
    for (char c : op.typed)
        text += c == '\x01' ? fileDir() + "/" : std::string(1, c);
    return text;
}

void finish() {
    if (pathChanged) setenv("PATH", oldPath.c_str(), 1);
    pathChanged = false;
}

} // namespace screenops
