#include "model/fontset.h"

#include "model/alloc.h"

FontSet fontSet;
FILE* fontFile;

uint8_t** bitmapSlot(FontSet& set, int cp, int height) {
    switch (height) {
    case 8:
        return &set.sfb8[cp];
    case 14:
        return &set.sfb14[cp];
    case 16:
        return &set.sfb16[cp];
    default:
        return nullptr;
    }
}

uint16_t* heightFlag(int cp, int height) {
    switch (height) {
    case 8:
        return &fontSet.has8[cp];
    case 14:
        return &fontSet.has14[cp];
    case 16:
        return &fontSet.has16[cp];
    default:
        return nullptr;
    }
}

uint16_t firstHeight(int cp) {
    if (fontSet.has8[cp]) return 8;
    if (fontSet.has16[cp]) return 16;
    if (fontSet.has14[cp]) return 14;
    return 0;
}

uint16_t heightShown(int cp, uint16_t height) {
    if (hasHeight(cp, height)) return height;
    uint16_t order[3] = {8, 14, 16}; // for a height that is none of the three
    if (height == 8) order[0] = 14, order[1] = 16;
    if (height == 14) order[0] = 16, order[1] = 8;
    if (height == 16) order[0] = 8, order[1] = 14;
    const int tried = height == 8 || height == 14 || height == 16 ? 2 : 3;
    for (int i = 0; i < tried; i++)
        if (hasHeight(cp, order[i])) return order[i];
    return height;
}

void clearFontSet() {
    fontFile = nullptr;
    fontSet.ffh = nullptr;
    fontSet.fih = nullptr;
    for (int i = 0; i < maxCodepages; i++)
        emptyCodePageEntry(i);
}

void emptyCodePageEntry(int i) {
    fontSet.cpeh[i] = nullptr;
    fontSet.cpih[i] = nullptr;
    for (int s = 0; s < maxFonts; s++)
        fontSet.sfh[i][s] = nullptr;
    fontSet.sfb8[i] = nullptr;
    fontSet.sfb16[i] = nullptr;
    fontSet.sfb14[i] = nullptr;
    fontSet.has8[i] = 0;
    fontSet.has14[i] = 0;
    fontSet.has16[i] = 0;
}

void layoutOffsets() { layoutOffsets(fontSet); }

void layoutOffsets(FontSet& set) {
    uint32_t offset = sizeof(FFH);
    set.ffh->fihOffset = offset;
    offset += sizeof(FIH);
    const int n = set.fih->numCodepages;
    for (int i = 0; i < n; i++) {
        offset += sizeof(CPEH);
        set.cpeh[i]->cpihOffset = offset;
        offset += sizeof(CPIH);
        uint16_t size = 0;
        for (int s = 0; s < set.cpih[i]->numFonts; s++) {
            const SFH* f = set.sfh[i][s];
            size += sizeof(SFH) + f->numChars * f->height * ((f->width + 7) / 8);
        }
        offset += size;
        set.cpih[i]->fontsSize = size;
        set.cpeh[i]->nextCpehOffset = (i == n - 1) ? 0 : offset;
    }
}

namespace {

template <typename T> void release(T*& entry) {
    fontRelease(entry);
    entry = nullptr;
}

// The bitmap that SFH[cp][slot] names, with its flag; any other height releases nothing.
void releaseBitmap(int cp, int slot) {
    const SFH* f = fontSet.sfh[cp][slot];
    if (!f) return;
    uint8_t** bitmap = bitmapSlot(cp, f->height);
    if (!bitmap) return;
    release(*bitmap);
    *heightFlag(cp, f->height) = 0;
}

void releaseFont(int cp, int slot) {
    releaseBitmap(cp, slot);
    release(fontSet.sfh[cp][slot]);
}

} // namespace

void freeFontSet(int16_t stage, int16_t cp, int16_t slot) {
    // The stages nest: each releases its own step, then falls into the one below.
    switch (stage) {
    case freeEverything:
        if (!fontSet.fih) return;
        if (fontSet.fih->numCodepages == 0) {
            freeFontSet(freeInfo, 0, 0);
            return;
        }
        cp = fontSet.fih->numCodepages - 1;
        slot = fontSet.cpih[cp]->numFonts - 1;
        [[fallthrough]];
    case freeBitmap:
        releaseBitmap(cp, slot);
        [[fallthrough]];
    case freeFontHeader:
        release(fontSet.sfh[cp][slot]);
        for (int f = 0; f < slot; f++)
            releaseFont(cp, f);
        [[fallthrough]];
    case freeCpInfo:
        release(fontSet.cpih[cp]);
        [[fallthrough]];
    case freeEntry:
        release(fontSet.cpeh[cp]);
        for (int k = 0; k < cp; k++) {
            for (int f = 0; f < fontSet.cpih[k]->numFonts; f++)
                releaseFont(k, f);
            release(fontSet.cpih[k]);
            release(fontSet.cpeh[k]);
        }
        [[fallthrough]];
    case freeInfo:
        release(fontSet.fih);
        [[fallthrough]];
    case freeHeader:
        release(fontSet.ffh);
        break;
    default:
        break;
    }
}
