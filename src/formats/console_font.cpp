#include "formats/console_font.h"

#include "formats/bdf.h"
#include "formats/code_page_font.h"
#include "formats/held_fonts.h"
#include "formats/psf.h"
#include "model/fontset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// ---- BDF written back

// One line of the text: where it starts and where its end of line begins.
struct Line {
    std::size_t start = 0, end = 0, next = 0;
};

struct Box {
    long width = 0, height = 0, x = 0, y = 0;
};

// Where a glyph's records lie in the text.
struct GlyphLines {
    Box box;           // the box its first bitmap is drawn in
    long bbx = -1;     // the BBX line that gave that box
    long bitmap = -1;  // the first BITMAP line; its rows follow
    long rowsEnd = -1; // the line after its last row
    long endChar = -1; // the ENDCHAR line
    // Any later BITMAP with its rows, [from, to): the reader draws them over the first.
    std::vector<std::pair<long, long>> moreBitmaps;
};

std::vector<Line> linesOf(const Bytes& text) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto* from = text.data() + pos;
        const auto* nl = static_cast<const uint8_t*>(std::memchr(from, '\n', text.size() - pos));
        Line l;
        l.start = pos;
        l.next = nl ? std::size_t(nl - text.data()) + 1 : text.size();
        l.end = nl ? std::size_t(nl - text.data()) : text.size();
        if (l.end > l.start && text[l.end - 1] == '\r') l.end--;
        lines.push_back(l);
        pos = l.next;
    }
    return lines;
}

std::string textOf(const Bytes& text, const Line& l) {
    return std::string(text.begin() + long(l.start), text.begin() + long(l.end));
}

std::string keywordOf(const std::string& line) { return line.substr(0, line.find_first_of(" \t")); }

bool boxOf(const std::string& line, Box& box) {
    std::istringstream in(line);
    std::string word;
    return bool(in >> word >> box.width >> box.height >> box.x >> box.y);
}

// The glyphs in the order readBdf takes them, each with the box readBdf draws it in.
bool scanBdf(const Bytes& text, const std::vector<Line>& lines, Box& cell,
             std::vector<GlyphLines>& glyphs) {
    bool inProperties = false, inGlyph = false, haveCell = false;
    GlyphLines g;
    Box box;       // the box in force, as the reader keeps it
    long bbx = -1; // the line that set it
    for (long k = 0; k < long(lines.size()); k++) {
        const std::string line = textOf(text, lines[std::size_t(k)]);
        const std::string key = keywordOf(line);
        if (inProperties) {
            inProperties = key != "ENDPROPERTIES";
        } else if (!inGlyph) {
            if (key == "STARTPROPERTIES") inProperties = true;
            if (key == "FONTBOUNDINGBOX") haveCell = boxOf(line, cell);
            if (key == "ENDFONT") break;
            if (key == "STARTCHAR") {
                g = GlyphLines{};
                box = cell;
                bbx = -1;
                inGlyph = true;
            }
        } else if (key == "BBX") {
            if (!boxOf(line, box)) return false;
            bbx = k;
        } else if (key == "BITMAP") {
            const long rowsEnd = k + 1 + box.height;
            if (rowsEnd > long(lines.size())) return false;
            if (g.bitmap < 0) {
                g.box = box;
                g.bbx = bbx;
                g.bitmap = k;
                g.rowsEnd = rowsEnd;
            } else {
                g.moreBitmaps.emplace_back(k, rowsEnd);
            }
            k = rowsEnd - 1;
        } else if (key == "ENDCHAR") {
            if (g.bitmap < 0) {
                g.box = box;
                g.bbx = bbx;
            }
            g.endChar = k;
            glyphs.push_back(g);
            inGlyph = false;
        }
    }
    return haveCell;
}

