#include "convert/convert.h"

#include "convert/fit.h"
#include "convert/freetype_inputs.h"
#include "formats/bdf.h"
#include "formats/bitmap_strikes.h"
#include "formats/code_page_font.h"
#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "formats/drfont.h"
#include "formats/font_file.h"
#include "formats/font_kinds.h"
#include "formats/gzip.h"
#include "formats/held_fonts.h"
#include "formats/png_sheet.h"
#include "formats/psf.h"
#include "formats/raw_font.h"
#include "formats/unifont_hex.h"
#include "formats/yaff.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <new>
#include <optional>

namespace {

// Why a conversion stops; thrown from deep inside and turned into the report at the top.
struct Stop {
    int status;
    std::string line;
};

[[noreturn]] void stop(int status, std::string line) { throw Stop{status, std::move(line)}; }

std::string listOf(const std::vector<uint16_t>& numbers) {
    std::string s;
    for (uint16_t n : numbers)
        s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

Bytes readInput(const ConvertFiles& files, const std::string& path) {
    Bytes data;
    std::string why;
    switch (files.read(path, data, why)) {
    case InputRead::read:
        break;
    case InputRead::failed:
        stop(convertUnreadable, path + ": cannot read: " + why);
    case InputRead::tooLarge:
        stop(convertDamaged, path + ": larger than " + std::to_string(maxFontBytes >> 20) +
                                 " MiB, more than any font");
    }
    return data;
}

std::string readError(const std::string& input, const FontError& e) {
    return input + ": " + e.where + ": " + e.what + (e.detail.empty() ? "" : " (" + e.detail + ")");
}

std::string cellName(const BitmapFont& font) {
    return std::to_string(font.width) + "x" + std::to_string(font.height);
}

std::string fontName(uint16_t codepage, const BitmapFont& font) {
    return "code page " + std::to_string(codepage) + ", " + cellName(font);
}

// The kinds that hold a font of any cell as it is; the others, and --fit, take a code page's.
bool holdsAnyCell(OutputFormat format) {
    return format == OutputFormat::psf || format == OutputFormat::psf1 ||
           format == OutputFormat::bdf || format == OutputFormat::png ||
           format == OutputFormat::hex;
}

bool codePageCell(const BitmapFont& font) {
    return usableHeight(font.height) && font.width == glyphWidth;
}

// The cells a kind holds of those that a font of any cell may have.
void refuseCell(OutputFormat format, const BitmapFont& font, const std::string& whose) {
    if (format == OutputFormat::psf1 && font.width != glyphWidth)
        stop(convertDamaged,
             "a PSF 1 holds glyphs 8 wide only, and " + whose + " are " + cellName(font));
    if (format == OutputFormat::hex &&
        (font.height != 16 || (font.width != glyphWidth && font.width != 2 * glyphWidth)))
        stop(convertDamaged, "a hex file holds glyphs of 8x16 and 16x16 only, and " + whose +
                                 " are " + cellName(font));
}

// A font of a code page and the input it came from first; later inputs fill its blanks.
struct HeldFont {
    PlacedFont placed;
    std::string source;
};
struct HeldPage {
    uint16_t codepage;
    std::vector<HeldFont> fonts;
    std::string device; // the first input's that names it
};

// What the inputs give, code page by code page in the order first met.
struct Collected {
    std::vector<HeldPage> pages;
    std::vector<std::string> notes;
    std::vector<std::string> drawn; // "FONT.ttf at 13 (8x16) pixels per em" for scalable inputs
};

// A font of 8, 14 or 16 rows, one that --fit brought there, or one of any cell for a kind that
// holds it.
void add(Collected& c, const ConvertRequest& r, const std::string& input, uint16_t codepage,
         PlacedFont placed, const std::string& device = {}) {
    if (!codePageCell(placed.font)) {
        if (r.fit)
            placed.font = fitFont(placed.font);
        else if (!holdsAnyCell(r.format))
            return; // the input's reader refused it, or its caller dropped it
    }
    for (HeldPage& page : c.pages) {
        if (page.codepage != codepage) continue;
        if (page.device.empty()) page.device = device;
        for (HeldFont& held : page.fonts)
            if (held.placed.font.height == placed.font.height &&
                held.placed.font.width == placed.font.width) {
                if (fillBlanks(held.placed, placed) == 0)
                    c.notes.push_back(input + " gives nothing to " +
                                      fontName(codepage, placed.font) + ": " + held.source +
                                      " left no blank there that it has");
                return;
            }
        page.fonts.push_back({std::move(placed), input});
        return;
    }
    c.pages.push_back({codepage, {{std::move(placed), input}}, device});
}

// A code page's font that the input gives whole, glyph by glyph.
PlacedFont whole(BitmapFont font) {
    PlacedFont placed;
    placed.font = std::move(font);
    placed.fill.fill(ByteFill::given);
    return placed;
}

// A refusal of the loader as one line: its number and text without the line end.
std::string refusalLine(const Result& refused) {
    std::string text = numberedText(refused, "");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The code pages and heights asked for of a font set that holds its own code page numbers.
void collectCodePages(Collected& c, const ConvertRequest& r, const std::string& input,
                      const std::vector<CodePageFonts>& pages, std::vector<bool>& found,
                      std::vector<uint16_t>& heldNumbers) {
    // Fonts of other heights: without --fit, and with it where the page has its own.
    std::map<int, std::vector<uint16_t>> leftOut, covered;
    for (const CodePageFonts& page : pages) {
        heldNumbers.push_back(page.codepage);
        const auto wanted = std::find(r.codepages.begin(), r.codepages.end(), page.codepage);
        if (!r.codepages.empty() && wanted == r.codepages.end()) continue;
        if (wanted != r.codepages.end()) found[std::size_t(wanted - r.codepages.begin())] = true;
        const auto heightOf = [&](const BitmapFont& font) {
            return usableHeight(font.height) || !r.fit ? font.height : fittedHeight(font.height);
        };
        for (int height : r.heights)
            if (std::none_of(page.fonts.begin(), page.fonts.end(),
                             [&](const BitmapFont& f) { return heightOf(f) == height; }))
                stop(convertDamaged, input + ": code page " + std::to_string(page.codepage) +
                                         " has no font of height " + std::to_string(height));
        for (const BitmapFont& font : page.fonts) {
            if (!r.heights.empty() &&
                std::find(r.heights.begin(), r.heights.end(), heightOf(font)) == r.heights.end())
                continue;
            if (!usableHeight(font.height)) {
                // Fitted, such a font would only fill the blanks of the page's own font.
                const bool own =
                    std::any_of(page.fonts.begin(), page.fonts.end(),
                                [&](const BitmapFont& f) { return f.height == heightOf(font); });
                if (!r.fit || own) {
                    (r.fit ? covered : leftOut)[font.height].push_back(page.codepage);
                    continue;
                }
            }
            add(c, r, input, page.codepage, whole(font), page.device);
        }
    }
    const auto named = [](const std::vector<uint16_t>& numbers) {
        return std::string(numbers.size() > 1 ? "code pages " : "code page ") + listOf(numbers);
    };
    for (const auto& [height, numbers] : leftOut)
        c.notes.push_back(input + ": the fonts of " + std::to_string(height) +
                          " rows are left out (" + named(numbers) + "; --fit takes them to " +
                          std::to_string(fittedHeight(height)) + " rows)");
    for (const auto& [height, numbers] : covered)
        c.notes.push_back(input + ": the fonts of " + std::to_string(height) +
                          " rows are left out (" + named(numbers) +
                          (numbers.size() > 1 ? " have their own of " : " has its own of ") +
                          std::to_string(fittedHeight(height)) + " rows)");
}

void collectFontFile(Collected& c, const ConvertRequest& r, const ConvertFiles& files,
                     const std::string& input, const Bytes& data, FontKind kind,
                     std::vector<bool>& found, std::vector<uint16_t>& heldNumbers) {
    if (input.size() >= std::size_t(nameSize))
        stop(convertUnreadable, input + ": name longer than " + std::to_string(nameSize - 1) +
                                    " bytes, too long for the loader");
    const FontFileRead read =
        readFontFileBytes(data, [&](Bytes& plain) { return files.unpack(input, plain); });
    const int16_t result = read.result.code;
    if (result == 101 || result == 102)
        stop(kind == FontKind::compressedFontFile ? convertDamaged : convertUnreadable,
             input + ": " + refusalLine(read.result));
    if (result != 0) stop(convertDamaged, input + ": " + refusalLine(read.result));
    const long missing = read.missingBytes;
    if (missing > 0)
        c.notes.push_back(input + " ends early: " + std::to_string(missing) +
                          (missing == 1 ? " byte" : " bytes") + " missing, shown blank");
    collectCodePages(c, r, input, codePagesOf(*read.set), found, heldNumbers);
}

// A font whose glyphs carry Unicode characters, byte values or only their order, put on each
// code page asked for, else on the one `fallback` names (found only when it is needed: it may
// look through every DOS code page's table).
void collectFont(Collected& c, const ConvertRequest& r, const std::string& input,
                 const BitmapFont& font, const std::function<uint16_t()>& fallback) {
    std::vector<uint16_t> codepages = r.codepages;
    if (codepages.empty()) codepages.push_back(fallback());
    for (uint16_t cp : codepages) {
        PlacedFont placed = placeFont(font, cp);
        // ASCII is found by character; the rest only by the console's codes of glyphs, as a
        // PSF written here for such a code page has them.
        if (font.codes == GlyphCodes::unicode && !codePageKnown(cp) && placed.missing())
            c.notes.push_back(input + ": there is no character table for code page " +
                              std::to_string(cp) + ": only its ASCII characters are known");
        add(c, r, input, cp, std::move(placed));
    }
}

uint16_t unnamed() { return unnamedCodePage; }

// A scalable font drawn at the heights asked, or a bitmap font's strikes.
void collectFreeType(Collected& c, const ConvertRequest& r, const std::string& input,
                     const Bytes& data, FontKind kind) {
    InputFonts in;
    std::string why;
    const bool read = kind == FontKind::scalableFont
                          ? scalableInputFonts(data, r.heights, r.pixelSize, r.codepages,
                                               rowOf(r.format).heights > 1, in, why)
                          : strikeInputFonts(data, r.heights, r.fit, in, why);
    if (!read) stop(convertDamaged, input + ": " + why);
    for (const std::string& note : in.notes)
        c.notes.push_back(input + ": " + note);
    if (!in.sizes.empty()) c.drawn.push_back(input + " at " + in.sizes + " pixels per em");
    for (const BitmapFont& font : in.fonts) {
        if (font.codes == GlyphCodes::bytes && r.codepages.empty())
            c.notes.push_back(input + " is not in Unicode: its glyphs are taken by byte value");
        collectFont(c, r, input, font, [&] { return defaultCodePage(font); });
    }
}

// A yaff file's fonts: those that name their code page as a FONT file's, the others as a PSF's
// font is placed. Whether any names none.
bool collectYaff(Collected& c, const ConvertRequest& r, const std::string& input, const Bytes& data,
                 Cells cells, std::vector<bool>& found, std::vector<uint16_t>& heldNumbers) {
    YaffRead read;
    FontError error;
    if (!readYaff(data, read, error, cells)) stop(convertDamaged, readError(input, error));
    YaffRead named;
    bool unnamedFonts = false;
    for (YaffFont& y : read.fonts) {
        if (y.codepage) {
            named.fonts.push_back(std::move(y));
            continue;
        }
        unnamedFonts = true;
        const BitmapFont& font = y.font;
        collectFont(c, r, input, font, [&] {
            return font.codes == GlyphCodes::unicode ? defaultCodePage(font) : unnamedCodePage;
        });
    }
    std::vector<CodePageFonts> pages;
    std::vector<std::string> leftOut = std::move(read.leftOut);
    if (!yaffCodePages(named, 0, pages, leftOut, error))
        stop(convertDamaged, readError(input, error));
    std::string told;
    for (const std::string& item : leftOut)
        told += (told.empty() ? "" : ", ") + item;
    if (!told.empty()) c.notes.push_back(input + ": left out: " + told);
    collectCodePages(c, r, input, pages, found, heldNumbers);
    return unnamedFonts;
}

// `first`, where given, is the first input's bytes, read already.
Collected collect(const ConvertRequest& r, const ConvertFiles& files, const Bytes* first) {
    Collected c;
    std::vector<bool> found(r.codepages.size(), false);
    bool onlyFontFiles = true;
    std::vector<uint16_t> heldNumbers;
    const Cells cells = r.fit                    ? Cells::fittable
                        : holdsAnyCell(r.format) ? Cells::any
                                                 : Cells::usable;
    for (const std::string& input : r.inputs) {
        const Bytes data = first && &input == &r.inputs[0] ? *first : readInput(files, input);
        const FontKind kind = fontKindOf(data);
        BitmapFont font;
        FontError error;
        if (kind == FontKind::fontFile || kind == FontKind::compressedFontFile) {
            collectFontFile(c, r, files, input, data, kind, found, heldNumbers);
        } else if (kind == FontKind::drfont) {
            std::vector<CodePageFonts> pages;
            if (!readDrfont(data, pages, error)) stop(convertDamaged, readError(input, error));
            collectCodePages(c, r, input, pages, found, heldNumbers);
        } else if (kind == FontKind::png) {
            onlyFontFiles = false;
            if (!readPngSheet(data, font, error, cells == Cells::any ? cells : Cells::usable))
                stop(convertDamaged, readError(input, error));
            collectFont(c, r, input, font, unnamed);
        } else if (kind == FontKind::rawFont) {
            onlyFontFiles = false;
            if (!readRawFont(data, font, error)) stop(convertDamaged, readError(input, error));
            collectFont(c, r, input, font, unnamed);
        } else if (kind == FontKind::yaff ||
                   (kind == FontKind::unknown && formatOfName(input) == OutputFormat::yaff)) {
            if (collectYaff(c, r, input, data, cells == Cells::any ? Cells::usable : cells, found,
                            heldNumbers))
                onlyFontFiles = false;
        } else if (kind == FontKind::unifontHex) {
            onlyFontFiles = false;
            std::size_t wide = 0;
            if (!readUnifontHex(data, font, wide, error))
                stop(convertDamaged, readError(input, error));
            if (wide)
                c.notes.push_back(input + ": " + std::to_string(wide) +
                                  (wide == 1 ? " glyph" : " glyphs") + " 16 pixels wide left out");
            collectFont(c, r, input, font, [&] { return defaultCodePage(font); });
        } else if (kind == FontKind::scalableFont || kind == FontKind::bitmapStrikes) {
            onlyFontFiles = false;
            collectFreeType(c, r, input, data, kind);
        } else {
            onlyFontFiles = false;
            switch (readLinuxFont(data, r.byteValues, font, error, cells)) {
            case ReadOutcome::unknownKind:
                // X11's bitmap fonts come gzip-compressed.
                if (Bytes plain; kind == FontKind::gzip &&
                                 gunzip(data, maxFontBytes, plain, error) &&
                                 isBitmapStrikes(plain)) {
                    collectFreeType(c, r, input, plain, FontKind::bitmapStrikes);
                    continue;
                }
                stop(convertUnreadable, input + ": of no known kind" +
                                            (kind == FontKind::gzip ? " (gzip-compressed)" : ""));
            case ReadOutcome::refused:
                stop(convertDamaged, readError(input, error));
            case ReadOutcome::done:
                break;
            }
            if (font.codes == GlyphCodes::order)
                c.notes.push_back(input +
                                  " has no Unicode table: its first 256 glyphs are taken in order");
            collectFont(c, r, input, font, [&] { return defaultCodePage(font); });
        }
    }
    // A number asked for is given to any other input; with FONT inputs alone one must hold it.
    if (onlyFontFiles)
        for (std::size_t k = 0; k < found.size(); k++)
            if (!found[k])
                stop(convertDamaged, "no input has code page " + std::to_string(r.codepages[k]) +
                                         " (they hold " + listOf(heldNumbers) + ")");
    return c;
}

// ".cpi, .psf, .bdf, ...": the endings a message lists of the kinds written.
std::string writtenEndings() {
    std::string list;
    for (const FontKindRow& row : fontKindRows())
        if (row.convertWrites)
            for (const char* ending : row.endings)
                if (ending) list += (list.empty() ? "" : ", ") + std::string(ending);
    return list;
}

std::vector<CodePageFonts> fontsOf(const Collected& c) {
    std::vector<CodePageFonts> pages;
    for (const HeldPage& page : c.pages) {
        pages.push_back({page.codepage, {}, page.device});
        for (const HeldFont& f : page.fonts)
            pages.back().fonts.push_back(f.placed.font);
    }
    return pages;
}

Bytes withGzip(const std::string& output, Bytes bytes) {
    return namesGzip(output) ? gzipBytes(bytes) : bytes;
}

const char* formatName(OutputFormat f) { return rowOf(f).name; }

Bytes textLine(const ConvertRequest& r, const BitmapFont& font, uint16_t cp,
               std::vector<std::string>& notes) {
    std::u32string chars;
    if (!decodeUtf8(r.text, chars)) stop(convertUsage, "the text is not UTF-8");
    if (chars.empty()) stop(convertUsage, "the text is empty");
    Bytes text;
    int absent = 0;
    for (char32_t ch : chars) {
        const int b = codePageByte(cp, ch);
        if (b < 0) absent++;
        text.push_back(b < 0 ? uint8_t(' ') : uint8_t(b));
    }
    if (absent)
        notes.push_back(std::to_string(absent) + " characters of the text are not in code page " +
                        std::to_string(cp) + " and show as blanks");
    const long long w = lineWidth(font, text.size(), r.scale), h = lineHeight(font, r.scale);
    if (w * h > maxPicturePixels)
        stop(convertDamaged, "the text makes a picture of " + std::to_string(w) + " x " +
                                 std::to_string(h) + " pixels, more than the " +
                                 std::to_string(maxPicturePixels) +
                                 " of the largest sheet (scale " + std::to_string(maxScale) +
                                 ", height " + std::to_string(tallestGlyph) + ")");
    return writePngLine(font, text, r.scale);
}

Bytes oneFontOutput(const ConvertRequest& r, OutputFormat format, const Collected& c,
                    std::vector<std::string>& notes, std::string& what) {
    std::size_t fonts = 0;
    for (const HeldPage& page : c.pages)
        fonts += page.fonts.size();
    if (fonts != 1) {
        std::string held;
        for (const HeldPage& page : c.pages)
            for (const HeldFont& f : page.fonts)
                held += (held.empty() ? "" : ", ") + std::to_string(page.codepage) + "/" +
                        cellName(f.placed.font);
        stop(convertUsage, std::string("a ") + formatName(format) + " output holds one font, " +
                               "and the inputs give " + std::to_string(fonts) + " (" + held +
                               "): choose one with --codepage and --height");
    }
    const uint16_t cp = c.pages[0].codepage;
    const BitmapFont& font = c.pages[0].fonts[0].placed.font;
    what = formatName(format) + std::string(", ") + fontName(cp, font);
    refuseCell(format, font, "the font's");
    if (format == OutputFormat::png && r.withText) return textLine(r, font, cp, notes);
    if (format == OutputFormat::png) {
        const long long w = 16LL * (font.width * r.scale + 1) + 1,
                        h = 16LL * (font.height * r.scale + 1) + 1;
        if (w * h > maxPicturePixels)
            stop(convertDamaged, "the sheet makes a picture of " + std::to_string(w) + " x " +
                                     std::to_string(h) + " pixels, more than the " +
                                     std::to_string(maxPicturePixels) + " a sheet may have");
    }
    return codePageFontBytes(
        format, {font, cp, r.byteValues, c.pages[0].fonts[0].placed.fill, r.scale}, notes);
}

// A FONT file or a yaff file: every code page with every height.
Bytes fontSetOutput(OutputFormat format, const Collected& c, std::string& what) {
    if (c.pages.size() > std::size_t(maxCodepages))
        stop(convertDamaged, "the inputs give " + std::to_string(c.pages.size()) +
                                 " code pages, more than the 16 of a " +
                                 (format == OutputFormat::yaff ? "yaff file" : "font file"));
    Bytes bytes;
    if (format == OutputFormat::yaff) {
        bytes = yaffOfCodePages(fontsOf(c));
    } else {
        OwnedFontSet set;
        if (const Result built = buildCodePages(fontsOf(c), *set); built.code)
            stop(convertDamaged, refusalLine(built));
        bytes = fontFileBytes(*set, Trailer::with);
    }
    std::vector<uint16_t> numbers;
    for (const HeldPage& page : c.pages)
        numbers.push_back(page.codepage);
    what = formatName(format) + std::string(", code page") + (numbers.size() > 1 ? "s " : " ") +
           listOf(numbers);
    return bytes;
}

// "cp437 8x16 0xB3 U+2502" for each byte left blank.
void listMissing(uint16_t codepage, const PlacedFont& placed, std::vector<std::string>& lines) {
    for (int b = 0; b < 256; b++) {
        if (placed.fill[std::size_t(b)] != ByteFill::missing) continue;
        char line[64];
        std::snprintf(line, sizeof line, "cp%03u %dx%02d 0x%02X", unsigned(codepage),
                      placed.font.width, placed.font.height, unsigned(b));
        std::string text = line;
        // A byte that no table names is told by its value alone.
        const char32_t ch = missingCharacter(codepage, uint8_t(b));
        if (ch < directGlyphBase || ch >= directGlyphBase + 256) {
            std::snprintf(line, sizeof line, " U+%04X", unsigned(ch));
            text += line;
        }
        lines.push_back(text);
    }
}

// The inputs' fonts put on code pages and written as the output's kind; `first` as collect takes
// it.
Bytes byCodePage(const ConvertRequest& request, const ConvertRequest& r, const ConvertFiles& files,
                 const Bytes* first, ConvertReport& report, std::vector<std::string>& notes,
                 std::vector<std::string>& drawn, std::string& what) {
    const OutputFormat format = r.format;
    Collected c = collect(r, files, first);
    if (c.pages.empty()) stop(convertDamaged, "the inputs give no font");
    if (const int height = heightOfOutput(r.output, format))
        for (const HeldPage& page : c.pages)
            for (const HeldFont& f : page.fonts)
                if (f.placed.font.height != height)
                    stop(convertUsage, r.output + ": a " + formatName(format) +
                                           " of this name holds " + std::to_string(height) +
                                           " rows, and " + f.source + " gives " +
                                           fontName(page.codepage, f.placed.font));
    Bytes bytes = format == OutputFormat::cpi || format == OutputFormat::yaff
                      ? fontSetOutput(format, c, what)
                      : oneFontOutput(r, format, c, c.notes, what);
    // One line for all: a font of each height counts on its own.
    std::map<uint16_t, int> blanks;
    for (const HeldPage& page : c.pages)
        for (const HeldFont& f : page.fonts) {
            blanks[page.codepage] += f.placed.missing();
            if (r.listMissing) listMissing(page.codepage, f.placed, report.missing);
        }
    std::string blank;
    for (const auto& [cp, n] : blanks)
        if (n > 0)
            blank += (blank.empty() ? "" : ", ") + std::to_string(n) + " of code page " +
                     std::to_string(cp);
    if (!blank.empty())
        c.notes.push_back(std::string("glyphs left blank, the input") +
                          (request.inputs.size() > 1 ? "s" : "") +
                          " having none for their characters: " + blank);
    notes = std::move(c.notes);
    drawn = std::move(c.drawn);
    return bytes;
}

// A PSF or BDF output of one console font or hex file, no code page asked for: every glyph with
// its characters, as the editor saves one.
bool keepsWholeFont(const ConvertRequest& r) {
    const bool kind = r.format == OutputFormat::psf || r.format == OutputFormat::psf1 ||
                      r.format == OutputFormat::bdf;
    return kind && r.inputs.size() == 1 && r.codepages.empty() && !r.byteValues;
}

// The font as the output's kind, its notes said; nothing where the input is no PSF or BDF read
// as itself, which then goes by code page (and is refused there if it is damaged).
std::optional<Bytes> wholeConsoleFont(const ConvertRequest& r, const Bytes& data,
                                      std::vector<std::string>& notes, std::string& what) {
    const std::string& input = r.inputs[0];
    const FontKind kind = fontKindOf(data);
    if (kind != FontKind::psf && kind != FontKind::bdf && kind != FontKind::gzip &&
        kind != FontKind::unifontHex)
        return {};
    ConsoleFont c;
    FontError error;
    // The glyphs written: the font as read, but where --fit made others.
    BitmapFont fitted;
    const BitmapFont* out = &c.font;
    const auto kindRead = [&] {
        Bytes plain;
        const bool bdf =
            kind == FontKind::bdf || (gunzip(data, maxFontBytes, plain, error) && isBdf(plain));
        c.kind = bdf ? ConsoleKind::bdf : ConsoleKind::psf2;
    };
    if (kind == FontKind::unifontHex) {
        // Only a file with glyphs 16 wide, which a code page's font has no room for.
        if (r.fit || !readUnifontHexWhole(data, c.font, error) || c.font.width == glyphWidth)
            return {};
        c.codePage = defaultCodePage(c.font);
    } else if (readConsoleFont(data, c, error) == ReadOutcome::done) {
        // Only a save of its own kind writes the file back in place.
        const bool ownKind = c.kind == (r.format == OutputFormat::bdf    ? ConsoleKind::bdf
                                        : r.format == OutputFormat::psf1 ? ConsoleKind::psf1
                                                                         : ConsoleKind::psf2);
        if (!ownKind) Bytes().swap(c.original);
    } else if (!r.fit) {
        // A cell of another size, as it is.
        if (readLinuxFont(data, false, c.font, error, Cells::any) != ReadOutcome::done) return {};
        kindRead();
        c.codePage = defaultCodePage(c.font);
    } else {
        // A cell of another size, fitted: nothing of the file is written back as it was.
        if (readLinuxFont(data, false, c.font, error, Cells::fittable) != ReadOutcome::done)
            return {};
        kindRead();
        const long letterH = glyphOfCharacter(c, U'H');
        fitted = fitFont(c.font, letterH < 0 ? 0x48 : std::size_t(letterH));
        out = &fitted;
        c.codePage = defaultCodePage(fitted);
    }
    const BitmapFont& glyphs = *out;
    refuseCell(r.format, glyphs, input + "'s");
    std::vector<std::string> lost;
    Bytes bytes = consoleFontAs(r.format, c, glyphs, lost);
    if (!lost.empty()) {
        std::string items;
        for (const std::string& item : lost)
            items += (items.empty() ? "" : ", ") + item;
        notes.push_back(input + ": the " + formatName(r.format) + " has no place for " + items);
    }
    what = formatName(r.format) + std::string(", ") +
           counted(glyphs.numGlyphs(), "glyph", "glyphs") + " of " + cellName(glyphs) +
           (glyphs.codes == GlyphCodes::unicode ? " with their characters" : "");
    return bytes;
}

} // namespace

ConvertReport convertFonts(const ConvertRequest& request, const ConvertFiles& files) {
    ConvertReport report;
    try {
        OutputFormat format = request.format;
        if (format == OutputFormat::byName) format = formatOfName(request.output);
        if (format == OutputFormat::byName)
            stop(convertUsage, request.output + ": no known extension (" + writtenEndings() +
                                   "); name the format with --format");
        if (request.inputs.empty()) stop(convertUsage, "no input");
        if (request.withText && format != OutputFormat::png)
            stop(convertUsage, "a line of text is drawn into a PNG output only");
        if (request.scale < 1 || request.scale > maxScale)
            stop(convertUsage, "the scale must be 1 to " + std::to_string(maxScale));

        // A raw or hex output of a font file: the one height it holds, unless asked otherwise.
        ConvertRequest r = request;
        r.format = format;
        if (const int height = heightOfOutput(r.output, format)) {
            if (r.heights.empty()) r.heights.push_back(height);
            if (r.heights != std::vector<int>{height})
                stop(convertUsage, r.output + ": a " + formatName(format) + " of this name holds " +
                                       std::to_string(height) + " rows, not --height " +
                                       std::to_string(r.heights[0]));
        }
        std::string what;
        std::vector<std::string> notes;
        std::vector<std::string> drawn;
        std::optional<Bytes> bytes;
        std::optional<Bytes> first;
        if (keepsWholeFont(r)) {
            first = readInput(files, r.inputs[0]);
            bytes = wholeConsoleFont(r, *first, notes, what);
        }
        if (!bytes)
            bytes = byCodePage(request, r, files, first ? &*first : nullptr, report, notes, drawn,
                               what);
        const Bytes out = withGzip(request.output, *bytes);
        if (out.empty()) stop(convertUnwritable, request.output + ": nothing could be made");
        std::string why;
        if (!files.replace(request.output, out, why))
            stop(convertUnwritable, request.output + ": cannot write: " + why);
        report.notes = std::move(notes);
        std::string inputs;
        for (const std::string& in : request.inputs)
            inputs += (inputs.empty() ? "" : " ") + in;
        for (const std::string& d : drawn)
            what += "; " + d;
        report.done = inputs + " -> " + request.output + " (" + what + ")";
    } catch (const Stop& s) {
        report = ConvertReport{};
        report.status = s.status;
        report.error = s.line;
    } catch (const std::bad_alloc&) {
        // A large input, or a large picture, with little memory to spare.
        report = ConvertReport{};
        report.status = convertDamaged;
        report.error = "not enough memory";
    }
    return report;
}
