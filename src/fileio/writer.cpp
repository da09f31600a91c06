#include "fileio/writer.h"

#include "fileio/outcome.h"
#include "files/replace.h"
#include "formats/bdf.h"
#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/gzip.h"
#include "formats/held_fonts.h"
#include "formats/kind_table.h"
#include "formats/psf.h"
#include "formats/unifont_hex.h"
#include "formats/yaff.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

int16_t cannotCreate(std::string why) {
    return toMessage({200, "Cannot create file at this path\n", std::move(why)}, "");
}

// Cells of the last page that lie past the font's last glyph and hold pixels: no file of its
// kind has a place for them.
std::size_t drawnPastTheEnd(const BitmapFont& font) {
    const int pages = pagesOf(font);
    if (pages == 0 || !fontSet.fih || fontSet.fih->numCodepages < pages) return 0;
    const std::size_t h = std::size_t(font.height);
    const std::size_t first = std::size_t(pages - 1) * pageGlyphs;
    const uint8_t* bitmap = bitmapOf(pages - 1, font.height);
    if (!bitmap || font.numGlyphs() >= first + pageGlyphs) return 0;
    std::size_t drawn = 0;
    for (std::size_t n = font.numGlyphs() - first; n < pageGlyphs; n++)
        drawn += std::any_of(bitmap + n * h, bitmap + (n + 1) * h, [](uint8_t b) { return b; });
    return drawn;
}

// Glyphs that a hex file, a line for each character, gives no line: those without a character of
// their own, as writeUnifontHex picks them.
std::size_t glyphsWithoutALine(const BitmapFont& font) {
    std::set<char32_t> taken;
    std::set<std::size_t> lined;
    for (std::size_t g = 0; g < font.code.size() && g < font.numGlyphs(); g++)
        for (char32_t c : font.code[g]) {
            const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
            const bool direct = c >= directGlyphBase && c < directGlyphBase + 256;
            if (!control && !direct && taken.insert(c).second) lined.insert(g);
        }
    return font.numGlyphs() - lined.size();
}

// The console font's kind that a save as `kind` writes: a PSF keeps its own version, unless the
// name asks for version 1.
OutputFormat consoleFormat(const FontKindRow& kind) {
    if (kind.output == OutputFormat::psf && heldConsoleFont.kind == ConsoleKind::psf1)
        return OutputFormat::psf1;
    return kind.output;
}

void planConsoleFont(SavePlan& plan, const FontKindRow& kind) {
    const ConsoleFont& c = heldConsoleFont;
    const BitmapFont edited = editedConsoleFont(c, fontSet);
    const bool wasBdf = c.kind == ConsoleKind::bdf;
    if (const std::size_t past = drawnPastTheEnd(c.font))
        plan.lost.push_back(counted(past, "cell past the end", "cells past the end"));
    if (kind.output == OutputFormat::cpi || kind.output == OutputFormat::yaff) {
        int missing = 0;
        const std::vector<long> from = codePagePlaces(edited, c.codePage, missing);
        std::set<long> used(from.begin(), from.end());
        used.erase(-1);
        if (const std::size_t left = edited.numGlyphs() - used.size())
            plan.lost.insert(plan.lost.begin(), counted(left, "glyph", "glyphs"));
        // A yaff file labels the glyphs by the code page's table, not by the font's.
        if (c.font.codes == GlyphCodes::unicode) plan.lost.push_back("Unicode table");
        if (wasBdf) plan.lost.push_back("BDF properties");
        if (missing > 0) {
            char cp[16];
            std::snprintf(cp, sizeof cp, "cp%03u", unsigned(c.codePage));
            plan.blank = counted(std::size_t(missing), "character", "characters") + " of " + cp +
                         (missing == 1 ? " has no glyph" : " have no glyph");
        }
        const CodePageFonts page{c.codePage, {placeOnCodePage(edited, c.codePage, missing)}};
        plan.bytes = kind.output == OutputFormat::yaff ? yaffOfCodePages({page}) : fontFileOf(page);
    } else if (kind.output == OutputFormat::hex) {
        if (const std::size_t left = glyphsWithoutALine(edited))
            plan.lost.push_back(counted(left, "glyph", "glyphs"));
        if (c.sequences)
            plan.lost.push_back(counted(c.sequences, "character sequence", "character sequences"));
        plan.bytes = writeUnifontHex(edited);
    } else {
        plan.bytes = consoleFontAs(consoleFormat(kind), c, edited, plan.lost);
    }
}

// A FONT set as a PSF, BDF or raw font: the current code page at the current height (a raw
// font's at the height its name says), as vorla-convert makes one.
void planOneFont(SavePlan& plan, const FontKindRow& kind, int height) {
    const EditorState& st = editorState;
    const int cp = st.curCp;
    const uint8_t* bitmap = bitmapOf(cp, height);
    if (!bitmap) return;
    const int others = fontSet.fih->numCodepages - 1, heights = fontSet.cpih[cp]->numFonts - 1;
    if (kind.codePages == 1 && others > 0)
        plan.lost.push_back(counted(std::size_t(others), "other code page", "other code pages"));
    if (kind.heights == 1 && heights > 0)
        plan.lost.push_back(counted(std::size_t(heights), "other height", "other heights"));
    BitmapFont font;
    font.height = height;
    font.glyphs.assign(bitmap, bitmap + glyphCount * height);
    std::vector<std::string> notes;
    plan.bytes = codePageFontBytes(kind.output, {font, fontSet.cpeh[cp]->codepage}, notes);
}

// Whether the open set can be written as this kind at all: a hex file's glyphs are 16 rows and
// go by their characters.
bool writable(const FontKindRow& kind) {
    if (kind.output != OutputFormat::hex) return true;
    if (consoleFontHeld())
        return heldConsoleFont.font.height == 16 &&
               heldConsoleFont.font.codes == GlyphCodes::unicode;
    return bitmapOf(editorState.curCp, 16) != nullptr;
}

