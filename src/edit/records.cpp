#include "edit/records.h"

#include "model/alloc.h"
#include "model/font_format.h"

#include <initializer_list>

namespace {

PageEntry entryAt(int i) {
    PageEntry e;
    e.cpeh = fontSet.cpeh[i];
    e.cpih = fontSet.cpih[i];
    for (int s = 0; s < maxFonts; s++)
        e.sfh[s] = fontSet.sfh[i][s];
    e.sfb8 = fontSet.sfb8[i];
    e.sfb14 = fontSet.sfb14[i];
    e.sfb16 = fontSet.sfb16[i];
    e.has8 = fontSet.has8[i];
    e.has14 = fontSet.has14[i];
    e.has16 = fontSet.has16[i];
    return e;
}

void setEntry(int i, const PageEntry& e) {
    fontSet.cpeh[i] = e.cpeh;
    fontSet.cpih[i] = e.cpih;
    for (int s = 0; s < maxFonts; s++)
        fontSet.sfh[i][s] = e.sfh[s];
    fontSet.sfb8[i] = e.sfb8;
    fontSet.sfb14[i] = e.sfb14;
    fontSet.sfb16[i] = e.sfb16;
    fontSet.has8[i] = e.has8;
    fontSet.has14[i] = e.has14;
    fontSet.has16[i] = e.has16;
}

} // namespace

FontEntry takeFont(int cp, int slot) {
    FontEntry f{fontSet.sfh[cp][slot], nullptr};
    uint8_t** bitmap = bitmapSlot(cp, f.header->height);
    f.bitmap = *bitmap;
    *bitmap = nullptr;
    *heightFlag(cp, f.header->height) = 0;
    CPIH* info = fontSet.cpih[cp];
    info->numFonts--;
    for (int j = slot; j < info->numFonts; j++)
        fontSet.sfh[cp][j] = fontSet.sfh[cp][j + 1];
    fontSet.sfh[cp][info->numFonts] = nullptr;
    return f;
}

void putFont(int cp, int slot, const FontEntry& f) {
    CPIH* info = fontSet.cpih[cp];
    for (int j = info->numFonts; j > slot; j--)
        fontSet.sfh[cp][j] = fontSet.sfh[cp][j - 1];
    fontSet.sfh[cp][slot] = f.header;
    info->numFonts++;
    *bitmapSlot(cp, f.header->height) = f.bitmap;
    *heightFlag(cp, f.header->height) = 1;
}

PageEntry takePage(int i) {
    const PageEntry e = entryAt(i);
    const int n = --fontSet.fih->numCodepages;
    for (int k = i; k < n; k++)
        setEntry(k, entryAt(k + 1));
    emptyCodePageEntry(n);
    return e;
}

void putPage(int i, const PageEntry& page) {
    const int n = fontSet.fih->numCodepages++;
    for (int k = n; k > i; k--)
        setEntry(k, entryAt(k - 1));
    setEntry(i, page);
}

void releaseFont(FontEntry& f) {
    fontRelease(f.bitmap);
    fontRelease(f.header);
    f = FontEntry{};
}

void releasePage(PageEntry& page) {
    for (SFH*& header : page.sfh) {
        fontRelease(header);
        header = nullptr;
    }
    for (uint8_t* bitmap : {page.sfb8, page.sfb14, page.sfb16})
        fontRelease(bitmap);
    fontRelease(page.cpih);
    fontRelease(page.cpeh);
    page = PageEntry{};
}

std::size_t fontBytes(const FontEntry& f) {
    return f.header ? sizeof(SFH) + glyphCount * std::size_t{f.header->height} : 0;
}

std::size_t pageBytes(const PageEntry& page) {
    if (!page.cpeh) return 0;
    std::size_t n = sizeof(CPEH) + sizeof(CPIH);
    for (const SFH* header : page.sfh)
        if (header) n += sizeof(SFH) + glyphCount * std::size_t{header->height};
    return n;
}
