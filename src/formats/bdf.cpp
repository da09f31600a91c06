#include "formats/bdf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr long maxBox = 256; // far beyond any character cell; keeps a wild box from allocating
// An offset this far from the cell puts every pixel outside it; within it, the sums that place
// a glyph stay far inside the range of long.
constexpr long maxOffset = 4 * maxBox;
constexpr int resolution = 75;
// Rows up to this wide are read as one number; wider ones (a box may be wider than its cell)
// digit by digit.
constexpr long wordBits = 32;
// The glyphs a CHARS count has room made for before they are read: a count in the file is not
// trusted further.
constexpr std::size_t mostReserved = 65536;

// The offsets place the lower left corner relative to the origin on the baseline: 8 x 16 at y -4
// covers 12 rows above the baseline and 4 below.
struct Box {
    long width = 0, height = 0, x = 0, y = 0;
};

constexpr std::array<int8_t, 256> hexValues = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    for (int c = 0; c < 10; c++)
        v[std::size_t('0' + c)] = int8_t(c);
    for (int c = 0; c < 6; c++)
        v[std::size_t('a' + c)] = v[std::size_t('A' + c)] = int8_t(10 + c);
    return v;
}();

// The white space of a stream in the C locale, which separates the words of a line: the space,
// and tab, line feed, vertical tab, form feed and carriage return, which stand in a row.
bool isSpace(char c) { return c == ' ' || unsigned(c - '\t') <= unsigned('\r' - '\t'); }

// The first line feed of the `n` bytes from `from`, or null. Most lines of a BDF are shorter
// than 16 bytes: one look at 16 finds their end, before a call for the longer ones.
[[gnu::always_inline]] inline const char* findNewline(const char* from, std::size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const unsigned found =
            unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
        if (found) return from + __builtin_ctz(found);
        return static_cast<const char*>(std::memchr(from + 16, '\n', n - 16));
    }
#endif
    return static_cast<const char*>(std::memchr(from, '\n', n));
}

// Where a glyph's box stands in the cell.
struct Placement {
    long top, left; // the box's top row and left column in the cell's
};
Placement placementOf(const Box& cell, const Box& box) {
    return {(cell.height + cell.y) - (box.y + box.height), box.x - cell.x};
}

// How the rows of a box at most wordBits wide, each read as one number (its first column in
// the top bit), are drawn into the cell.
struct RowPlacer {
    RowPlacer(const Box& cell, const Box& box, long top)
        : height(cell.height), left(box.x - cell.x), rowBytes(std::size_t(cell.width + 7) / 8),
          // A box wider than a word is read digit by digit, its placer unused.
          padding(box.width <= 0 || box.width > 64 ? 0 : ~uint64_t(0) << (64 - box.width)),
          columns(~uint64_t(0) << (64 - cell.width)),
          inside(left >= 0 && left + box.width <= cell.width && top >= 0 &&
                 top + box.height <= cell.height) {}
    // False when a pixel falls outside the cell, for the row to be read digit by digit.
    bool draw(long y, uint64_t bits, uint8_t* rows) const {
        bits &= padding;
        if (inside) {
            // Without a branch on the pixels, which no guess foretells.
            put(rows + std::size_t(y) * rowBytes, bits >> left);
            return true;
        }
        if (bits == 0) return true;
        if (y < 0 || y >= height) return false;
        if (left > wordBits || left < -wordBits) return false;
        if (left < 0 && bits >> (64 + left)) return false;
        bits = left >= 0 ? bits >> left : bits << -left;
        if (bits & ~columns) return false;
        put(rows + std::size_t(y) * rowBytes, bits);
        return true;
    }
    // The cell row's bytes from the top of `bits`.
    void put(uint8_t* row, uint64_t bits) const {
        row[0] |= uint8_t(bits >> 56);
        for (std::size_t k = 1; k < rowBytes; k++)
            row[k] |= uint8_t(bits >> (56 - 8 * k));
    }
    long height, left;
    std::size_t rowBytes;
    uint64_t padding, columns; // the box's columns of a row, and the cell's once placed
    bool inside;               // the whole box lies in the cell
};

