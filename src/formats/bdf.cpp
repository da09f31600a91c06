#include "formats/bdf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>

namespace {

constexpr long maxBox = 256; // far beyond any character cell; keeps a wild box from allocating
// An offset this far from the cell puts every pixel outside it; within it, the sums that place
// a glyph stay far inside the range of long.
constexpr long maxOffset = 4 * maxBox;
constexpr int resolution = 75;

struct Box {
    long width = 0, height = 0, x = 0, y = 0;
};

struct Parser {
    Parser(const TextPieces& pieces, FontError& e) : more(pieces), error(e) {}
    const TextPieces& more;
    FontError& error;
    const uint8_t* at = nullptr; // what is left of the current piece
    const uint8_t* end = nullptr;
    bool noMore = false;
    bool tooLong = false; // the reading stopped at a line longer than maxBdfLine
    long lineNumber = 0;
    std::string line;

    // The next line without its end; false at the end of the text, and at a line too long.
    bool next() {
        line.clear();
        bool any = false;
        for (;;) {
            if (at == end) {
                if (noMore || !more(at, end)) {
                    noMore = true;
                    break;
                }
                continue;
            }
            any = true;
            const auto* newline =
                static_cast<const uint8_t*>(std::memchr(at, '\n', std::size_t(end - at)));
            const uint8_t* stop = newline ? newline : end;
            if (line.size() + std::size_t(stop - at) > maxBdfLine) {
                lineNumber++;
                tooLong = true;
                return fail("line too long", "more than " + std::to_string(maxBdfLine) + " bytes");
            }
            line.append(reinterpret_cast<const char*>(at), std::size_t(stop - at));
            at = newline ? newline + 1 : end;
            if (newline) break;
        }
        if (!any) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lineNumber++;
        return true;
    }
    bool fail(std::string what, std::string detail = {}) {
        error = {"line " + std::to_string(lineNumber), std::move(what), std::move(detail)};
        return false;
    }
    // The text ran out here, unless the reading stopped already for a line too long.
    bool ranOut(std::string what, std::string detail = {}) {
        return tooLong ? false : fail(std::move(what), std::move(detail));
    }
};

std::string keyword(const std::string& line) {
    const std::size_t end = line.find_first_of(" \t");
    return line.substr(0, end);
}

// The whole-number fields after the keyword; false unless there are exactly `n`.
bool numbers(const std::string& line, std::size_t n, long* out) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    for (std::size_t k = 0; k < n; k++)
        if (!(in >> out[k])) return false;
    return !(in >> word);
}

// A box's width, height and offsets (as BBX and FONTBOUNDINGBOX give them) in their ranges,
// before any sum is made of them.
bool inBox(const long* v) {
    const auto within = [](long x, long lo, long hi) { return x >= lo && x <= hi; };
    return within(v[0], 0, maxBox) && within(v[1], 0, maxBox) &&
           within(v[2], -maxOffset, maxOffset) && within(v[3], -maxOffset, maxOffset);
}

// A property's value: between its double quotes, else the word after the name.
std::string quoted(const std::string& line) {
    const std::size_t a = line.find('"'), b = line.rfind('"');
    if (a != std::string::npos && b > a) return line.substr(a + 1, b - a - 1);
    std::istringstream in(line);
    std::string name, value;
    in >> name >> value;
    return value;
}

bool hexDigit(char c, int& v) {
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return false;
    return true;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

struct Glyph {
    long encoding = -1;
    Bytes rows; // cell rows
};

// One glyph from after its STARTCHAR to its ENDCHAR, drawn into the cell.
bool readGlyph(Parser& p, const Box& cell, long index, Glyph& glyph) {
    Box box = cell;
    bool haveEncoding = false;
    glyph.rows.assign(std::size_t(cell.height), 0);
    while (p.next()) {
        const std::string key = keyword(p.line);
        if (key == "ENCODING") {
            long v[2];
            if (!numbers(p.line, 1, v) && !numbers(p.line, 2, v)) return p.fail("bad ENCODING");
            glyph.encoding = v[0] >= 0 ? v[0] : -1;
            haveEncoding = true;
        } else if (key == "BBX") {
            long v[4];
            if (!numbers(p.line, 4, v) || !inBox(v)) return p.fail("bad BBX");
            box = {v[0], v[1], v[2], v[3]};
        } else if (key == "BITMAP") {
            const std::size_t digits = std::size_t((box.width + 7) / 8) * 2;
            // The glyph's top row stands this far below the cell's top.
            const long top = (cell.height + cell.y) - (box.y + box.height);
            const long left = box.x - cell.x;
            for (long r = 0; r < box.height; r++) {
                if (!p.next())
                    return p.ranOut("cut off in a bitmap", "glyph " + std::to_string(index));
                std::string row = p.line;
                while (!row.empty() && (row.back() == ' ' || row.back() == '\t'))
                    row.pop_back();
                if (row.size() != digits)
                    return p.fail("bad bitmap row", std::to_string(row.size()) + " hex digits, " +
                                                        std::to_string(digits) + " wanted");
                for (std::size_t d = 0; d < digits; d++) {
                    int v;
                    if (!hexDigit(row[d], v))
                        return p.fail("bitmap not hexadecimal", "\"" + row + "\"");
                    for (int bit = 0; bit < 4; bit++) {
                        if (!(v & (8 >> bit))) continue;
                        const long col = long(d) * 4 + bit;
                        if (col >= box.width) continue; // padding of the last byte
                        const long x = left + col, y = top + r;
                        if (x < 0 || x >= cell.width || y < 0 || y >= cell.height)
                            return p.fail("glyph outside the cell",
                                          "glyph " + std::to_string(index) + " in a cell of " +
                                              std::to_string(cell.width) + " x " +
                                              std::to_string(cell.height));
                        glyph.rows[std::size_t(y)] |= uint8_t(0x80 >> x);
                    }
                }
            }
        } else if (key == "ENDCHAR") {
            if (!haveEncoding)
                return p.fail("glyph without ENCODING", "glyph " + std::to_string(index));
            return true;
        } else if (key == "STARTCHAR" || key == "ENDFONT") {
            return p.fail("glyph without ENDCHAR", "glyph " + std::to_string(index));
        }
    }
    return p.ranOut("cut off in a glyph", "glyph " + std::to_string(index));
}

} // namespace

