// Debian's fonts that the FreeType tests read (scripts/deps.sh installs their packages for the
// tests), and the damage done to them.
#pragma once

#include "formats/bitmap_font.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <zlib.h>

namespace freetypetest {

inline const std::string truetype = "/usr/share/fonts/truetype/";
inline const std::string dejavu = truetype + "dejavu/DejaVuSansMono.ttf";
inline const std::string liberation = truetype + "liberation/LiberationMono-Regular.ttf";
inline const std::string noto = truetype + "noto/NotoSansMono-Regular.ttf";
inline const std::string misc8x13 = "/usr/share/fonts/X11/misc/8x13.pcf.gz";
inline const std::string terminusOtb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
inline const char* const packages = "run scripts/deps.sh test (it installs the fonts' packages)";

// A file's bytes, unpacked where it is gzip (zlib passes plain files through); empty when it
// cannot be read.
inline Bytes fileBytes(const std::string& path) {
    Bytes out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return out;
    unsigned char buf[65536];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;)
        out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

// A font's bytes with a change made to one of its tables.
inline Bytes withTable(const std::string& path, const char* tag,
                       const std::function<void(Bytes&, std::size_t)>& change) {
    Bytes d = fileBytes(path);
    if (d.size() < 12) return d;
    const std::size_t tables = std::size_t(d[4] << 8 | d[5]);
    for (std::size_t k = 0; k < tables && 12 + 16 * k + 16 <= d.size(); k++) {
        const uint8_t* e = d.data() + 12 + 16 * k;
        if (std::memcmp(e, tag, 4) == 0)
            change(d, std::size_t(e[8]) << 24 | std::size_t(e[9]) << 16 | std::size_t(e[10]) << 8 |
                          e[11]);
    }
    return d;
}

// A PCF's bytes with a change to the entry of one of its tables (by type) in its directory.
inline Bytes withPcfEntry(uint32_t type, const std::function<void(Bytes&, std::size_t)>& change) {
    Bytes d = fileBytes(misc8x13);
    const auto get32 = [&](std::size_t at) {
        return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
               uint32_t(d[at + 3]) << 24;
    };
    for (std::size_t k = 0; d.size() >= 8 && k < get32(4) && 8 + 16 * k + 16 <= d.size(); k++)
        if (get32(8 + 16 * k) == type) change(d, 8 + 16 * k);
    return d;
}
inline void put32(Bytes& d, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++)
        d[at + std::size_t(k)] = uint8_t(v >> (8 * k));
}
constexpr uint32_t pcfMetrics = 4, pcfBitmaps = 8;

struct DamagedCase {
    std::string name;
    std::function<Bytes()> bytes;
    bool strikes;       // a PCF, else a TrueType font
    std::string reason; // FreeType's name for it; "" for a file read as the font it is
};
inline void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

inline const DamagedCase damagedCases[] = {
    {"TrueTypeCutInHalf",
     [] {
         Bytes d = fileBytes(dejavu);
         d.resize(d.size() / 2);
         return d;
     },
     false, "FT_Err_Table_Missing"},
    {"TrueTypeCutInItsDirectory",
     [] {
         Bytes d = fileBytes(dejavu);
         d.resize(100);
         return d;
     },
     false, "FT_Err_Unknown_File_Format"},
    // The glyph count is not what FreeType goes by (the glyph index table is), nor what the
    // reader allocates by: the font reads as it is.
    {"TrueTypeClaiming65535Glyphs",
     [] {
         return withTable(dejavu, "maxp",
                          [](Bytes& d, std::size_t at) { d[at + 4] = 0xFF, d[at + 5] = 0xFF; });
     },
     false, ""},
    {"PcfWithATableBeyondItsEnd",
     [] {
         return withPcfEntry(pcfMetrics, [](Bytes& d, std::size_t at) {
             put32(d, at + 12, uint32_t(d.size() + 100000));
         });
     },
     true, "FT_Err_Unknown_File_Format"},
    {"PcfWithItsBitmapsForItsMetrics",
     [] {
         Bytes bitmaps;
         withPcfEntry(pcfBitmaps, [&](Bytes& d, std::size_t at) {
             bitmaps.assign(d.begin() + long(at) + 4, d.begin() + long(at) + 16);
         });
         return withPcfEntry(pcfMetrics, [&](Bytes& d, std::size_t at) {
             std::copy(bitmaps.begin(), bitmaps.end(), d.begin() + long(at) + 4);
         });
     },
     true, "FT_Err_Unknown_File_Format"},
    {"PcfWith65535Metrics",
     [] {
         return withPcfEntry(pcfMetrics, [](Bytes& d, std::size_t at) {
             const std::size_t table = std::size_t(d[at + 12]) | std::size_t(d[at + 13]) << 8 |
                                       std::size_t(d[at + 14]) << 16;
             // The compressed metrics' count, big-endian as the table's format says.
             d[table + 4] = 0xFF, d[table + 5] = 0xFF;
         });
     },
     true, "FT_Err_Unknown_File_Format"},
    {"PcfWithNoTables",
     [] {
         Bytes d = fileBytes(misc8x13);
         put32(d, 4, 0);
         return d;
     },
     true, "FT_Err_Unknown_File_Format"},
};

} // namespace freetypetest