struct Parser {
    Parser(const TextPieces& pieces, FontError& e) : more(pieces), error(e) {}
    const TextPieces& more;
    FontError& error;
    const char* at = nullptr; // what is left of the current piece
    const char* end = nullptr;
    std::size_t offset = 0; // where `at` stands in the whole text
    bool noMore = false;
    bool tooLong = false; // the reading stopped at a line longer than maxBdfLine
    long lineNumber = 0;
    std::string_view line;  // the current line without its end; valid until the next
    std::size_t lineAt = 0; // where it begins in the text
    std::string carry;      // a line that runs from one piece into the next

    // The next line; false at the end of the text, and at a line too long.
    bool next() {
        lineAt = offset;
        const std::size_t left = std::size_t(end - at);
        if (left == 0) return nextAcrossPieces();
        const char* newline = findNewline(at, std::min(left, maxBdfLine + 1));
        if (newline) {
            line = std::string_view(at, std::size_t(newline - at));
            take(line.size() + 1);
            return finish();
        }
        if (left > maxBdfLine) return lineTooLong();
        return nextAcrossPieces();
    }

    // Whether the line just read ended in CR LF.
    bool endedInCrLf() const { return offset - lineAt == line.size() + 2; }

    // Whether the next line is a bitmap row of exactly `digits` (at most 16) hexadecimal
    // digits and its line feed, and its bits as one number, its first column in the top bit.
    // Nothing is taken: skipRow takes it, or next() reads it as any other line.
    bool peekHexRow(std::size_t digits, uint64_t& bits) const {
        if (std::size_t(end - at) <= digits || at[digits] != '\n') return false;
        uint64_t v = 0;
        if (digits == 2) { // a row of a glyph up to 8 wide, nearly every row there is
            const int high = hexValues[uint8_t(at[0])], low = hexValues[uint8_t(at[1])];
            if ((high | low) < 0) return false;
            v = uint64_t(high << 4 | low) << 56;
        } else if (digits > 0) {
            for (std::size_t d = 0; d < digits; d++) {
                const int h = hexValues[uint8_t(at[d])];
                if (h < 0) return false;
                v = v << 4 | unsigned(h);
            }
            v <<= 64 - 4 * digits;
        }
        bits = v;
        return true;
    }
    // Rows of two digits each, as many as stand in a row from here up to `most`, drawn by
    // `placer` into `rows` (its box wholly in the cell); how many.
    long takeByteRows(long most, const RowPlacer& placer, uint8_t* rows) {
        const char* from = at;
        long n = 0;
        for (; n < most && end - from > 2 && from[2] == '\n'; n++, from += 3) {
            const int high = hexValues[uint8_t(from[0])], low = hexValues[uint8_t(from[1])];
            if ((high | low) < 0) break;
            placer.draw(n, uint64_t(high << 4 | low) << 56, rows);
        }
        take(std::size_t(from - at));
        lineNumber += n;
        return n;
    }
    void skipRow(std::size_t digits) {
        take(digits + 1);
        lineNumber++;
    }

    bool fail(std::string what, std::string detail = {}) {
        error = {"line " + std::to_string(lineNumber), std::move(what), std::move(detail)};
        return false;
    }
    // The text ran out here, unless the reading stopped already for a line too long.
    bool ranOut(std::string what, std::string detail = {}) {
        return tooLong ? false : fail(std::move(what), std::move(detail));
    }

