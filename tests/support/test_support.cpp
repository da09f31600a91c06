#include "test_support.h"

#include "app/app.h"
#include "edit/history.h"
#include "fileio/loader.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/font_format.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

void resetEverything() {
    headless::reset();
    failAllocationAt(0);
    clearHistory(); // before the font set: it may hold blocks taken out of it
    freeFontSet(freeEverything, 0, 0);
    clearFontSet();
    resetShared();
    resetEditorState();
    installCommands();
}

std::vector<PageSpec> numberedPages(const std::vector<std::vector<int>>& heights, uint16_t first) {
    std::vector<PageSpec> pages;
    for (std::size_t i = 0; i < heights.size(); i++)
        pages.push_back({static_cast<uint16_t>(first + i), heights[i]});
    return pages;
}

uint8_t patternByte(int cp, int h, int i) { return uint8_t(i * 37 + cp * 11 + h * 5 + (i >> 5)); }

namespace {

template <typename T> T* block() { return static_cast<T*>(fontAlloc(sizeof(T))); }

} // namespace

void buildFontSet(const std::vector<PageSpec>& pages, unsigned randomSeed) {
    std::mt19937 random(randomSeed);
    FFH* ffh = fontSet.ffh = block<FFH>();
    ffh->id0 = fontId0;
    std::memcpy(ffh->id, fontId, sizeof ffh->id);
    ffh->pnum = pointerCount;
    ffh->ptyp = pointerType;
    fontSet.fih = block<FIH>();
    fontSet.fih->numCodepages = static_cast<uint16_t>(pages.size());
    for (std::size_t cp = 0; cp < pages.size(); cp++) {
        CPEH* e = fontSet.cpeh[cp] = block<CPEH>();
        e->cpehSize = sizeof(CPEH);
        e->deviceType = screenDevice;
        std::memcpy(e->deviceName, newDeviceName, sizeof e->deviceName);
        e->codepage = pages[cp].codepage;
        CPIH* info = fontSet.cpih[cp] = block<CPIH>();
        info->version = cpihVersion;
        std::vector<int> heights = pages[cp].heights;
        if (heights == std::vector<int>{0}) heights = {16, 14, 8};
        info->numFonts = static_cast<uint16_t>(heights.size());
        for (std::size_t slot = 0; slot < heights.size(); slot++) {
            const int h = heights[slot];
            SFH* f = fontSet.sfh[cp][slot] = block<SFH>();
            f->height = static_cast<uint8_t>(h);
            f->width = glyphWidth;
            f->numChars = glyphCount;
            auto* bits = static_cast<uint8_t*>(fontAlloc(256u * h));
            for (int i = 0; i < 256 * h; i++)
                bits[i] = randomSeed ? static_cast<uint8_t>(random())
                                     : patternByte(static_cast<int>(cp), h, i);
            *bitmapSlot(static_cast<int>(cp), h) = bits;
            *heightFlag(static_cast<int>(cp), h) = 1;
        }
    }
    layoutOffsets();
    editorState.fileOpen = 1;
    editorState.curCp = 0;
}

bool fontSetEmpty() {
    FontSet empty;
    std::memset(&empty, 0, sizeof empty);
    return !fontFile && std::memcmp(&empty, &fontSet, sizeof empty) == 0;
}

std::string fixture(const std::string& name) {
    const std::filesystem::path p = std::filesystem::path(VORLA_FIXTURES) / name;
    if (!std::filesystem::exists(p)) throw std::runtime_error("fixture missing: " + p.string());
    return p.string();
}

bool loadFixture(const std::string& name) {
    std::snprintf(fileName, sizeof fileName, "%s", fixture(name).c_str());
    if (loadFontFile() != 0) return false;
    editorState.fileOpen = 1;
    editorState.curCp = 0;
    if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
    return true;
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