// The glyph's box rows as hexadecimal lines, when every set pixel of the cell rows lies inside
// the box; false otherwise.
bool rowsInBox(const Box& cell, const Box& box, const uint8_t* rows, const std::string& eol,
               std::string& out) {
    const long top = (cell.height + cell.y) - (box.y + box.height);
    const long left = box.x - cell.x;
    long inside = 0, lit = 0;
    for (long y = 0; y < cell.height; y++)
        for (long x = 0; x < glyphWidth; x++)
            if (rows[y] & (0x80 >> x)) {
                lit++;
                inside +=
                    x - left >= 0 && x - left < box.width && y - top >= 0 && y - top < box.height;
            }
    if (inside != lit) return false;
    const long digits = (box.width + 7) / 8 * 2;
    out.clear();
    for (long r = 0; r < box.height; r++) {
        std::string row(std::size_t(digits), '0');
        const long y = top + r;
        for (long col = 0; col < box.width; col++) {
            const long x = left + col;
            if (y < 0 || y >= cell.height || x < 0 || x >= glyphWidth) continue;
            if (!(rows[y] & (0x80 >> x))) continue;
            const std::size_t d = std::size_t(col / 4);
            const int v = (row[d] <= '9' ? row[d] - '0' : row[d] - 'A' + 10) | (8 >> (col % 4));
            row[d] = "0123456789ABCDEF"[v];
        }
        out += row + eol;
    }
    return true;
}

struct Edit {
    std::size_t from, to; // replaced range of the text
    std::string text;
};

Bytes bdfWithGlyphs(const ConsoleFont& c, const BitmapFont& edited) {
    const Bytes& text = c.original;
    const std::vector<Line> lines = linesOf(text);
    Box cell;
    std::vector<GlyphLines> glyphs;
    if (!scanBdf(text, lines, cell, glyphs) || glyphs.size() != c.font.numGlyphs()) return {};
    const std::string eol = !lines.empty() && lines[0].next > lines[0].end + 1 ? "\r\n" : "\n";
    const std::size_t h = std::size_t(c.font.height);
    auto lineStart = [&](long k) {
        return k < long(lines.size()) ? lines[std::size_t(k)].start : text.size();
    };

    std::vector<Edit> edits;
    for (std::size_t g = 0; g < glyphs.size(); g++) {
        const uint8_t* now = edited.glyphs.data() + g * h;
        if (std::equal(now, now + h, c.font.glyphs.begin() + long(g * h))) continue;
        const GlyphLines& at = glyphs[g];
        std::string rows;
        Box box = at.box;
        const bool fits = rowsInBox(cell, box, now, eol, rows);
        if (!fits) {
            // Pixels outside the glyph's own box: the glyph takes the whole cell.
            box = cell;
            rowsInBox(cell, box, now, eol, rows);
            const std::string bbx = "BBX " + std::to_string(box.width) + " " +
                                    std::to_string(box.height) + " " + std::to_string(box.x) + " " +
                                    std::to_string(box.y) + eol;
            if (at.bbx >= 0)
                edits.push_back({lineStart(at.bbx), lineStart(at.bbx + 1), bbx});
            else
                edits.push_back({lineStart(at.bitmap >= 0 ? at.bitmap : at.endChar),
                                 lineStart(at.bitmap >= 0 ? at.bitmap : at.endChar), bbx});
        }
        if (at.bitmap >= 0)
            edits.push_back({lineStart(at.bitmap + 1), lineStart(at.rowsEnd), rows});
        else
            edits.push_back({lineStart(at.endChar), lineStart(at.endChar), "BITMAP" + eol + rows});
        // The new rows are the whole glyph: a later bitmap would be drawn over them.
        for (const auto& [from, to] : at.moreBitmaps)
            edits.push_back({lineStart(from), lineStart(to), {}});
    }
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.from < b.from; });
    Bytes out;
    out.reserve(text.size());
    std::size_t pos = 0;
    for (const Edit& e : edits) {
        out.insert(out.end(), text.begin() + long(pos), text.begin() + long(e.from));
        out.insert(out.end(), e.text.begin(), e.text.end());
        pos = e.to;
    }
    out.insert(out.end(), text.begin() + long(pos), text.end());
    return out;
}

const std::vector<char32_t> noCharacters;

} // namespace

int pagesOf(const BitmapFont& font) {
    const std::size_t pages = (font.numGlyphs() + pageGlyphs - 1) / pageGlyphs;
    return int(std::min<std::size_t>(pages, maxCodepages));
}

