// Font files as bytes, built and read by the tests without the program's own records, so that
// a mistake in those records cannot hide itself.
#pragma once

#include "font_file_reader.h"
#include "model/document.h"
#include "test_support.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline const char trailerText[] = "\r\nThis file was created with the VORLA editor version 1.3a";
inline constexpr std::size_t trailerSize = sizeof trailerText - 1;

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t get16(const Bytes& b, std::size_t at) {
    return at + 2 <= b.size() ? uint32_t(b[at] | b[at + 1] << 8) : 0;
}
inline uint32_t get32(const Bytes& b, std::size_t at) {
    return at + 4 <= b.size() ? get16(b, at) | get16(b, at + 2) << 16 : 0;
}
inline void put16(Bytes& b, std::size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// ---- Synthetic files: every field can be set to a wrong value.
struct FontSpec {
    uint8_t height = 8;
    uint8_t width = 8;
    uint16_t numChars = 256;
};
struct CpSpec {
    uint16_t codepage = 437;
    std::vector<FontSpec> fonts = {FontSpec{}};
    uint16_t cpehSize = 28;
    uint16_t deviceType = 1;
    uint16_t version = 1;
    int numFonts = -1; // -1: the number of fonts listed
};
struct FileSpec {
    std::vector<CpSpec> cps = {CpSpec{}};
    uint8_t id0 = 0xFF;
    std::string id = "FONT   ";
    uint8_t reserved0 = 0;
    uint16_t pnum = 1;
    uint8_t ptyp = 1;
    int numCodepages = -1; // -1: the number of code pages listed
    // Records spread out with gaps, the later CPEHs at the end of the file in reverse order.
    bool spread = false;
};

// Compact (or spread) FONT file; every bitmap filled with patternByte.
inline Bytes buildFile(const FileSpec& layout) {
    Bytes b(23, 0);
    b[0] = layout.id0;
    std::memcpy(&b[1], layout.id.data(), 7);
    b[8] = layout.reserved0;
    put16(b, 16, layout.pnum);
    b[18] = layout.ptyp;
    const std::size_t fih = layout.spread ? 100 : 23;
    put32(b, 19, uint32_t(fih));
    const std::size_t n = layout.cps.size();
    put16(b, fih, layout.numCodepages < 0 ? uint32_t(n) : uint32_t(layout.numCodepages));

    std::vector<std::size_t> cpehAt(n), cpihAt(n);
    std::size_t cursor = fih + 2;
    auto fonts = [&](std::size_t i) {
        const CpSpec& c = layout.cps[i];
        std::size_t at = cpihAt[i];
        put16(b, at, c.version);
        put16(b, at + 2, c.numFonts < 0 ? uint32_t(c.fonts.size()) : uint32_t(c.numFonts));
        put16(b, at + 4, 0); // fontsSize: not used when reading
        at += 6;
        for (const FontSpec& f : c.fonts) {
            put16(b, at, uint32_t(f.height | f.width << 8));
            put16(b, at + 2, 0);
            put16(b, at + 4, f.numChars);
            at += 6;
            const std::size_t size = 256u * f.height;
            b.resize(std::max(b.size(), at + size));
            for (std::size_t k = 0; k < size; k++)
                b[at + k] = patternByte(int(i), f.height, int(k));
            at += size;
        }
        return at;
    };
    if (!layout.spread) {
        for (std::size_t i = 0; i < n; i++) {
            cpehAt[i] = cursor;
            cpihAt[i] = cursor + 28;
            b.resize(cpihAt[i]);
            cursor = fonts(i);
        }
    } else {
        cpehAt[0] = cursor;
        cursor += 28;
        for (std::size_t i = 0; i < n; i++) {
            cpihAt[i] = cursor + 50;
            b.resize(cpihAt[i]);
            cursor = fonts(i);
        }
        for (std::size_t i = n; i-- > 1;) {
            cpehAt[i] = cursor + 40;
            cursor = cpehAt[i] + 28;
        }
    }
    for (std::size_t i = 0; i < n; i++) {
        const CpSpec& c = layout.cps[i];
        const std::size_t at = cpehAt[i];
        put16(b, at, c.cpehSize);
        put32(b, at + 2, i + 1 < n ? uint32_t(cpehAt[i + 1]) : 0);
        put16(b, at + 6, c.deviceType);
        std::memcpy(&b[at + 8], "EGA     ", 8);
        put16(b, at + 16, c.codepage);
        put32(b, at + 24, uint32_t(cpihAt[i]));
    }
    return b;
}

// ---- The tests' own reader, its code pages in the shape these tests compare.
struct ReadFont {
    int height;
    Bytes bitmap;
};
struct ReadCodepage {
    uint32_t codepage;
    std::size_t cpehAt;
    std::vector<ReadFont> fonts; // slot order
};
inline std::vector<ReadCodepage> readChain(const Bytes& b) {
    std::vector<ReadCodepage> cps;
    for (const FilePage& page : readFontFileChain(b).pages) {
        ReadCodepage cp{page.number, page.cpehAt, {}};
        for (const FileFont& font : page.fonts)
            cp.fonts.push_back({font.height, font.bitmap});
        cps.push_back(cp);
    }
    return cps;
}

// The same glyphs as held in the font set, code page by code page and slot by slot.
inline bool sameAsFontSet(const std::vector<ReadCodepage>& cps, std::string* why) {
    if (!fontSet.fih || fontSet.fih->numCodepages != cps.size()) {
        *why = "number of code pages";
        return false;
    }
    for (std::size_t i = 0; i < cps.size(); i++) {
        if (fontSet.cpeh[i]->codepage != cps[i].codepage ||
            fontSet.cpih[i]->numFonts != cps[i].fonts.size()) {
            *why = "code page " + std::to_string(i);
            return false;
        }
        for (std::size_t j = 0; j < cps[i].fonts.size(); j++) {
            const ReadFont& f = cps[i].fonts[j];
            const uint8_t* held = bitmapOf(int(i), f.height);
            if (fontSet.sfh[i][j]->height != f.height || !held ||
                std::memcmp(held, f.bitmap.data(), f.bitmap.size()) != 0) {
                *why = "font " + std::to_string(i) + "/" + std::to_string(j);
                return false;
            }
        }
    }
    return true;
}

// A saved file: compact offsets throughout, nothing between the records, the trailer last.
inline bool isCompactWithTrailer(const Bytes& b, std::string* why) {
    try {
        const FontFile file = readFontFileChain(b);
        if (file.nt)
            *why = "header id";
        else if (!file.compact)
            *why = "offsets or sizes";
        else if (file.trailer != std::string(trailerText, trailerSize))
            *why = "trailer or length";
        else
            return true;
    } catch (const std::exception& e) {
        *why = e.what();
    }
    return false;
}
