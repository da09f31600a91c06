#include "formats/freetype_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdio>
#include <cstring>

namespace {

uint32_t big32(ByteView d, std::size_t at) {
    return uint32_t(d[at]) << 24 | uint32_t(d[at + 1]) << 16 | uint32_t(d[at + 2]) << 8 | d[at + 3];
}
uint16_t big16(ByteView d, std::size_t at) { return uint16_t(d[at] << 8 | d[at + 1]); }

constexpr uint32_t tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

// The kind of the sfnt font whose table directory starts at `at`.
FreeTypeKind sfntKind(ByteView d, std::size_t at) {
    if (at > d.size() || d.size() - at < 12) return FreeTypeKind::none;
    const uint32_t version = big32(d, at);
    if (version != 0x00010000 && version != tag("true") && version != tag("OTTO"))
        return FreeTypeKind::none;
    const std::size_t tables = big16(d, at + 4);
    // A file cut in its table directory is a damaged font, for FreeType to refuse (the smallest
    // raw font is longer than the longest directory this takes).
    if ((d.size() - at - 12) / 16 < tables)
        return tables > 0 && tables <= 64 ? FreeTypeKind::outlines : FreeTypeKind::none;
    bool outlines = false, bitmaps = false;
    // An empty table is none, as FreeType takes it: bitmap fonts made by some editors keep an
    // empty glyf beside their strikes.
    for (std::size_t k = 0; k < tables; k++) {
        const std::size_t entry = at + 12 + 16 * k;
        const uint32_t t = big32(d, entry);
        if (big32(d, entry + 12) == 0) continue;
        outlines |= t == tag("glyf") || t == tag("CFF ") || t == tag("CFF2");
        bitmaps |= t == tag("EBLC") || t == tag("bloc");
    }
    if (outlines) return FreeTypeKind::outlines;
    return bitmaps ? FreeTypeKind::strikes : FreeTypeKind::none;
}

// Which FreeType driver reads the font: no other sees its bytes.
const char* driverOf(ByteView d, FreeTypeKind kind) {
    if (kind == FreeTypeKind::pcf) return "pcf";
    std::size_t at = 0;
    if (d.size() >= 16 && big32(d, 0) == tag("ttcf")) at = big32(d, 12);
    if (at <= d.size() && d.size() - at >= 12 && big32(d, at) == tag("OTTO")) return "cff";
    return "truetype";
}

struct ErrorName {
    int code;
    const char* name;
    const char* text;
};

// FreeType's own list of its errors, spelled out by its names (FT_Err_Invalid_Table).
#define VORLA_NAME_OF(e) #e
#undef FTERRORS_H_
#define FT_ERROR_START_LIST constexpr ErrorName errorNames[] = {
#define FT_ERRORDEF(e, v, s) {v, VORLA_NAME_OF(e), s},
#define FT_ERROR_END_LIST                                                                          \
    }                                                                                              \
    ;
#include FT_ERRORS_H

} // namespace

FreeTypeKind freeTypeKindOf(ByteView d) {
    if (d.size() >= 4 && std::memcmp(d.data(), "\1fcp", 4) == 0) return FreeTypeKind::pcf;
    if (d.size() >= 16 && big32(d, 0) == tag("ttcf")) {
        if (big32(d, 8) == 0) return FreeTypeKind::none; // a collection of no font
        return sfntKind(d, big32(d, 12));
    }
    return sfntKind(d, 0);
}

FreeTypeFace::~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

bool FreeTypeFace::open(ByteView data, FreeTypeKind kind, long index, FontError& error) {
    if (!library) {
        if (const FT_Error e = FT_Init_FreeType(&library)) {
            library = nullptr;
            error = freeTypeError(e, "starting FreeType");
            return false;
        }
    }
    FT_Open_Args args{};
    args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
    args.memory_base = data.data();
    args.memory_size = FT_Long(data.size());
    args.driver = FT_Get_Module(library, driverOf(data, kind));
    if (!args.driver) {
        error = {"FreeType", std::string("has no driver for ") + driverOf(data, kind) + " fonts",
                 ""};
        return false;
    }
    if (const FT_Error e = FT_Open_Face(library, &args, index, &face)) {
        face = nullptr;
        error = freeTypeError(e, "opening the font");
        return false;
    }
    return true;
}

FontError freeTypeError(int error, const std::string& doing, const std::string& where) {
    for (const ErrorName& e : errorNames)
        if (e.code == error) return {where, doing + ": " + e.text, e.name};
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", unsigned(error));
    return {where, doing + ": error " + code, ""};
}
