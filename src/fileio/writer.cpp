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

// The kind a save under this name writes: the one its ending asks for among those the editor
// saves, else a FONT file.
const FontKindRow& kindOfName(const std::string& name) {
    const FontKindRow* row = rowOfName(name, true);
    return row ? *row : rowOf(OutputFormat::cpi);
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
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

// The characters of a Unicode table that a BDF, one encoding a glyph, has no place for; as
// writeBdf chooses them.
std::size_t mappingsLeftOut(const ConsoleFont& c) {
    if (c.font.codes != GlyphCodes::unicode) return 0;
    std::set<char32_t> taken;
    std::size_t all = c.sequences, kept = 0;
    for (const auto& chars : c.font.code) {
        all += chars.size();
        auto pick = std::find_if(chars.begin(), chars.end(),
                                 [](char32_t ch) { return ch >= 0x20 && ch != 0x7F; });
        if (pick == chars.end() && !chars.empty()) pick = chars.begin();
        if (pick != chars.end() && taken.insert(*pick).second) kept++;
    }
    return all - kept;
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
    } else if (c.kind != ConsoleKind::strikes && (kind.content == FontKind::bdf) == wasBdf) {
        plan.bytes = consoleFontBytes(c, edited);
    } else if (kind.content == FontKind::psf) {
        if (wasBdf) plan.lost.push_back("BDF properties");
        plan.bytes = writePsf2(edited);
    } else {
        if (const std::size_t left =
                kind.unicode == UnicodeTable::onePerGlyph ? mappingsLeftOut(c) : 0)
            plan.lost.push_back(counted(left, "Unicode mapping", "Unicode mappings"));
        plan.bytes = writeBdf(edited, c.codePage);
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

} // namespace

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
    const FontKindRow& kind = kindOfName(path);
    plan.kindName = kind.family;
    if (kind.output == OutputFormat::raw) {
        planOneFont(plan, kind, heightOfOutput(path, OutputFormat::raw));
        if (consoleFontHeld() && heldConsoleFont.font.codes == GlyphCodes::unicode)
            plan.lost.push_back("Unicode table");
    } else if (consoleFontHeld()) {
        planConsoleFont(plan, kind);
    } else if (kind.output == OutputFormat::cpi) {
        plan.bytes = fontFileBytes();
    } else if (kind.output == OutputFormat::yaff) {
        plan.bytes = yaffOfCodePages(codePagesOf(fontSet));
    } else {
        planOneFont(plan, kind, editorState.curHeight);
    }
    // Read from a file of another kind, the set may lack what that file held.
    plan.lost.insert(plan.lost.end(), heldLeftOut.begin(), heldLeftOut.end());
    if (kind.output != OutputFormat::cpi && namesGzip(path) && !plan.bytes.empty())
        plan.bytes = gzipBytes(plan.bytes);
    return plan;
}

std::vector<std::string> lossLines(const SavePlan& plan, std::size_t width) {
    std::vector<std::string> lines;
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