uint16_t pageNumber(const ConsoleFont& c, int page) {
    if (page == 0 && c.firstPageCp) return c.firstPageCp;
    return uint16_t(page * pageGlyphs);
}

std::string pageName(const ConsoleFont& c, int page) {
    if (page == 0 && c.firstPageCp) {
        char name[16];
        std::snprintf(name, sizeof name, "cp%03u", unsigned(c.firstPageCp));
        return name;
    }
    // Appended rather than "#" + ...: GCC 12 warns falsely of an overlap on the sum.
    std::string name = "#";
    return name += std::to_string(page * pageGlyphs);
}

ReadOutcome readConsoleFont(ByteView data, ConsoleFont& c, FontError& error) {
    c = ConsoleFont{};
    // Read as any PSF or BDF is, with every bound on it; a gzip stream is unpacked once.
    LinuxFontLayout layout;
    const ReadOutcome read = readLinuxFont(data, false, c.font, error, Cells::usable, &layout);
    if (read != ReadOutcome::done) return read;
    c.gzipped = layout.gzipped;
    c.original = c.gzipped ? std::move(layout.unpacked) : Bytes(data.begin(), data.end());
    if (layout.kind == FontKind::psf) {
        c.kind = layout.psf.version == 1 ? ConsoleKind::psf1 : ConsoleKind::psf2;
        c.glyphsAt = layout.psf.glyphsAt;
        c.sequences = layout.psf.sequences;
    } else {
        c.kind = ConsoleKind::bdf;
    }
    c.firstPageCp = codePageInOrder(c.font);
    c.codePage = defaultCodePage(c.font);
    return ReadOutcome::done;
}

Result buildConsolePages(const ConsoleFont& c, FontSet& set) {
    const std::size_t h = std::size_t(c.font.height), count = c.font.numGlyphs();
    std::vector<CodePageFonts> pages;
    for (int p = 0; p < pagesOf(c.font); p++) {
        BitmapFont page;
        page.height = c.font.height;
        page.glyphs.assign(pageGlyphs * h, 0);
        const std::size_t first = std::size_t(p) * pageGlyphs;
        const std::size_t n = std::min<std::size_t>(pageGlyphs, count - first);
        std::copy_n(c.font.glyphs.begin() + long(first * h), n * h, page.glyphs.begin());
        pages.push_back({pageNumber(c, p), {std::move(page)}});
    }
    return buildCodePages(pages, set);
}

BitmapFont editedConsoleFont(const ConsoleFont& c, const FontSet& set) {
    BitmapFont out = c.font;
    const std::size_t h = std::size_t(c.font.height), count = c.font.numGlyphs();
    for (int p = 0; p < pagesOf(c.font) && set.fih && p < set.fih->numCodepages; p++) {
        const uint8_t* bitmap = bitmapOf(set, p, c.font.height);
        if (!bitmap) continue;
        const std::size_t first = std::size_t(p) * pageGlyphs;
        const std::size_t n = std::min<std::size_t>(pageGlyphs, count - first);
        std::copy_n(bitmap, n * h, out.glyphs.begin() + long(first * h));
    }
    return out;
}

Bytes consoleFontBytes(const ConsoleFont& c, const BitmapFont& glyphs) {
    if (glyphs.glyphs.size() != c.font.glyphs.size()) return {};
    if (c.kind == ConsoleKind::bdf) return bdfWithGlyphs(c, glyphs);
    return psfWithGlyphs(c.original, {c.kind == ConsoleKind::psf1 ? 1 : 2, c.glyphsAt, c.sequences},
                         glyphs.glyphs);
}

const std::vector<char32_t>& glyphCharacters(const ConsoleFont& c, std::size_t g) {
    if (c.font.codes != GlyphCodes::unicode || g >= c.font.code.size()) return noCharacters;
    return c.font.code[g];
}

long glyphOfCharacter(const ConsoleFont& c, char32_t ch) {
    if (c.font.codes != GlyphCodes::unicode) return -1;
    for (std::size_t g = 0; g < c.font.code.size(); g++)
        if (std::find(c.font.code[g].begin(), c.font.code[g].end(), ch) != c.font.code[g].end())
            return long(g);
    return -1;
}