  private:
    void take(std::size_t n) {
        at += n;
        offset += n;
    }
    bool finish() {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lineNumber++;
        return true;
    }
    bool lineTooLong() {
        lineNumber++;
        tooLong = true;
        return fail("line too long", "more than " + std::to_string(maxBdfLine) + " bytes");
    }
    bool nextAcrossPieces() {
        carry.assign(at, end);
        bool any = at != end;
        take(std::size_t(end - at));
        for (;;) {
            if (noMore) break;
            const uint8_t *begin = nullptr, *stop = nullptr;
            if (!more(begin, stop)) {
                noMore = true;
                break;
            }
            at = reinterpret_cast<const char*>(begin);
            end = reinterpret_cast<const char*>(stop);
            if (at == end) continue;
            any = true;
            const std::size_t room = maxBdfLine + 1 - carry.size();
            const std::size_t left = std::size_t(end - at);
            const char* newline = findNewline(at, std::min(left, room));
            const std::size_t part = newline ? std::size_t(newline - at) : std::min(left, room);
            carry.append(at, part);
            if (carry.size() > maxBdfLine) return lineTooLong();
            take(part);
            if (newline) {
                take(1);
                line = carry;
                return finish();
            }
        }
        if (!any) return false;
        line = carry;
        return finish();
    }
};

std::string_view keyword(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] != ' ' && line[n] != '\t')
        n++;
    return line.substr(0, n);
}

// Whether the line's keyword is `word`.
template <std::size_t N> bool is(std::string_view line, const char (&word)[N]) {
    constexpr std::size_t n = N - 1;
    return line.size() >= n && std::memcmp(line.data(), word, n) == 0 &&
           (line.size() == n || line[n] == ' ' || line[n] == '\t');
}

