#include "formats/kind_table.h"

#include "formats/bdf.h"
#include "formats/bitmap_strikes.h"
#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "formats/drfont.h"
#include "formats/gzip.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/raw_font.h"
#include "formats/scalable_font.h"
#include "formats/unifont_hex.h"
#include "formats/yaff.h"
#include "model/font_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr int hexHeight = 16; // Unifont's glyphs are 8 x 16

bool isFontFile(const Bytes& data) {
    // "FONT" begins both plain kinds; the loader tells them apart and checks the rest.
    return data.size() >= 8 && data[0] == fontId0 && std::memcmp(data.data() + 1, fontId, 4) == 0;
}
bool isCompressed(const Bytes& data) {
    return data.size() >= 2 && data[0] == compressedId0 && data[1] == compressedId1;
}
bool knownDrfont(const Bytes& data) { return isDrfont(data); }
bool knownPsf(const Bytes& data) { return isPsf(data); }
bool knownBdf(const Bytes& data) { return isBdf(data); }
bool knownHex(const Bytes& data) { return isUnifontHex(data); }
bool knownYaff(const Bytes& data) { return isYaff(data); }
bool knownRaw(const Bytes& data) { return isRawFont(data); }
bool knownScalable(const Bytes& data) { return isScalableFont(data); }
bool knownStrikes(const Bytes& data) { return isBitmapStrikes(data); }

bool readPsfFont(const Bytes& data, BitmapFont& font, FontError& error) {
    return readPsf(data, font, error);
}
bool readBdfFont(const Bytes& data, BitmapFont& font, FontError& error) {
    return readBdf(data, false, font, error);
}
bool readPngFont(const Bytes& data, BitmapFont& font, FontError& error) {
    return readPngSheet(data, font, error);
}
bool readRawFontOf(const Bytes& data, BitmapFont& font, FontError& error) {
    return readRawFont(data, font, error);
}
bool readHexFont(const Bytes& data, BitmapFont& font, FontError& error) {
    std::size_t wide = 0;
    return readUnifontHex(data, font, wide, error);
}

std::string noTable(uint16_t cp) {
    return "there is no character table for code page " + std::to_string(cp);
}

Bytes writePsf(const OneFont& f, std::vector<std::string>& notes, bool version1) {
    if (!codePageKnown(f.codepage))
        notes.push_back(noTable(f.codepage) +
                        ": the PSF file's Unicode table has its ASCII characters alone");
    const BitmapFont font = withCodePageTable(f.font, f.codepage);
    return version1 ? writePsf1(font) : writePsf2(font);
}
Bytes writePsf2Font(const OneFont& f, std::vector<std::string>& notes) {
    return writePsf(f, notes, false);
}
Bytes writePsf1Font(const OneFont& f, std::vector<std::string>& notes) {
    return writePsf(f, notes, true);
}
Bytes writeBdfFont(const OneFont& f, std::vector<std::string>& notes) {
    const bool table = codePageKnown(f.codepage);
    if (!table && !f.byteValues)
        notes.push_back(noTable(f.codepage) + ": the BDF glyphs are encoded by byte value");
    return writeBdf(table && !f.byteValues ? withCodePageTable(f.font, f.codepage) : f.font,
                    f.codepage);
}
Bytes writePngFont(const OneFont& f, std::vector<std::string>&) {
    return writePngSheet(f.font, f.scale);
}
Bytes writeRawFontOf(const OneFont& f, std::vector<std::string>&) { return writeRawFont(f.font); }
Bytes writeHexFont(const OneFont& f, std::vector<std::string>& notes) {
    if (!codePageKnown(f.codepage))
        notes.push_back(noTable(f.codepage) + ": the hex file has its ASCII characters alone");
    // A line claims its glyph for the character: a blank the inputs left is none.
    BitmapFont shown = withCodePageTable(f.font, f.codepage);
    for (std::size_t b = 0; b < f.fill.size() && b < shown.code.size(); b++)
        if (f.fill[b] == ByteFill::missing) shown.code[b].clear();
    return writeUnifontHex(shown);
}

using K = FontKind;
using O = OutputFormat;
using U = UnicodeTable;
using B = KnownBy;