// The kind the file was read as, where the editor writes it; else a FONT file.
const FontKindRow& keptKind() {
    for (const FontKindRow& row : fontKindRows())
        if (row.content == heldReadKind && row.editorSaves && row.output != OutputFormat::byName)
            return row;
    return rowOf(OutputFormat::cpi);
}

// The name with the ending of `kind` in place of the one that named `named`: upper case where
// that was.
std::string offeredName(const std::string& name, const FontKindRow& named, const FontKindRow& kind,
                        int height) {
    const std::size_t cut = endingLength(named, name);
    std::string ending = kind.output == OutputFormat::raw && height
                             ? ".f" + std::string(height < 10 ? "0" : "") + std::to_string(height)
                             : std::string(kind.endings[0] ? kind.endings[0] : "");
    if (kind.gzipToo && consoleFontHeld() && heldConsoleFont.gzipped) ending += ".gz";
    const std::string old = name.substr(name.size() - cut);
    if (std::none_of(old.begin(), old.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
        for (char& ch : ending)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return name.substr(0, name.size() - cut) + ending;
}

} // namespace

const FontKindRow& kindOfSave(const char* path, const FontKindRow** unwritten) {
    const FontKindRow* named = rowOfEnding(path);
    const FontKindRow& kind =
        named && named->editorSaves && fontSet.fih && writable(*named) ? *named : keptKind();
    if (unwritten) *unwritten = named && named != &kind ? named : nullptr;
    return kind;
}

Bytes fontFileBytes() {
    // The file's own ending where it had one, else the editor's trailer.
    FileEnding ending = openDocument.fileEnding;
    if (ending.after.empty())
        ending.after.assign(fileTrailer, fileTrailer + sizeof fileTrailer - 1);
    return fontFileBytes(fontSet, ending);
}

SavePlan planSave(const char* path) {
    SavePlan plan;
    if (!fontSet.fih) return plan;
    const FontKindRow* unwritten = nullptr;
    const FontKindRow& kind = kindOfSave(path, &unwritten);
    plan.kindName = kind.family;
    const bool console = consoleFontHeld();
    int height = editorState.curHeight;
    switch (kind.output) {
    case OutputFormat::cpi:
        if (console)
            planConsoleFont(plan, kind);
        else
            plan.bytes = fontFileBytes();
        break;
    case OutputFormat::raw:
    case OutputFormat::png:
        if (const int named = heightOfOutput(path, kind.output)) height = named;
        planOneFont(plan, kind, height);
        if (console && heldConsoleFont.font.codes == GlyphCodes::unicode)
            plan.lost.push_back("Unicode table");
        break;
    case OutputFormat::yaff:
        if (console)
            planConsoleFont(plan, kind);
        else
            plan.bytes = yaffOfCodePages(codePagesOf(fontSet));
        break;
    case OutputFormat::hex:
        if (console)
            planConsoleFont(plan, kind);
        else
            planOneFont(plan, kind, height = 16);
        break;
    default:
        if (console)
            planConsoleFont(plan, kind);
        else
            planOneFont(plan, kind, height);
        break;
    }
    // Read from a file of another kind, the set may lack what that file held.
    plan.lost.insert(plan.lost.end(), heldLeftOut.begin(), heldLeftOut.end());
    // Compressed where the name says so, or where the file's own kind is kept and it was.
    const bool kept = !rowOfEnding(path) || unwritten;
    const bool gzipped =
        namesGzip(path) || (kept && console && heldConsoleFont.gzipped && kind.gzipToo);
    if (kind.output != OutputFormat::cpi && gzipped && !plan.bytes.empty())
        plan.bytes = gzipBytes(plan.bytes);
    if (unwritten) {
        plan.notKind = unwritten->name;
        plan.offered = offeredName(path, *unwritten, kind, height);
    }
    return plan;
}

std::vector<std::string> lossLines(const SavePlan& plan, std::size_t width) {
    std::vector<std::string> lines;
    if (!plan.notKind.empty()) lines.push_back("Not a " + plan.notKind);
    std::string line;
    for (std::size_t k = 0; k < plan.lost.size(); k++) {
        const std::string item =
            (k == 0 ? "Lost: " : "") + plan.lost[k] + (k + 1 < plan.lost.size() ? "," : "");
        if (!line.empty() && line.size() + 1 + item.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + item;
    }
    if (!line.empty()) lines.push_back(line);
    if (!plan.blank.empty()) lines.push_back(plan.blank);
    if (!plan.offered.empty()) {
        const std::size_t slash = plan.offered.rfind('/');
        lines.push_back("n: a name, Tab gives " +
                        plan.offered.substr(slash == std::string::npos ? 0 : slash + 1));
    }
    return lines;
}

int16_t saveFontFile() { return saveFontFileTo(fileName); }

int16_t saveFontFileTo(const char* path) { return writePlanned(path, planSave(path)); }

int16_t writePlanned(const char* path, const SavePlan& plan) {
    if (!fontSet.fih || plan.bytes.empty()) return cannotCreate("");
    std::string why;
    if (!replaceFile(path, plan.bytes, why)) return cannotCreate(why);
    return toMessage({}, "OK");
}

std::string heldKindExtension() {
    if (!consoleFontHeld()) return "";
    const ConsoleFont& c = heldConsoleFont;
    // A strike of a PCF or OTB font, which nothing writes back, is kept whole as a BDF.
    if (c.kind == ConsoleKind::strikes) return ".bdf";
    return std::string(c.kind == ConsoleKind::bdf ? ".bdf" : ".psf") + (c.gzipped ? ".gz" : "");
}