// The whole-number fields from `i` on, read as a stream reads them (each with its sign, the
// digits of the next one may follow at once); false unless there are exactly `n`.
bool numbersFrom(std::string_view line, std::size_t i, std::size_t n, long* out) {
    const std::size_t size = line.size();
    for (std::size_t k = 0; k < n; k++) {
        while (i < size && isSpace(line[i]))
            i++;
        bool negative = false;
        if (i < size && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
        if (i == size || line[i] < '0' || line[i] > '9') return false;
        unsigned long value = 0;
        bool over = false;
        for (; i < size && line[i] >= '0' && line[i] <= '9'; i++) {
            over |= __builtin_mul_overflow(value, 10UL, &value);
            over |= __builtin_add_overflow(value, unsigned(line[i] - '0'), &value);
        }
        if (over || value > (negative ? 1UL + LONG_MAX : LONG_MAX)) return false;
        out[k] = !negative ? long(value) : value == 1UL + LONG_MAX ? LONG_MIN : -long(value);
    }
    while (i < size && isSpace(line[i]))
        i++;
    return i == size;
}

// The same after the line's first word, the keyword.
bool numbers(std::string_view line, std::size_t n, long* out) {
    std::size_t i = 0;
    while (i < line.size() && isSpace(line[i]))
        i++;
    while (i < line.size() && !isSpace(line[i]))
        i++;
    return numbersFrom(line, i, n, out);
}

// A box's width, height and offsets (as BBX and FONTBOUNDINGBOX give them) in their ranges,
// before any sum is made of them.
bool inBox(const long* v) {
    const auto within = [](long x, long lo, long hi) { return x >= lo && x <= hi; };
    return within(v[0], 0, maxBox) && within(v[1], 0, maxBox) &&
           within(v[2], -maxOffset, maxOffset) && within(v[3], -maxOffset, maxOffset);
}

// A property's value: between its double quotes, else the word after the name.
std::string quoted(std::string_view line) {
    const std::size_t a = line.find('"'), b = line.rfind('"');
    if (a != std::string_view::npos && b > a) return std::string(line.substr(a + 1, b - a - 1));
    std::size_t i = 0;
    for (int word = 0; word < 2; word++) {
        while (i < line.size() && isSpace(line[i]))
            i++;
        const std::size_t from = i;
        while (i < line.size() && !isSpace(line[i]))
            i++;
        if (word == 1) return std::string(line.substr(from, i - from));
    }
    return {};
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

struct Reading {
    Parser& p;
    const Box& cell;
    BdfLayout* layout;
    BitmapFont& font;
    // The last BBX line read, and its box: the glyphs of most fonts have the same one.
    std::string lastBbx;
    Box lastBox;
};

bool outsideTheCell(Reading& r, long index) {
    return r.p.fail("glyph outside the cell", "glyph " + std::to_string(index) + " in a cell of " +
                                                  std::to_string(r.cell.width) + " x " +
                                                  std::to_string(r.cell.height));
}

// A row of the box drawn into the cell row `rows`, digit by digit, as the line stands.
bool drawRowByDigits(Reading& r, const Box& box, long index, long y, uint8_t* rows) {
    std::string_view row = r.p.line;
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t'))
        row.remove_suffix(1);
    const std::size_t digits = std::size_t((box.width + 7) / 8) * 2;
    if (row.size() != digits)
        return r.p.fail("bad bitmap row", std::to_string(row.size()) + " hex digits, " +
                                              std::to_string(digits) + " wanted");
    const long left = placementOf(r.cell, box).left;
    for (std::size_t d = 0; d < digits; d++) {
        const int v = hexValues[uint8_t(row[d])];
        if (v < 0) return r.p.fail("bitmap not hexadecimal", "\"" + std::string(row) + "\"");
        for (int bit = 0; bit < 4; bit++) {
            if (!(v & (8 >> bit))) continue;
            const long col = long(d) * 4 + bit;
            if (col >= box.width) continue; // padding of the last byte
            const long x = left + col;
            if (x < 0 || x >= r.cell.width || y < 0 || y >= r.cell.height)
                return outsideTheCell(r, index);
            rows[std::size_t(y) * r.font.rowBytes() + std::size_t(x / 8)] |=
                uint8_t(0x80 >> (x % 8));
        }
    }
    return true;
}

// One glyph from after its STARTCHAR to its ENDCHAR, drawn into the cell at the end of the
// font's glyphs.
bool readGlyph(Reading& r, long index, long& encoding) {
    Parser& p = r.p;
    const Box& cell = r.cell;
    Box box = cell;
    bool haveEncoding = false;
    BdfLayout::Glyph at;
    uint32_t bbxAt = BdfLayout::none;
    const std::size_t first = r.font.glyphs.size();
    r.font.glyphs.resize(first + r.font.glyphBytes());
    while (p.next()) {
        const std::string_view line = p.line;
        if (line.empty()) continue;
        // By the first letter first: most lines of a glyph are its rows.
        const char letter = line[0];
        // The keyword ends where a stream's first word ends: the numbers follow it.
        if (letter == 'E' && is(line, "ENCODING")) {
            long v[2];
            constexpr std::size_t from = sizeof "ENCODING" - 1;
            if (!numbersFrom(line, from, 1, v) && !numbersFrom(line, from, 2, v))
                return p.fail("bad ENCODING");
            encoding = v[0] >= 0 ? v[0] : -1;
            haveEncoding = true;
        } else if (letter == 'B' && is(line, "BBX")) {
            if (line != r.lastBbx) {
                long v[4];
                if (!numbersFrom(line, sizeof "BBX" - 1, 4, v) || !inBox(v))
                    return p.fail("bad BBX");
                r.lastBbx = line;
                r.lastBox = {v[0], v[1], v[2], v[3]};
            }
            box = r.lastBox;
            bbxAt = uint32_t(p.lineAt);
        } else if (letter == 'B' && is(line, "BITMAP")) {
            const uint32_t bitmapAt = uint32_t(p.lineAt);
            const std::size_t digits = std::size_t((box.width + 7) / 8) * 2;
            const bool asWord = box.width <= wordBits;
            const long top = placementOf(cell, box).top;
            const RowPlacer placer(cell, box, top);
            uint8_t* rows = r.font.glyphs.data() + first;
            long row = 0;
            if (digits == 2 && placer.inside)
                row = p.takeByteRows(box.height, placer, rows + std::size_t(top) * placer.rowBytes);
            for (; row < box.height; row++) {
                const long y = top + row;
                uint64_t bits = 0;
                if (asWord && p.peekHexRow(digits, bits) && placer.draw(y, bits, rows)) {
                    p.skipRow(digits);
                    continue;
                }
                if (!p.next())
                    return p.ranOut("cut off in a bitmap", "glyph " + std::to_string(index));
                if (!drawRowByDigits(r, box, index, y, rows)) return false;
            }
            if (at.bitmap == BdfLayout::none) {
                at.bbx = bbxAt;
                at.bitmap = bitmapAt;
                at.rowsEnd = uint32_t(p.offset);
            } else if (r.layout) {
                r.layout->moreBitmaps.push_back(
                    {uint32_t(r.layout->glyphs.size()), bitmapAt, uint32_t(p.offset)});
            }
        } else if (letter == 'E' && is(line, "ENDCHAR")) {
            if (!haveEncoding)
                return p.fail("glyph without ENCODING", "glyph " + std::to_string(index));
            if (at.bitmap == BdfLayout::none) at.bbx = bbxAt;
            at.endChar = uint32_t(p.lineAt);
            if (r.layout) r.layout->glyphs.push_back(at);
            return true;
        } else if ((letter == 'S' && is(line, "STARTCHAR")) ||
                   (letter == 'E' && is(line, "ENDFONT"))) {
            return p.fail("glyph without ENDCHAR", "glyph " + std::to_string(index));
        }
    }
    return p.ranOut("cut off in a glyph", "glyph " + std::to_string(index));
}

bool readFont(Parser& p, bool byteValues, BitmapFont& font, Cells cells, BdfLayout* layout) {
    if (!p.next()) return p.ranOut("not a BDF file");
    if (keyword(p.line) != "STARTFONT") return p.fail("not a BDF file");
    if (layout) layout->crlf = p.endedInCrLf();

    Box cell;
    bool haveCell = false, inProperties = false, endFont = false;
    long declared = -1;
    std::string registry, encoding;
    std::vector<long> encodings;
    Reading r{p, cell, layout, font, {}, {}};
    while (!endFont && p.next()) {
        if (!inProperties && is(p.line, "STARTCHAR")) {
            if (!haveCell) return p.fail("no FONTBOUNDINGBOX", "a glyph comes before it");
            long code = -1;
            if (!readGlyph(r, long(encodings.size()), code)) return false;
            encodings.push_back(code);
            continue;
        }
        const std::string_view key = keyword(p.line);
        if (inProperties) {
            if (key == "ENDPROPERTIES")
                inProperties = false;
            else if (key == "CHARSET_REGISTRY")
                registry = upper(quoted(p.line));
            else if (key == "CHARSET_ENCODING")
                encoding = upper(quoted(p.line));
        } else if (key == "STARTPROPERTIES") {
            inProperties = true;
        } else if (key == "FONTBOUNDINGBOX") {
            long v[4];
            // The glyphs already read were drawn into the first cell.
            if (haveCell) return p.fail("FONTBOUNDINGBOX twice");
            if (!numbers(p.line, 4, v)) return p.fail("bad FONTBOUNDINGBOX");
            if (cells == Cells::any) {
                if (v[0] < 1 || v[0] > mostWidth)
                    return p.fail("width " + std::to_string(v[0]), "not 1 to 32");
                if (v[1] < 1 || v[1] > mostRows)
                    return p.fail("height " + std::to_string(v[1]), "not 1 to 32");
            } else if (cells == Cells::fittable) {
                if (v[0] < fitLeastWidth || v[0] > glyphWidth)
                    return p.fail("width " + std::to_string(v[0]), "not 5 to 8");
                if (v[1] < fitLeastRows || v[1] > fitMostRows)
                    return p.fail("height " + std::to_string(v[1]), "not 1 to 32");
            } else {
                if (v[0] != glyphWidth) return p.fail("width " + std::to_string(v[0]), "not 8");
                if (!usableHeight(v[1]))
                    return p.fail("height " + std::to_string(v[1]), "not 8, 14 or 16");
            }
            if (!inBox(v)) return p.fail("bad FONTBOUNDINGBOX");
            cell = {v[0], v[1], v[2], v[3]};
            haveCell = true;
            // Drawn into its cell's rows from the first glyph on; fitted, into one byte.
            font.height = int(cell.height);
            if (cells == Cells::any) font.width = int(cell.width);
        } else if (key == "CHARS") {
            long v[1];
            if (!numbers(p.line, 1, v) || v[0] < 0) return p.fail("bad CHARS");
            declared = v[0];
            const std::size_t room = std::min(std::size_t(declared), mostReserved);
            encodings.reserve(room);
            if (haveCell) font.glyphs.reserve(room * font.glyphBytes());
            if (layout) layout->glyphs.reserve(room);
        } else if (key == "ENDFONT") {
            endFont = true;
        }
    }
    if (p.tooLong) return false;
    if (!endFont) return p.fail("no ENDFONT");
    if (!haveCell) return p.fail("no FONTBOUNDINGBOX");
    if (encodings.empty()) return p.fail("no glyphs");
    if (declared >= 0 && std::size_t(declared) != encodings.size())
        return p.fail("wrong CHARS count", "CHARS says " + std::to_string(declared) + ", " +
                                               std::to_string(encodings.size()) + " glyphs found");

    bool unicode = registry == "ISO10646" || (registry == "ISO8859" && encoding == "1");
    if (registry.empty())
        unicode = std::any_of(encodings.begin(), encodings.end(), [](long e) { return e > 255; });
    if (byteValues) unicode = false;

    font.codes = unicode ? GlyphCodes::unicode : GlyphCodes::bytes;
    font.code.resize(encodings.size());
    for (std::size_t g = 0; g < encodings.size(); g++) {
        const long e = encodings[g];
        if (e >= 0 && (unicode ? e <= 0x10FFFF : e <= 255)) font.code[g].push_back(char32_t(e));
    }
    if (layout) {
        const long c[4] = {cell.width, cell.height, cell.x, cell.y};
        std::copy(c, c + 4, layout->cell);
        layout->whole = p.offset <= BdfLayout::none;
    }
    return true;
}

// ---- written back

// The glyph's box rows as hexadecimal lines, when every set pixel of the cell rows lies inside
// the box; false otherwise.
bool rowsInBox(const Box& cell, const Box& box, const uint8_t* rows, std::string_view eol,
               std::string& out) {
    const auto [top, left] = placementOf(cell, box);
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
            const int v = hexValues[uint8_t(row[d])] | (8 >> (col % 4));
            row[d] = "0123456789ABCDEF"[v];
        }
        out += row;
        out += eol;
    }
    return true;
}

