#include "fileio/freetype_fonts.h"

#include "convert/fit.h"
#include "convert/freetype_inputs.h"
#include "files/font_file_at.h"
#include "files/replace.h"
#include "formats/bitmap_strikes.h"
#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/font_kinds.h"
#include "formats/freetype_face.h"
#include "formats/gzip.h"
#include "formats/held_fonts.h"

#include <cstring>

#include <unistd.h>

namespace {

// Enough of a file to know these kinds by: an sfnt's table directory, a gzip stream's first
// unpacked bytes.
constexpr std::size_t peekBytes = 4096;

FreeTypeFont kindOf(const Bytes& bytes) {
    switch (freeTypeKindOf(bytes)) {
    case FreeTypeKind::outlines:
        return FreeTypeFont::scalable;
    case FreeTypeKind::strikes:
    case FreeTypeKind::pcf:
        return FreeTypeFont::strikes;
    case FreeTypeKind::none:
        break;
    }
    return FreeTypeFont::none;
}

Result unusable(const std::string& why, const std::string& detail = "") {
    return {118, "Unusable font, " + why + "\n", detail};
}

// The glyph of H, by its character or its byte value; past the end when there is none.
std::size_t glyphOfH(const BitmapFont& font) {
    for (std::size_t g = 0; g < font.code.size(); g++)
        for (char32_t ch : font.code[g])
            if (ch == U'H') return g;
    return font.numGlyphs();
}

FontFileRead scalable(const Bytes& bytes, const DrawnFontChoice& choice) {
    const int height = choice.height ? choice.height : 16;
    const uint16_t cp = choice.codepage ? choice.codepage : 437;
    InputFonts in;
    std::string why;
    if (!usableHeight(height)) return {unusable("height " + std::to_string(height))};
    if (!scalableInputFonts(bytes, {height}, 0, {cp}, true, in, why)) return {unusable(why)};
    FontFileRead read;
    read.result = buildCodePages({{cp, {placeFont(in.fonts[0], cp).font}}}, *read.set);
    read.kind = FontKind::scalableFont;
    return read;
}

FontFileRead strikes(const Bytes& bytes, bool gzipped, const DrawnFontChoice& choice) {
    InputFonts in;
    std::string why;
    bool found = false;
    for (int height :
         choice.height ? std::vector<int>{choice.height} : std::vector<int>{16, 14, 8}) {
        in = InputFonts{};
        why.clear();
        if (strikeInputFonts(bytes, {height}, true, in, why)) {
            found = true;
            break;
        }
    }
    if (!found) return {unusable(why)};
    ConsoleFont c;
    c.kind = ConsoleKind::strikes;
    c.gzipped = gzipped;
    c.font = std::move(in.fonts[0]);
    if (!usableHeight(c.font.height)) c.font = fitFont(c.font, glyphOfH(c.font));
    c.firstPageCp = codePageInOrder(c.font);
    c.codePage = defaultCodePage(c.font);
    FontFileRead read;
    read.result = buildConsolePages(c, *read.set);
    read.kind = FontKind::bitmapStrikes;
    if (read.result.code == 0) read.consoleFont = std::move(c);
    return read;
}

// Which of them the bytes are: a PCF gzip-compressed as X11's are by what its first bytes
// unpack to.
FreeTypeFont freeTypeFontOf(const Bytes& start) {
    if (isGzip(start)) {
        GzipReader z(start);
        Bytes plain;
        while (plain.size() < 4 && z.read(plain, 4 - plain.size())) {
        }
        return plain.size() >= 4 && std::memcmp(plain.data(), "\1fcp", 4) == 0
                   ? FreeTypeFont::strikes
                   : FreeTypeFont::none;
    }
    return kindOf(start);
}

std::optional<FontFileRead> readFreeTypeFont(const Bytes& file, const DrawnFontChoice& choice) {
    const FreeTypeFont kind = freeTypeFontOf(file);
    if (kind == FreeTypeFont::none) return {};
    const bool gzipped = isGzip(file);
    Bytes plain;
    if (gzipped) {
        FontError error;
        if (!gunzip(file, maxFontBytes, plain, error))
            return FontFileRead{unusable(error.what, error.detail)};
    }
    const Bytes& bytes = gzipped ? plain : file;
    try {
        return kind == FreeTypeFont::scalable ? scalable(bytes, choice)
                                              : strikes(bytes, gzipped, choice);
    } catch (const std::bad_alloc&) {
        return FontFileRead{{116, "Not enough memory for the font\n"}};
    }
}

} // namespace

FreeTypeFont freeTypeFontAt(const char* path) {
    std::string why;
    const int fd = openRegularFile(path, why);
    if (fd < 0) return FreeTypeFont::none;
    Bytes start;
    readAndClose(fd, peekBytes, start, why);
    return freeTypeFontOf(start);
}

FontFileRead readFontOrDrawnAt(const char* path, LinuxFonts how, const DrawnFontChoice& choice,
                               bool& drawn) {
    drawn = false;
    return readFontFileAt(path, how, [&](const Bytes& bytes) {
        std::optional<FontFileRead> read = readFreeTypeFont(bytes, choice);
        drawn = read.has_value();
        return read;
    });
}
