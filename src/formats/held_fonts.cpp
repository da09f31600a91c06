#include "formats/held_fonts.h"

#include "formats/font_file.h"
#include "model/alloc.h"
#include "model/font_format.h"
#include "model/fontset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The text is already formatted: the records it names are released after it.
Result noMemory(FontSet& set, Result text, FreeStage stage, int cp = 0, int slot = 0) {
    freeFontSet(set, stage, int16_t(cp), int16_t(slot));
    return text;
}

void nameDevice(CPEH& entry, const std::string& device) {
    if (device.empty()) return;
    std::memset(entry.deviceName, ' ', sizeof entry.deviceName);
    std::memcpy(entry.deviceName, device.data(), std::min(device.size(), sizeof entry.deviceName));
}

} // namespace

std::vector<CodePageFonts> codePagesOf(const FontSet& set) {
    std::vector<CodePageFonts> pages;
    if (!set.fih) return pages;
    for (int i = 0; i < set.fih->numCodepages; i++) {
        CodePageFonts page;
        page.codepage = set.cpeh[i]->codepage;
        page.device.assign(set.cpeh[i]->deviceName, sizeof set.cpeh[i]->deviceName);
        for (int s = 0; s < set.cpih[i]->numFonts; s++) {
            const int h = set.sfh[i][s]->height;
            const uint8_t* bitmap = bitmapOf(set, i, h);
            BitmapFont font;
            font.height = h;
            font.glyphs.assign(bitmap, bitmap + glyphCount * h);
            page.fonts.push_back(std::move(font));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// The release stages are the loader's, for the same points of building.
Result buildCodePages(const std::vector<CodePageFonts>& pages, FontSet& set) {
    FFH* h = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    if (!h) return {116, "Not enough memory for FFH\n"};
    initFileHeader(*h);
    set.ffh = h;
    FIH* fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    if (!fih) return noMemory(set, {116, "Not enough memory for FIH\n"}, freeHeader);
    fih->numCodepages = uint16_t(pages.size());
    set.fih = fih;

    for (int i = 0; i < int(pages.size()); i++) {
        CPEH* e = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
        if (!e)
            return noMemory(set, refusal(116, "Not enough memory for CPEH[%d]\n", i), freeEntry, i);
        initCodePageEntry(*e, pages[i].codepage);
        nameDevice(*e, pages[i].device);
        set.cpeh[i] = e;
        CPIH* info = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
        if (!info)
            return noMemory(set, refusal(116, "Not enough memory for CPIH[%d]\n", i), freeEntry, i);
        initCodePageInfo(*info, uint16_t(pages[i].fonts.size()));
        set.cpih[i] = info;

        for (int j = 0; j < int(pages[i].fonts.size()); j++) {
            const BitmapFont& font = pages[i].fonts[j];
            SFH* f = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
            if (!f) {
                Result text = refusal(116, "Not enough memory for SFH[%d][%d]\n", i, j);
                return j == 0 ? noMemory(set, text, freeCpInfo, i)
                              : noMemory(set, text, freeBitmap, i, j - 1);
            }
            initFontHeader(*f, font.height);
            set.sfh[i][j] = f;
            uint8_t* bitmap = static_cast<uint8_t*>(fontAlloc(font.glyphs.size()));
            if (!bitmap)
                return noMemory(
                    set, refusal(116, "Not enough memory for SFB%d[%d] (%d)\n", font.height, i, j),
                    freeFontHeader, i, j);
            std::memcpy(bitmap, font.glyphs.data(), font.glyphs.size());
            *bitmapSlot(set, i, font.height) = bitmap;
            *heightFlag(set, i, font.height) = 1;
        }
    }
    layoutOffsets(set);
    return {};
}

Bytes fontFileOf(const CodePageFonts& page) {
    FFH ffh;
    initFileHeader(ffh);
    FIH fih{1};
    CPEH entry;
    initCodePageEntry(entry, page.codepage);
    nameDevice(entry, page.device);
    CPIH info;
    initCodePageInfo(info, uint16_t(page.fonts.size()));
    FontSet set{};
    set.ffh = &ffh;
    set.fih = &fih;
    set.cpeh[0] = &entry;
    set.cpih[0] = &info;
    SFH headers[maxFonts];
    std::vector<Bytes> bitmaps(page.fonts.size());
    for (std::size_t j = 0; j < page.fonts.size() && j < std::size_t(maxFonts); j++) {
        const BitmapFont& font = page.fonts[j];
        initFontHeader(headers[j], font.height);
        set.sfh[0][j] = &headers[j];
        uint8_t** slot = bitmapSlot(set, 0, font.height);
        if (!slot || font.glyphs.size() != std::size_t(glyphCount) * std::size_t(font.height))
            return {};
        bitmaps[j] = font.glyphs;
        *slot = bitmaps[j].data();
    }
    layoutOffsets(set);
    return fontFileBytes(set, Trailer::with);
}