bool isBdf(ByteView data) {
    static const char start[] = "STARTFONT";
    const std::size_t n = sizeof start - 1;
    return data.size() > n && std::memcmp(data.data(), start, n) == 0 &&
           (data[n] == ' ' || data[n] == '\t');
}

bool readBdf(ByteView data, bool byteValues, BitmapFont& font, FontError& error, Cells cells) {
    bool given = false;
    return readBdf(
        [&](const uint8_t*& begin, const uint8_t*& end) {
            if (given) return false;
            given = true;
            begin = data.data();
            end = data.data() + data.size();
            return true;
        },
        byteValues, font, error, cells);
}

bool readBdf(const TextPieces& pieces, bool byteValues, BitmapFont& font, FontError& error,
             Cells cells) {
    font = BitmapFont{};
    Parser p{pieces, error};
    if (!p.next()) return p.ranOut("not a BDF file");
    if (keyword(p.line) != "STARTFONT") return p.fail("not a BDF file");

    Box cell;
    bool haveCell = false, inProperties = false, endFont = false;
    long declared = -1;
    std::string registry, encoding;
    std::vector<Glyph> glyphs;
    while (!endFont && p.next()) {
        const std::string key = keyword(p.line);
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
            if (cells == Cells::fittable) {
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
        } else if (key == "CHARS") {
            long v[1];
            if (!numbers(p.line, 1, v) || v[0] < 0) return p.fail("bad CHARS");
            declared = v[0];
        } else if (key == "STARTCHAR") {
            if (!haveCell) return p.fail("no FONTBOUNDINGBOX", "a glyph comes before it");
            Glyph g;
            if (!readGlyph(p, cell, long(glyphs.size()), g)) return false;
            glyphs.push_back(std::move(g));
        } else if (key == "ENDFONT") {
            endFont = true;
        }
    }
    if (p.tooLong) return false;
    if (!endFont) return p.fail("no ENDFONT");
    if (!haveCell) return p.fail("no FONTBOUNDINGBOX");
    if (glyphs.empty()) return p.fail("no glyphs");
    if (declared >= 0 && std::size_t(declared) != glyphs.size())
        return p.fail("wrong CHARS count", "CHARS says " + std::to_string(declared) + ", " +
                                               std::to_string(glyphs.size()) + " glyphs found");

    bool unicode = registry == "ISO10646" || (registry == "ISO8859" && encoding == "1");
    if (registry.empty())
        unicode = std::any_of(glyphs.begin(), glyphs.end(),
                              [](const Glyph& g) { return g.encoding > 255; });
    if (byteValues) unicode = false;

    font.height = int(cell.height);
    font.codes = unicode ? GlyphCodes::unicode : GlyphCodes::bytes;
    for (const Glyph& g : glyphs) {
        font.glyphs.insert(font.glyphs.end(), g.rows.begin(), g.rows.end());
        std::vector<char32_t> code;
        if (g.encoding >= 0 && (unicode ? g.encoding <= 0x10FFFF : g.encoding <= 255))
            code.push_back(char32_t(g.encoding));
        font.code.push_back(std::move(code));
    }
    return true;
}

Bytes writeBdf(const BitmapFont& font, uint16_t codepage) {
    const bool unicode = font.codes == GlyphCodes::unicode;
    const int h = font.height;
    const std::string hs = std::to_string(h);
    // The baseline of the usual PC fonts: a quarter of the cell above the bottom, one row for 8.
    const int descent = h == 8 ? 1 : h / 4;
    const std::string box = "8 " + hs + " 0 " + std::to_string(-descent);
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
           "0-" + res + "-" + res + "-C-80-" + registry + "-" + encodingName + "\n";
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
    out += "AVERAGE_WIDTH 80\n";
    out += "CHARSET_REGISTRY \"" + registry + "\"\n";
    out += "CHARSET_ENCODING \"" + encodingName + "\"\n";
    out += "ENDPROPERTIES\n";
    out += "CHARS " + std::to_string(font.numGlyphs()) + "\n";
    const std::string swidth = "SWIDTH " + std::to_string(glyphWidth * 72000 / (h * resolution)) +
                               " 0\nDWIDTH 8 0\nBBX " + box + "\nBITMAP\n";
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
        for (int r = 0; r < h; r++) {
            std::snprintf(name, sizeof name, "%02X\n",
                          unsigned(font.glyphs[g * std::size_t(h) + std::size_t(r)]));
            out += name;
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return Bytes(out.begin(), out.end());
}