// clang-format off
const FontKindRow rows[] = {
    // content, known by, known, output, name, family, word, endings, also asks, read endings,
    // gzip too, code pages, heights, glyphs, Unicode, editor opens, saves, convert reads,
    // writes, reader, writer, help
    {K::fontFile, B::firstBytes, isFontFile, O::cpi, "FONT file", "FONT file", "cpi",
     {".cpi"}, {}, {}, false, 16, 3, 256, U::none, true, true, true, true,
     nullptr, nullptr, "FONT files (.cpi)"},
    {K::compressedFontFile, B::firstBytes, isCompressed, O::byName, "compressed FONT file",
     "compressed FONT file", nullptr, {}, {}, {".cpx"}, false, 16, 3, 256, U::none,
     true, false, true, false, nullptr, nullptr, nullptr},
    {K::drfont, B::firstBytes, knownDrfont, O::byName, "DRFONT file", "DRFONT file", nullptr,
     {}, {}, {".cpi"}, false, 0, 0, 256, U::none, true, false, true, false,
     nullptr, nullptr, "DRFONT files"},
    {K::psf, B::firstBytes, knownPsf, O::psf, "PSF 2", "PSF", "psf", {".psf"}, {".psfu"}, {},
     true, 1, 1, 0, U::whole, true, true, true, true,
     readPsfFont, writePsf2Font, "PSF (.psf, .psf.gz)"},
    {K::psf, B::firstBytes, nullptr, O::psf1, "PSF 1", "PSF", "psf1", {}, {".psf1"}, {},
     true, 1, 1, 512, U::whole, true, true, true, true,
     readPsfFont, writePsf1Font, nullptr},
    {K::bdf, B::firstBytes, knownBdf, O::bdf, "BDF", "BDF", "bdf", {".bdf"}, {}, {},
     true, 1, 1, 0, U::onePerGlyph, true, true, true, true,
     readBdfFont, writeBdfFont, "BDF (.bdf)"},
    {K::png, B::firstBytes, isPng, O::png, "PNG", "PNG", "png", {".png"}, {}, {},
     false, 1, 1, 256, U::none, false, true, true, true,
     readPngFont, writePngFont, "PNG (.png)"},
    {K::rawFont, B::size, knownRaw, O::raw, "raw font", "raw font", "raw",
     {".f08", ".f14", ".f16"}, {}, {".fnt"}, false, 1, 1, 256, U::none, true, true, true, true,
     readRawFontOf, writeRawFontOf, "raw fonts (.f08, .f14, .f16)"},
    {K::unifontHex, B::text, knownHex, O::hex, "Unifont hex", "Unifont hex", "hex", {".hex"}, {},
     {}, false, 1, 1, 0, U::whole, false, true, true, true,
     readHexFont, writeHexFont, "Unifont hex (.hex)"},
    // Every code page and height of a font set in one file, each a yaff font of its own.
    {K::yaff, B::text, knownYaff, O::yaff, "yaff", "yaff", "yaff", {".yaff"}, {}, {}, false,
     16, 3, 256, U::onePerGlyph, true, true, true, true, nullptr, nullptr, "yaff (.yaff)"},
    // Drawn at the heights asked, and strikes of the heights they have: their readers take
    // more than the bytes. The editor opens them, and writes them in other kinds only.
    {K::scalableFont, B::firstBytes, knownScalable, O::byName, "TrueType or OpenType font",
     "TrueType or OpenType font", nullptr, {}, {}, {".ttf", ".otf", ".ttc"}, false, 0, 0, 0,
     U::whole, true, false, true, false, nullptr, nullptr,
     "TrueType and OpenType fonts (.ttf, .otf, .ttc)"},
    {K::bitmapStrikes, B::firstBytes, knownStrikes, O::byName, "PCF or OpenType bitmap font",
     "PCF or OpenType bitmap font", nullptr, {}, {}, {".pcf", ".pcf.gz", ".otb"}, false, 1, 0, 0,
     U::whole, true, false, true, false, nullptr, nullptr,
     "X11's PCF and OpenType bitmap fonts (.pcf, .pcf.gz, .otb)"},
};
// clang-format on

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (std::size_t k = 0; k < n; k++) {
        char c = s[s.size() - n + k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != tail[k]) return false;
    }
    return true;
}

// The characters of a Unicode table that a BDF, one encoding a glyph, has no place for; as
// writeBdf chooses them.
std::size_t mappingsLeftOut(const ConsoleFont& c, const BitmapFont& glyphs) {
    if (glyphs.codes != GlyphCodes::unicode) return 0;
    std::set<char32_t> taken;
    std::size_t all = c.sequences, kept = 0;
    for (const auto& chars : glyphs.code) {
        all += chars.size();
        auto pick = std::find_if(chars.begin(), chars.end(),
                                 [](char32_t ch) { return ch >= 0x20 && ch != 0x7F; });
        if (pick == chars.end() && !chars.empty()) pick = chars.begin();
        if (pick != chars.end() && taken.insert(*pick).second) kept++;
    }
    return all - kept;
}

