#include "test_support.h"

#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/font_format.h"

#include <cstring>
#include <random>

// Nothing here touches a backend, so a test program on the window backend can build font
// sets too.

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

std::vector<uint8_t> glyphOf(int cp, int height, int ch) {
    const uint8_t* g = bitmapOf(cp, height) + ch * height;
    return {g, g + height};
}

std::vector<uint8_t> fontOf(int cp, int height) {
    const uint8_t* b = bitmapOf(cp, height);
    return {b, b + 256 * height};
}

bool fontSetEmpty() {
    FontSet empty;
    std::memset(&empty, 0, sizeof empty);
    return std::memcmp(&empty, &fontSet, sizeof empty) == 0;
}
