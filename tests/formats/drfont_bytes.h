// DR-DOS code-page files as bytes, built by the tests from the public description of the kind:
// the 23-byte header with 0x7F "DRFONT ", then a byte N, N heights and N offsets of the shared
// glyph bitmaps; the font info; for each code page its 28-byte entry, an info header of version
// 2, a 6-byte header per font and a character index table of 256 16-bit glyph numbers; glyph g
// of height h lies at the height's offset plus g x h.
#pragma once

#include "font_bytes.h"

#include <array>
#include <map>

namespace fonttest {

struct DrPage {
    uint16_t codepage;
    std::vector<int> heights;          // its fonts, in slot order; each one of the file's
    std::array<uint16_t, 256> index{}; // the glyph each byte shows
};

struct Drfont {
    std::vector<int> heights = {6, 8, 14, 16};
    std::vector<DrPage> pages;
    int glyphs = 300; // glyphs in each height's shared bitmaps
};

// Glyph g of height h in the shared bitmaps, told apart from every other.
inline Bytes drGlyph(int g, int h) {
    Bytes rows;
    for (int r = 0; r < h; r++)
        rows.push_back(glyphRow(g + 7 * h, r));
    return rows;
}

// The bytes, and where each record stands, so that a test can damage one.
struct DrLayout {
    Bytes bytes;
    std::size_t fih = 0;
    std::vector<std::size_t> entry, info, index; // per code page
    std::vector<std::size_t> bitmaps;            // per height
};

inline DrLayout drfontBytes(const Drfont& d) {
    DrLayout l;
    Bytes& b = l.bytes;
    const std::size_t n = d.heights.size();
    b = {0x7F, 'D', 'R', 'F', 'O', 'N', 'T', ' ', 0, 0, 0, 0, 0, 0, 0, 0};
    add16(b, 1);    // pointers
    b.push_back(1); // pointer type
    l.fih = 23 + 1 + 5 * n;
    add32(b, uint32_t(l.fih));
    b.push_back(uint8_t(n));
    for (int h : d.heights)
        b.push_back(uint8_t(h));
    const std::size_t offsetsAt = b.size();
    b.resize(l.fih);
    add16(b, uint16_t(d.pages.size()));
    for (std::size_t i = 0; i < d.pages.size(); i++) {
        const DrPage& p = d.pages[i];
        l.entry.push_back(b.size());
        const std::size_t size = 28 + 6 + 6 * p.heights.size() + 512;
        add16(b, 28);
        add32(b, i + 1 < d.pages.size() ? uint32_t(b.size() - 2 + size) : 0);
        add16(b, 1); // screen
        for (char c : std::string("EGA     "))
            b.push_back(uint8_t(c));
        add16(b, p.codepage);
        b.resize(b.size() + 6);
        add32(b, uint32_t(b.size() + 4));
        l.info.push_back(b.size());
        add16(b, 2); // version: DRFONT
        add16(b, uint16_t(p.heights.size()));
        add16(b, uint16_t(6 * p.heights.size() + 512));
        for (int h : p.heights) {
            b.push_back(uint8_t(h));
            b.push_back(8);
            b.push_back(0);
            b.push_back(0);
            add16(b, 256);
        }
        l.index.push_back(b.size());
        for (uint16_t g : p.index)
            add16(b, g);
    }
    for (std::size_t k = 0; k < n; k++) {
        l.bitmaps.push_back(b.size());
        const uint32_t at = uint32_t(b.size());
        b[offsetsAt + 4 * k] = uint8_t(at);
        b[offsetsAt + 4 * k + 1] = uint8_t(at >> 8);
        b[offsetsAt + 4 * k + 2] = uint8_t(at >> 16);
        b[offsetsAt + 4 * k + 3] = uint8_t(at >> 24);
        for (int g = 0; g < d.glyphs; g++) {
            const Bytes rows = drGlyph(g, d.heights[k]);
            b.insert(b.end(), rows.begin(), rows.end());
        }
    }
    return l;
}

// The glyphs a code page's font of height h must have: byte by byte the indexed glyph.
inline Bytes drExpected(const DrPage& p, int h) {
    Bytes out;
    for (uint16_t g : p.index) {
        const Bytes rows = drGlyph(g, h);
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

} // namespace fonttest