// PSF 1 holds 256 or 512 glyphs, and characters below its separators alone.
Bytes psf1Of(const BitmapFont& glyphs, std::vector<std::string>& lost) {
    constexpr std::size_t most = 512;
    constexpr char32_t firstOutOfReach = 0xFFFE;
    BitmapFont font = glyphs;
    const std::size_t n = font.numGlyphs(), kept = n <= pageGlyphs ? pageGlyphs : most;
    if (n > most) lost.push_back(counted(n - most, "glyph", "glyphs"));
    font.glyphs.resize(kept * font.glyphBytes(), 0);
    if (font.codes == GlyphCodes::unicode) {
        font.code.resize(kept);
        std::size_t far = 0;
        for (const auto& chars : font.code)
            far += std::size_t(std::count_if(chars.begin(), chars.end(),
                                             [&](char32_t ch) { return ch >= firstOutOfReach; }));
        if (far) lost.push_back(counted(far, "character past U+FFFD", "characters past U+FFFD"));
    }
    return writePsf1(font);
}

// "A, B and C".
std::string listed(const std::vector<std::string>& items, const char* last) {
    std::string s;
    for (std::size_t k = 0; k < items.size(); k++)
        s += (k == 0 ? "" : k + 1 == items.size() ? last : ", ") + items[k];
    return s;
}

} // namespace

std::span<const FontKindRow> fontKindRows() { return rows; }

const FontKindRow& rowOf(OutputFormat format) {
    for (const FontKindRow& row : rows)
        if (row.output == format) return row;
    return rows[0]; // byName has no row: the FONT kind is any other name's
}

const FontKindRow* rowOfName(const std::string& output, bool editorSaves) {
    std::string name = output;
    if (namesGzip(name)) name.resize(name.size() - 3);
    for (const FontKindRow& row : rows) {
        if (row.output == OutputFormat::byName || (editorSaves && !row.editorSaves)) continue;
        for (const char* ending : row.endings)
            if (ending && endsWith(name, ending)) return &row;
        for (const char* ending : row.alsoAsks)
            if (ending && endsWith(name, ending)) return &row;
    }
    return nullptr;
}

const FontKindRow* rowOfEnding(const std::string& name) {
    if (const FontKindRow* asked = rowOfName(name)) return asked;
    const std::string unpacked = namesGzip(name) ? name.substr(0, name.size() - 3) : name;
    for (const FontKindRow& row : rows)
        for (const char* ending : row.readEndings)
            if (ending && (endsWith(name, ending) || (row.gzipToo && endsWith(unpacked, ending))))
                return &row;
    return nullptr;
}

std::size_t endingLength(const FontKindRow& row, const std::string& name) {
    std::size_t longest = 0;
    for (const auto& list : {row.endings,
                             {row.alsoAsks[0], row.alsoAsks[1]},
                             {row.readEndings[0], row.readEndings[1], row.readEndings[2]}})
        for (const char* e : list) {
            if (!e) continue;
            const std::string ending = e;
            for (const std::string& tail : {ending, ending + ".gz"})
                if (endsWith(name, tail.c_str())) longest = std::max(longest, tail.size());
        }
    return longest;
}

const FontKindRow* rowOfWord(const std::string& word) {
    for (const FontKindRow& row : rows)
        if (row.word && word == row.word) return &row;
    return nullptr;
}

OutputFormat formatOfName(const std::string& output) {
    const FontKindRow* row = rowOfName(output);
    return row ? row->output : OutputFormat::byName;
}

bool namesGzip(const std::string& name) { return endsWith(name, ".gz"); }

int heightOfOutput(const std::string& output, OutputFormat format) {
    if (format == OutputFormat::hex) return hexHeight;
    if (format != OutputFormat::raw) return 0;
    std::string name = output;
    if (namesGzip(name)) name.resize(name.size() - 3);
    for (int h : {8, 14, 16}) {
        char tail[8];
        std::snprintf(tail, sizeof tail, ".f%02d", h);
        if (endsWith(name, tail)) return h;
    }
    return 0;
}

