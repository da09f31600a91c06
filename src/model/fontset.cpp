#include "model/fontset.h"

#include "model/alloc.h"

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

uint16_t* heightFlag(FontSet& set, int cp, int height) {
    switch (height) {
    case 8:
        return &set.has8[cp];
    case 14:
        return &set.has14[cp];
    case 16:
        return &set.has16[cp];
    default:
        return nullptr;
    }
}

uint16_t firstHeight(const FontSet& set, int cp) {
    if (set.has8[cp]) return 8;
    if (set.has16[cp]) return 16;
    if (set.has14[cp]) return 14;
    return 0;
}

uint16_t heightShown(const FontSet& set, int cp, uint16_t height) {
    if (hasHeight(set, cp, height)) return height;
    uint16_t order[3] = {8, 14, 16}; // for a height that is none of the three
    if (height == 8) order[0] = 14, order[1] = 16;
    if (height == 14) order[0] = 16, order[1] = 8;
    if (height == 16) order[0] = 8, order[1] = 14;
    const int tried = height == 8 || height == 14 || height == 16 ? 2 : 3;
    for (int i = 0; i < tried; i++)
        if (hasHeight(set, cp, order[i])) return order[i];
    return height;
}

void emptyCodePageEntry(FontSet& set, int i) {
    set.cpeh[i] = nullptr;
    set.cpih[i] = nullptr;
    for (int s = 0; s < maxFonts; s++)
        set.sfh[i][s] = nullptr;
    set.sfb8[i] = nullptr;
    set.sfb16[i] = nullptr;
    set.sfb14[i] = nullptr;
    set.has8[i] = 0;
    set.has14[i] = 0;
    set.has16[i] = 0;
}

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
void releaseBitmap(FontSet& set, int cp, int slot) {
    const SFH* f = set.sfh[cp][slot];
    if (!f) return;
    uint8_t** bitmap = bitmapSlot(set, cp, f->height);
    if (!bitmap) return;
    release(*bitmap);
    *heightFlag(set, cp, f->height) = 0;
}

void releaseFont(FontSet& set, int cp, int slot) {
    releaseBitmap(set, cp, slot);
    release(set.sfh[cp][slot]);
}

} // namespace

void freeFontSet(FontSet& set, int16_t stage, int16_t cp, int16_t slot) {
    // The stages nest: each releases its own step, then falls into the one below.
    switch (stage) {
    case freeEverything:
        if (!set.fih) return;
        if (set.fih->numCodepages == 0) {
            freeFontSet(set, freeInfo, 0, 0);
            return;
        }
        cp = set.fih->numCodepages - 1;
        slot = set.cpih[cp]->numFonts - 1;
        [[fallthrough]];
    case freeBitmap:
        releaseBitmap(set, cp, slot);
        [[fallthrough]];
    case freeFontHeader:
        release(set.sfh[cp][slot]);
        for (int f = 0; f < slot; f++)
            releaseFont(set, cp, f);
        [[fallthrough]];
    case freeCpInfo:
        release(set.cpih[cp]);
        [[fallthrough]];
    case freeEntry:
        release(set.cpeh[cp]);
        for (int k = 0; k < cp; k++) {
            for (int f = 0; f < set.cpih[k]->numFonts; f++)
                releaseFont(set, k, f);
            release(set.cpih[k]);
            release(set.cpeh[k]);
        }
        [[fallthrough]];
    case freeInfo:
        release(set.fih);
        [[fallthrough]];
    case freeHeader:
        release(set.ffh);
        break;
    default:
        break;
    }
}

OwnedFontSet& OwnedFontSet::operator=(OwnedFontSet&& other) noexcept {
    if (this != &other) {
        release();
        records = other.records;
        other.records = {};
    }
    return *this;
}

void OwnedFontSet::release() noexcept {
    // A whole set, or the header alone that a set being built may still have.
    freeFontSet(records, records.fih ? freeEverything : freeHeader, 0, 0);
    records = {};
}
