// Builds a held font set in memory, the way the editing commands would, for tests and benchmarks.
#pragma once

#include "model/alloc.h"
#include "model/fontset.h"

#include <cstring>
#include <vector>

// A recognisable byte for every glyph row, different for each code page and height.
inline uint8_t patternByte(int cp, int height, int index) {
    return uint8_t(index * 7 + height * 13 + cp * 31 + (index >> 8));
}

// heights[i] lists the fonts of code page i in slot order; code page numbers count from first.
inline void buildFontSet(const std::vector<std::vector<int>>& heights, uint16_t first = 437) {
    fontSet.ffh = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    fontSet.ffh->id0 = 0xFF;
    std::memcpy(fontSet.ffh->id, "FONT   ", 7);
    fontSet.ffh->pnum = 1;
    fontSet.ffh->ptyp = 1;
    fontSet.fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    fontSet.fih->numCodepages = uint16_t(heights.size());
    for (std::size_t i = 0; i < heights.size(); i++) {
        CPEH* e = fontSet.cpeh[i] = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
        e->cpehSize = sizeof(CPEH);
        e->deviceType = 1;
        std::memcpy(e->deviceName, "EGA     ", 8);
        e->codepage = uint16_t(first + i);
        CPIH* info = fontSet.cpih[i] = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
        info->version = 1;
        info->numFonts = uint16_t(heights[i].size());
        for (std::size_t s = 0; s < heights[i].size(); s++) {
            const int h = heights[i][s];
            SFH* f = fontSet.sfh[i][s] = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
            f->height = uint8_t(h);
            f->width = 8;
            f->numChars = 256;
            uint8_t* bitmap = static_cast<uint8_t*>(fontAlloc(256 * h));
            for (int k = 0; k < 256 * h; k++)
                bitmap[k] = patternByte(int(i), h, k);
            *bitmapSlot(int(i), h) = bitmap;
            *heightFlag(int(i), h) = 1;
        }
    }
    layoutOffsets();
}

// Every pointer null and every flag 0.
inline bool fontSetEmpty() {
    if (fontSet.ffh || fontSet.fih || fontFile) return false;
    for (int i = 0; i < maxCodepages; i++) {
        if (fontSet.cpeh[i] || fontSet.cpih[i] || fontSet.sfb8[i] || fontSet.sfb14[i] ||
            fontSet.sfb16[i] || fontSet.has8[i] || fontSet.has14[i] || fontSet.has16[i])
            return false;
        for (int s = 0; s < maxFonts; s++)
            if (fontSet.sfh[i][s]) return false;
    }
    return true;
}