Bytes codePageFontBytes(OutputFormat format, const OneFont& font, std::vector<std::string>& notes) {
    if (format == OutputFormat::byName) return {};
    const FontKindRow& row = rowOf(format);
    return row.writeFont ? row.writeFont(font, notes) : Bytes{};
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

Bytes consoleFontAs(OutputFormat format, const ConsoleFont& c, const BitmapFont& glyphs,
                    std::vector<std::string>& lost) {
    const bool wasBdf = c.kind == ConsoleKind::bdf;
    const bool asRead = !c.original.empty() && glyphs.height == c.font.height &&
                        glyphs.width == c.font.width && glyphs.numGlyphs() == c.font.numGlyphs();
    switch (format) {
    case OutputFormat::psf:
    case OutputFormat::psf1:
        if (asRead &&
            c.kind == (format == OutputFormat::psf ? ConsoleKind::psf2 : ConsoleKind::psf1))
            return consoleFontBytes(c, glyphs);
        if (wasBdf) lost.push_back("BDF properties");
        // The reader keeps no sequences: only a write-back in place has them.
        if (c.sequences)
            lost.push_back(counted(c.sequences, "character sequence", "character sequences"));
        return format == OutputFormat::psf ? writePsf2(glyphs) : psf1Of(glyphs, lost);
    case OutputFormat::bdf:
        if (asRead && wasBdf) return consoleFontBytes(c, glyphs);
        if (const std::size_t left = mappingsLeftOut(c, glyphs))
            lost.push_back(counted(left, "Unicode mapping", "Unicode mappings"));
        return writeBdf(glyphs, c.codePage);
    default:
        return {};
    }
}

FontKind fontKindOf(const Bytes& data) {
    // Known by the first bytes first, then a gzip stream (which any of those may be packed
    // in), then by text, and last by size alone.
    for (KnownBy by : {KnownBy::firstBytes, KnownBy::text, KnownBy::size}) {
        if (by == KnownBy::text && isGzip(data)) return FontKind::gzip;
        for (const FontKindRow& row : rows)
            if (row.knownBy == by && row.known && row.known(data)) return row.content;
    }
    return FontKind::unknown;
}

std::string kindsHelp() {
    std::vector<std::string> written, read;
    for (const FontKindRow& row : rows)
        if (row.helpName) (row.convertWrites ? written : read).push_back(row.helpName);
    std::string text = "Converts fonts between " + listed(written, " and ");
    if (!read.empty()) text += ", and reads " + listed(read, read.size() > 2 ? ", and " : " and ");
    return text + ".";
}

std::string formatWords() {
    std::vector<std::string> words;
    for (const FontKindRow& row : rows)
        if (row.word && row.convertWrites) words.push_back(row.word);
    return listed(words, " or ");
}

std::string editorKinds() {
    std::vector<std::string> kinds;
    std::vector<std::string> families;
    for (const FontKindRow& row : rows) {
        if (!row.editorOpens) continue;
        if (std::find(families.begin(), families.end(), row.family) != families.end()) continue;
        families.push_back(row.family);
        std::vector<std::string> endings;
        for (const FontKindRow& same : rows) {
            if (same.family != std::string(row.family)) continue;
            for (const auto& list :
                 {same.endings, {same.readEndings[0], same.readEndings[1], same.readEndings[2]}})
                for (const char* e : list)
                    if (e && std::find(endings.begin(), endings.end(), e) == endings.end()) {
                        endings.push_back(e);
                        if (same.gzipToo) endings.push_back(std::string(e) + ".gz");
                    }
        }
        // The FONT row stands for both plain kinds, FONT.NT read as FONT.
        const std::string name =
            row.content == FontKind::fontFile ? "FONT or FONT.NT file" : std::string(row.family);
        std::string text = (std::strchr("AEIOU", name[0]) ? "an " : "a ") + name;
        std::string within;
        for (const std::string& e : endings)
            within += (within.empty() ? "" : ", ") + e;
        if (!within.empty()) text += " (" + within + ")";
        kinds.push_back(text);
    }
    return listed(kinds, " or ");
}

std::string completionEndings(bool editor) {
    std::vector<std::string> endings;
    const auto add = [&](const std::string& ending) {
        if (std::find(endings.begin(), endings.end(), ending) == endings.end())
            endings.push_back(ending);
    };
    for (const FontKindRow& row : rows) {
        if (!(editor ? row.editorOpens : row.convertReads || row.convertWrites)) continue;
        for (const auto& list : {row.endings,
                                 {row.alsoAsks[0], row.alsoAsks[1]},
                                 {row.readEndings[0], row.readEndings[1], row.readEndings[2]}})
            for (const char* e : list)
                if (e) {
                    add(e + 1);
                    if (row.gzipToo) add(std::string(e + 1) + ".gz");
                }
    }
    std::string list;
    for (const std::string& e : endings)
        list += (list.empty() ? "" : "|") + e;
    return list;
}
