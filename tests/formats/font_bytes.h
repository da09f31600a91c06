// PSF and BDF files as bytes, built by the tests themselves, and the C library's own answer
// for a code page's characters, so that a mistake in the program's readers, writers or tables
// cannot hide itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace fonttest {

using Bytes = std::vector<uint8_t>;
using Chars = std::vector<char32_t>;

// A row byte that tells glyph g apart from every other (the first two rows hold its number).
inline uint8_t glyphRow(int g, int row) {
    if (row == 0) return uint8_t(g);
    if (row == 1) return uint8_t(0xA0 | (g >> 8));
    return uint8_t(g * 13 + row * 29);
}
inline Bytes glyphsOf(int count, int height) {
    Bytes b;
    for (int g = 0; g < count; g++)
        for (int r = 0; r < height; r++)
            b.push_back(glyphRow(g, r));
    return b;
}

inline void add16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void add32(Bytes& b, uint32_t v) {
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}
inline uint32_t read32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

inline std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

struct Psf2 {
    uint32_t version = 0, headerSize = 32, count = 256, height = 16, width = 8;
    int charSize = -1;        // -1: height x bytes per row
    Bytes glyphs;             // empty: glyphsOf(count, height)
    std::vector<Chars> table; // empty: no table
};
inline Bytes psf2(const Psf2& s) {
    Bytes b = {0x72, 0xB5, 0x4A, 0x86};
    const uint32_t rowBytes = (s.width + 7) / 8;
    add32(b, s.version);
    add32(b, s.headerSize);
    add32(b, s.table.empty() ? 0 : 1);
    add32(b, s.count);
    add32(b, s.charSize < 0 ? s.height * rowBytes : uint32_t(s.charSize));
    add32(b, s.height);
    add32(b, s.width);
    b.resize(s.headerSize);
    const Bytes glyphs =
        s.glyphs.empty() ? glyphsOf(int(s.count), int(s.height * rowBytes)) : s.glyphs;
    b.insert(b.end(), glyphs.begin(), glyphs.end());
    for (const Chars& chars : s.table) {
        for (char32_t c : chars)
            for (char ch : utf8(c))
                b.push_back(uint8_t(ch));
        b.push_back(0xFF);
    }
    return b;
}

// A PSF version 1 file: 256 or 512 glyphs, a table of 16-bit characters when one is given.
inline Bytes psf1(int height, int count, const std::vector<Chars>& table = {}) {
    Bytes b = {0x36, 0x04, uint8_t((count == 512 ? 1 : 0) | (table.empty() ? 0 : 2)),
               uint8_t(height)};
    const Bytes glyphs = glyphsOf(count, height);
    b.insert(b.end(), glyphs.begin(), glyphs.end());
    for (const Chars& chars : table) {
        for (char32_t c : chars)
            add16(b, c);
        add16(b, 0xFFFF);
    }
    return b;
}

// A BDF text: each glyph one character cell of 8 x height at the given encoding.
struct BdfGlyph {
    long encoding;
    std::vector<std::string> rows; // hexadecimal
};
inline std::string bdf(int height, const std::vector<BdfGlyph>& glyphs,
                       const std::string& registry = "ISO10646", bool endFont = true,
                       int width = 8) {
    std::string s = "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--" + std::to_string(height) +
                    "-160-75-75-c-80-" + registry + "-1\nSIZE 16 75 75\nFONTBOUNDINGBOX " +
                    std::to_string(width) + " " + std::to_string(height) + " 0 -2\n";
    s += "STARTPROPERTIES 2\nCHARSET_REGISTRY \"" + registry +
         "\"\nCHARSET_ENCODING \"1\"\n"
         "ENDPROPERTIES\nCHARS " +
         std::to_string(glyphs.size()) + "\n";
    for (const BdfGlyph& g : glyphs) {
        s += "STARTCHAR g" + std::to_string(g.encoding) + "\nENCODING " +
             std::to_string(g.encoding) + "\nSWIDTH 480 0\nDWIDTH 8 0\nBBX 8 " +
             std::to_string(g.rows.size()) + " 0 -2\nBITMAP\n";
        for (const std::string& r : g.rows)
            s += r + "\n";
        s += "ENDCHAR\n";
    }
    if (endFont) s += "ENDFONT\n";
    return s;
}
inline std::vector<std::string> hexRows(int g, int height) {
    std::vector<std::string> rows;
    for (int r = 0; r < height; r++) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", glyphRow(g, r));
        rows.push_back(buf);
    }
    return rows;
}

inline Bytes gzip(const Bytes& data) {
    Bytes out(compressBound(uLong(data.size())) + 64);
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The glyph cell a PSF file (perhaps gzip-compressed) gives in its own header, read here with
// zlib, not by the program's reader; 0 x 0 when it is none.
struct PsfCell {
    int height = 0, width = 0;
};
inline PsfCell psfCell(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return {};
    unsigned char h[32] = {};
    const int n = gzread(f, h, sizeof h);
    gzclose(f);
    if (n >= 4 && h[0] == 0x36 && h[1] == 0x04) return {h[3], 8};
    if (n >= 32 && h[0] == 0x72 && h[1] == 0xB5 && h[2] == 0x4A && h[3] == 0x86)
        return {int(read32(Bytes(h, h + 32), 24)), int(read32(Bytes(h, h + 32), 28))};
    return {};
}

// Whether a PSF file (perhaps gzip-compressed) has a glyph for the character by its own Unicode
// table, read here with zlib; a font without a table has every character at its own place.
inline bool psfHasChar(const std::string& path, char32_t ch) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    Bytes b;
    unsigned char buf[65536];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;)
        b.insert(b.end(), buf, buf + n);
    gzclose(f);
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        if (!(b[2] & 0x06)) return true;
        std::size_t at = 4 + std::size_t(b[2] & 0x01 ? 512 : 256) * b[3];
        for (; at + 1 < b.size(); at += 2)
            if (char32_t(b[at] | b[at + 1] << 8) == ch) return true;
        return false;
    }
    if (b.size() < 32 || read32(b, 0) != 0x864AB572) return false;
    if (!(read32(b, 12) & 1)) return true;
    std::size_t at = read32(b, 8) + std::size_t(read32(b, 16)) * read32(b, 20);
    // UTF-8 with 0xFE before a sequence and 0xFF after each glyph's entries.
    while (at < b.size()) {
        const unsigned char lead = b[at];
        if (lead >= 0xFE) {
            at++;
            continue;
        }
        const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more && at + std::size_t(k) < b.size(); k++)
            c = c << 6 | (b[at + std::size_t(k)] & 0x3F);
        if (c == ch) return true;
        at += std::size_t(more) + 1;
    }
    return false;
}

// The C library's character of a byte of a code page; 0xFFFFFFFF when undefined or unknown.
inline char32_t iconvChar(uint16_t codepage, uint8_t byte) {
    const std::string name = codepage == 878 ? "KOI8-R" : "IBM" + std::to_string(codepage);
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-32LE", ("CP" + std::to_string(codepage)).c_str());
    if (cd == iconv_t(-1)) return 0xFFFFFFFF;
    char in = char(byte);
    unsigned char out[8];
    char* ip = &in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = sizeof out;
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == sizeof out - 4;
    iconv_close(cd);
    return ok ? char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24) : 0xFFFFFFFF;
}

} // namespace fonttest
