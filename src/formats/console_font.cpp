#include "formats/console_font.h"

#include "formats/bdf.h"
#include "formats/code_page_font.h"
#include "formats/held_fonts.h"
#include "formats/psf.h"
#include "model/fontset.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const std::vector<char32_t> noCharacters;

} // namespace

int pagesOf(const BitmapFont& font) {
    const std::size_t pages = (font.numGlyphs() + pageGlyphs - 1) / pageGlyphs;
    return int(std::min<std::size_t>(pages, maxCodepages));
}

uint16_t pageNumber(const ConsoleFont& c, int page) {
    if (page == 0 && c.firstPageCp) return c.firstPageCp;
    return uint16_t(page * pageGlyphs);
}

std::string pageName(const ConsoleFont& c, int page) {
    if (page == 0 && c.firstPageCp) {
        char name[16];
        std::snprintf(name, sizeof name, "cp%03u", unsigned(c.firstPageCp));
        return name;
    }
    // Appended rather than "#" + ...: GCC 12 warns falsely of an overlap on the sum.
    std::string name = "#";
    return name += std::to_string(page * pageGlyphs);
}

ReadOutcome readConsoleFont(ByteView data, ConsoleFont& c, FontError& error) {
    c = ConsoleFont{};
    // Read as any PSF or BDF is, with every bound on it; a gzip stream is unpacked once.
    LinuxFontLayout layout;
    const ReadOutcome read = readLinuxFont(data, false, c.font, error, Cells::usable, &layout);
    if (read != ReadOutcome::done) return read;
    c.gzipped = layout.gzipped;
    c.original = c.gzipped ? std::move(layout.unpacked) : Bytes(data.begin(), data.end());
    if (layout.kind == FontKind::psf) {
        c.kind = layout.psf.version == 1 ? ConsoleKind::psf1 : ConsoleKind::psf2;
        c.glyphsAt = layout.psf.glyphsAt;
        c.sequences = layout.psf.sequences;
    } else {
        c.kind = ConsoleKind::bdf;
        c.bdfLines = std::move(layout.bdf);
    }
    c.firstPageCp = codePageInOrder(c.font);
    c.codePage = defaultCodePage(c.font);
    return ReadOutcome::done;
}

Result buildConsolePages(const ConsoleFont& c, FontSet& set) {
    const std::size_t h = std::size_t(c.font.height), count = c.font.numGlyphs();
    std::vector<CodePageFonts> pages;
    for (int p = 0; p < pagesOf(c.font); p++) {
        BitmapFont page;
        page.height = c.font.height;
        page.glyphs.assign(pageGlyphs * h, 0);
        const std::size_t first = std::size_t(p) * pageGlyphs;
        const std::size_t n = std::min<std::size_t>(pageGlyphs, count - first);
        std::copy_n(c.font.glyphs.begin() + long(first * h), n * h, page.glyphs.begin());
        pages.push_back({pageNumber(c, p), {std::move(page)}});
    }
    return buildCodePages(pages, set);
}

BitmapFont editedConsoleFont(const ConsoleFont& c, const FontSet& set) {
    BitmapFont out = c.font;
    const std::size_t h = std::size_t(c.font.height), count = c.font.numGlyphs();
    for (int p = 0; p < pagesOf(c.font) && set.fih && p < set.fih->numCodepages; p++) {
        const uint8_t* bitmap = bitmapOf(set, p, c.font.height);
        if (!bitmap) continue;
        const std::size_t first = std::size_t(p) * pageGlyphs;
        const std::size_t n = std::min<std::size_t>(pageGlyphs, count - first);
        std::copy_n(bitmap, n * h, out.glyphs.begin() + long(first * h));
    }
    return out;
}

Bytes consoleFontBytes(const ConsoleFont& c, const BitmapFont& glyphs) {
    if (glyphs.glyphs.size() != c.font.glyphs.size()) return {};
    if (c.kind == ConsoleKind::bdf) return bdfWithGlyphs(c.original, c.bdfLines, c.font, glyphs);
    return psfWithGlyphs(c.original, {c.kind == ConsoleKind::psf1 ? 1 : 2, c.glyphsAt, c.sequences},
                         glyphs.glyphs);
}

const std::vector<char32_t>& glyphCharacters(const ConsoleFont& c, std::size_t g) {
    if (c.font.codes != GlyphCodes::unicode || g >= c.font.code.size()) return noCharacters;
    return c.font.code[g];
}

long glyphOfCharacter(const ConsoleFont& c, char32_t ch) {
    if (c.font.codes != GlyphCodes::unicode) return -1;
    for (std::size_t g = 0; g < c.font.code.size(); g++)
        if (std::find(c.font.code[g].begin(), c.font.code[g].end(), ch) != c.font.code[g].end())
            return long(g);
    return -1;
}