// The line that starts at `at` (within the text), without its end.
std::string_view lineAt(ByteView text, std::size_t at) {
    const auto* from = reinterpret_cast<const char*>(text.data()) + at;
    const auto* nl = static_cast<const char*>(std::memchr(from, '\n', text.size() - at));
    std::string_view line(from, nl ? std::size_t(nl - from) : text.size() - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Where the line after the one that starts at `at` begins.
std::size_t lineAfter(ByteView text, std::size_t at) {
    const auto* nl =
        static_cast<const uint8_t*>(std::memchr(text.data() + at, '\n', text.size() - at));
    return nl ? std::size_t(nl - text.data()) + 1 : text.size();
}

struct Edit {
    std::size_t from, to; // replaced range of the text
    std::string text;
};

} // namespace

bool isBdf(ByteView data) {
    static const char start[] = "STARTFONT";
    const std::size_t n = sizeof start - 1;
    return data.size() > n && std::memcmp(data.data(), start, n) == 0 &&
           (data[n] == ' ' || data[n] == '\t');
}

bool readBdf(ByteView data, bool byteValues, BitmapFont& font, FontError& error, Cells cells,
             BdfLayout* layout) {
    bool given = false;
    return readBdf(
        [&](const uint8_t*& begin, const uint8_t*& end) {
            if (given) return false;
            given = true;
            begin = data.data();
            end = data.data() + data.size();
            return true;
        },
        byteValues, font, error, cells, layout);
}

bool readBdf(const TextPieces& pieces, bool byteValues, BitmapFont& font, FontError& error,
             Cells cells, BdfLayout* layout) {
    font = BitmapFont{};
    if (layout) *layout = BdfLayout{};
    Parser p{pieces, error};
    if (readFont(p, byteValues, font, cells, layout)) return true;
    font = BitmapFont{};
    if (layout) *layout = BdfLayout{};
    return false;
}

Bytes bdfWithGlyphs(ByteView text, const BdfLayout& layout, const BitmapFont& read,
                    const BitmapFont& edited) {
    const std::size_t h = std::size_t(read.height), count = read.numGlyphs();
    if (!layout.whole || layout.glyphs.size() != count || edited.glyphs.size() != count * h ||
        long(h) != layout.cell[1])
        return {};
    const Box cell{layout.cell[0], layout.cell[1], layout.cell[2], layout.cell[3]};
    const std::string_view eol = layout.crlf ? "\r\n" : "\n";
    const auto within = [&](uint32_t at) { return at == BdfLayout::none || at <= text.size(); };

    std::vector<Edit> edits;
    auto more = layout.moreBitmaps.begin();
    for (std::size_t g = 0; g < count; g++) {
        const uint8_t* now = edited.glyphs.data() + g * h;
        if (std::equal(now, now + h, read.glyphs.begin() + long(g * h))) continue;
        const BdfLayout::Glyph& at = layout.glyphs[g];
        if (!within(at.bbx) || !within(at.bitmap) || !within(at.rowsEnd) || !within(at.endChar))
            return {};
        Box box = cell;
        if (at.bbx != BdfLayout::none) {
            long v[4];
            if (!numbers(lineAt(text, at.bbx), 4, v)) return {};
            box = {v[0], v[1], v[2], v[3]};
        }
        std::string rows;
        if (!rowsInBox(cell, box, now, eol, rows)) {
            // Pixels outside the glyph's own box: the glyph takes the whole cell.
            box = cell;
            rowsInBox(cell, box, now, eol, rows);
            std::string bbx = "BBX " + std::to_string(box.width) + " " +
                              std::to_string(box.height) + " " + std::to_string(box.x) + " " +
                              std::to_string(box.y);
            bbx += eol;
            if (at.bbx != BdfLayout::none) {
                edits.push_back({at.bbx, lineAfter(text, at.bbx), bbx});
            } else {
                const std::size_t before = at.bitmap != BdfLayout::none ? at.bitmap : at.endChar;
                edits.push_back({before, before, bbx});
            }
        }
        if (at.bitmap != BdfLayout::none) {
            edits.push_back({lineAfter(text, at.bitmap), at.rowsEnd, rows});
        } else {
            std::string bitmap = "BITMAP";
            bitmap += eol;
            edits.push_back({at.endChar, at.endChar, bitmap + rows});
        }
        // The new rows are the whole glyph: a later bitmap would be drawn over them.
        while (more != layout.moreBitmaps.end() && more->glyph < g)
            more++;
        for (; more != layout.moreBitmaps.end() && more->glyph == g; more++) {
            if (!within(more->from) || !within(more->to)) return {};
            edits.push_back({more->from, more->to, {}});
        }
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

Bytes writeBdf(const BitmapFont& font, uint16_t codepage) {
    const bool unicode = font.codes == GlyphCodes::unicode;
    const int h = font.height, w = font.width;
    const std::string hs = std::to_string(h), averageWidth = std::to_string(w * 10);
    // The baseline of the usual PC fonts: a quarter of the cell above the bottom, one row for 8.
    const int descent = h == 8 ? 1 : h / 4;
    const std::string box = std::to_string(w) + " " + hs + " 0 " + std::to_string(-descent);
    const std::string registry = unicode ? "ISO10646" : "IBM";
    const std::string encodingName = unicode ? "1" : "CP" + std::to_string(codepage);
    const std::string res = std::to_string(resolution);

    // Each glyph's encoding: a character no other glyph took, a control character only where
    // the glyph has nothing else.
    std::vector<long> encodings(font.numGlyphs(), -1);
    if (unicode) {
        std::set<char32_t> taken;
        for (std::size_t g = 0; g < font.numGlyphs(); g++) {
            const auto& chars = font.code[g];
            auto pick = std::find_if(chars.begin(), chars.end(),
                                     [](char32_t c) { return c >= 0x20 && c != 0x7F; });
            if (pick == chars.end() && !chars.empty()) pick = chars.begin();
            if (pick != chars.end() && taken.insert(*pick).second) encodings[g] = long(*pick);
        }
    } else {
        for (std::size_t g = 0; g < font.numGlyphs(); g++)
            encodings[g] = long(g);
    }

    std::string out = "STARTFONT 2.1\n";
    out += "FONT -VORLA-CP" + std::to_string(codepage) + "-Medium-R-Normal--" + hs + "-" + hs +
           "0-" + res + "-" + res + "-C-" + averageWidth + "-" + registry + "-" + encodingName +
           "\n";
    out += "SIZE " + hs + " " + res + " " + res + "\n";
    out += "FONTBOUNDINGBOX " + box + "\n";
    out += "STARTPROPERTIES 10\n";
    out += "FONT_ASCENT " + std::to_string(h - descent) + "\n";
    out += "FONT_DESCENT " + std::to_string(descent) + "\n";
    out += "PIXEL_SIZE " + hs + "\n";
    out += "POINT_SIZE " + hs + "0\n";
    out += "RESOLUTION_X " + res + "\n";
    out += "RESOLUTION_Y " + res + "\n";
    out += "SPACING \"C\"\n";
    out += "AVERAGE_WIDTH " + averageWidth + "\n";
    out += "CHARSET_REGISTRY \"" + registry + "\"\n";
    out += "CHARSET_ENCODING \"" + encodingName + "\"\n";
    out += "ENDPROPERTIES\n";
    out += "CHARS " + std::to_string(font.numGlyphs()) + "\n";
    const std::string swidth = "SWIDTH " + std::to_string(w * 72000 / (h * resolution)) +
                               " 0\nDWIDTH " + std::to_string(w) + " 0\nBBX " + box + "\nBITMAP\n";
    const std::size_t rowBytes = font.rowBytes();
    char name[32];
    for (std::size_t g = 0; g < font.numGlyphs(); g++) {
        if (unicode && encodings[g] >= 0)
            std::snprintf(name, sizeof name, "U+%04lX", encodings[g]);
        else
            std::snprintf(name, sizeof name, "byte%02zX", g);
        out += "STARTCHAR " + std::string(name) + "\n";
        out += encodings[g] >= 0 ? "ENCODING " + std::to_string(encodings[g]) + "\n"
                                 : "ENCODING -1 " + std::to_string(g) + "\n";
        out += swidth;
        const uint8_t* rows = font.glyphs.data() + g * font.glyphBytes();
        for (int r = 0; r < h; r++) {
            for (std::size_t k = 0; k < rowBytes; k++) {
                std::snprintf(name, sizeof name, "%02X",
                              unsigned(rows[std::size_t(r) * rowBytes + k]));
                out += name;
            }
            out += '\n';
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return Bytes(out.begin(), out.end());
}
