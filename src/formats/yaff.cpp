#include "formats/yaff.h"

#include "formats/code_page_font.h"
#include "formats/codepage_map.h"
#include "formats/raw_font.h"
#include "model/font_format.h"
#include "model/fontset.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <set>
#include <string_view>

namespace {

constexpr std::size_t longestLine = 1024;
constexpr int widestGlyph = 32, tallestGlyph = 32;
constexpr std::size_t mostLabels = 1024;                 // on one glyph
constexpr std::size_t mostGlyphs = std::size_t(1) << 18; // in one file, more than any font has
constexpr std::size_t mostFonts = 48;                    // a font set's 16 code pages at 3 heights
constexpr std::size_t namesTold = 6;                     // of the properties left out
constexpr char32_t lastCharacter = 0x10FFFF;
constexpr uint16_t tableWithoutEncoding = 437;
constexpr char rowIndent[] = "    ";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}
std::string_view trim(std::string_view s) {
    s = trimRight(s);
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isKeyChar(char c) {
    return isAsciiLetter(c) || isDigit(c) || c == '_' || c == '-' || c == '.';
}
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string hexCode(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
    return text;
}

struct Line {
    std::size_t number = 0;
    std::string_view text; // without its end
};

// The file's lines, each checked to be UTF-8 without control characters or noncharacters.
class Lines {
  public:
    Lines(ByteView data, FontError& error) : data_(data), error_(error) {
        if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at_ = 3;
    }
    // The next line without taking it; false at the end and at a line that cannot be read.
    bool peek(Line& line) {
        if (!pending_ && !failed_) pending_ = read(next_);
        line = next_;
        return pending_;
    }
    bool next(Line& line) {
        const bool got = peek(line);
        pending_ = false;
        return got;
    }
    bool failed() const { return failed_; }
    std::size_t number() const { return number_; }

  private:
    bool fail(std::size_t number, std::string what, std::string detail = {}) {
        error_ = {"line " + std::to_string(number), std::move(what), std::move(detail)};
        failed_ = true;
        return false;
    }
    bool read(Line& line) {
        if (at_ >= data_.size()) return false;
        std::size_t end = at_;
        while (end < data_.size() && data_[end] != '\n' && data_[end] != '\r') {
            if (end - at_ == longestLine)
                return fail(number_ + 1, "line too long",
                            "more than " + std::to_string(longestLine) + " bytes");
            end++;
        }
        line.number = ++number_;
        line.text = std::string_view(reinterpret_cast<const char*>(data_.data()) + at_, end - at_);
        at_ = end;
        if (at_ < data_.size()) {
            const bool crlf =
                data_[at_] == '\r' && at_ + 1 < data_.size() && data_[at_ + 1] == '\n';
            at_ += crlf ? 2 : 1;
        }
        // Rows and labels are ASCII: only a line with more is decoded.
        bool ascii = true;
        for (char ch : line.text) {
            const uint8_t c = uint8_t(ch);
            if (c >= 0x80) ascii = false;
            if ((c < 0x20 && c != '\t') || c == 0x7F)
                return fail(line.number, "control character", hexCode(c));
        }
        if (ascii) return true;
        if (!decodeUtf8(line.text, chars_)) return fail(line.number, "not UTF-8");
        for (char32_t c : chars_) {
            if (isControl(c) && c != '\t')
                return fail(line.number, "control character", hexCode(c));
            if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
                return fail(line.number, "noncharacter", hexCode(c));
        }
        return true;
    }

    ByteView data_;
    FontError& error_;
    std::size_t at_ = 0, number_ = 0;
    Line next_;
    bool pending_ = false, failed_ = false;
    std::u32string chars_;
};

enum class Kind { end, blank, comment, separator, indented, head };

Kind kindOf(std::string_view text) {
    if (trim(text).empty()) return Kind::blank;
    if (text[0] == '#') return Kind::comment;
    if (isBlank(text[0])) return Kind::indented;
    if (trimRight(text) == "---") return Kind::separator;
    return Kind::head;
}

// `key: value` on one line; false for any other line.
bool inlineProperty(std::string_view text, std::string_view& key, std::string_view& value) {
    std::size_t k = 0;
    while (k < text.size() && isKeyChar(text[k]))
        k++;
    std::size_t colon = k;
    while (colon < text.size() && isBlank(text[colon]))
        colon++;
    if (k == 0 || colon == text.size() || text[colon] != ':') return false;
    value = trim(text.substr(colon + 1));
    key = text.substr(0, k);
    return !value.empty();
}

// What comes before the colon that ends a label line (or a property's key line); false where
// the line does not end in a colon.
bool headText(std::string_view text, std::string_view& head) {
    const std::string_view s = trimRight(text);
    if (s.empty() || s.back() != ':') return false;
    head = trimRight(s.substr(0, s.size() - 1));
    return true;
}

bool isKey(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isKeyChar); }

// A key as it is compared: letters in lower case, `_` as `-`.
std::string normalKey(std::string_view key) {
    std::string k(key);
    for (char& c : k) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    return k;
}

// The pixels of an indented line, "-" for the empty glyph; empty when it holds anything else.
std::string_view glyphRow(std::string_view text) {
    const std::string_view s = trim(text);
    if (s == "-") return s;
    const bool pixels =
        !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '.' || c == '@'; });
    return pixels ? s : std::string_view();
}

std::string_view indentOf(std::string_view text) {
    std::size_t k = 0;
    while (k < text.size() && isBlank(text[k]))
        k++;
    return text.substr(0, k);
}

// What the labels of one glyph say.
struct Labels {
    std::vector<uint32_t> codepoints; // each a label of one number
    std::vector<char32_t> characters; // each a label of one character
    std::size_t sequences = 0;        // labels of several numbers or characters
    std::size_t tags = 0;
    std::size_t count = 0;
};

// A codepoint: decimal, 0x hexadecimal or 0o octal, at most 32 bits.
bool codepointNumber(std::string_view e, uint32_t& value) {
    int base = 10;
    if (e.size() > 2 && e[0] == '0' && (e[1] == 'x' || e[1] == 'X')) {
        base = 16;
        e.remove_prefix(2);
    } else if (e.size() > 2 && e[0] == '0' && (e[1] == 'o' || e[1] == 'O')) {
        base = 8;
        e.remove_prefix(2);
    }
    if (e.empty()) return false;
    uint64_t v = 0;
    for (char c : e) {
        const int d = hexValue(c);
        if (d < 0 || d >= base) return false;
        v = v * uint64_t(base) + uint64_t(d);
        if (v > 0xFFFFFFFFu) return false;
    }
    value = uint32_t(v);
    return true;
}

struct LabelError {
    std::string what, detail;
};

bool codepointLabel(std::string_view text, Labels& labels, LabelError& error) {
    std::vector<uint32_t> values;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        const std::string_view e = trim(text.substr(from, comma - from));
        uint32_t v = 0;
        if (!codepointNumber(e, v)) {
            error = {"bad codepoint", "\"" + std::string(e) + "\""};
            return false;
        }
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (values.size() == 1) {
        labels.codepoints.push_back(values[0]);
        return true;
    }
    if (std::any_of(values.begin(), values.end(), [](uint32_t v) { return v > 255; })) {
        error = {"bad codepoint", "each of several must be below 256"};
        return false;
    }
    labels.sequences++;
    return true;
}

bool characterCode(char32_t c) { return c <= lastCharacter && !(c >= 0xD800 && c <= 0xDFFF); }

// Elements `u+HEX` or in single quotes, separated by commas.
bool characterElements(std::string_view text, std::u32string& out, LabelError& error) {
    std::size_t at = 0;
    std::u32string part;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            at++;
        if (at < text.size() && text[at] == '\'') {
            // The element ends at the quote that the label's end or a comma follows.
            std::size_t close = std::string_view::npos;
            for (std::size_t q = at + 1; q < text.size() && close == std::string_view::npos; q++) {
                const std::string_view rest = trim(text.substr(q + 1));
                if (text[q] == '\'' && (rest.empty() || rest[0] == ',')) close = q;
            }
            if (close == std::string_view::npos || close == at + 1) {
                error = {"bad character label", "a quote not closed, or nothing in it"};
                return false;
            }
            decodeUtf8(text.substr(at + 1, close - at - 1), part); // the line was checked
            out += part;
            at = close + 1;
        } else if (at + 2 < text.size() && (text[at] == 'u' || text[at] == 'U') &&
                   text[at + 1] == '+' && hexValue(text[at + 2]) >= 0) {
            at += 2;
            char32_t c = 0;
            for (; at < text.size() && hexValue(text[at]) >= 0; at++) {
                c = c << 4 | char32_t(hexValue(text[at]));
                if (c > lastCharacter) break;
            }
            if (!characterCode(c)) {
                error = {"bad character label", "beyond U+10FFFF, or a surrogate"};
                return false;
            }
            out += c;
        } else {
            error = {"bad character label", "each part u+ and hexadecimal digits, or in quotes"};
            return false;
        }
        while (at < text.size() && isBlank(text[at]))
            at++;
        if (at == text.size()) return true;
        if (text[at] != ',') {
            error = {"bad character label", "parts are separated by commas"};
            return false;
        }
        at++;
    }
}

bool parseLabel(std::string_view text, Labels& labels, LabelError& error) {
    if (text.empty()) return true; // a glyph may have no label at all
    if (labels.count == mostLabels) {
        error = {"too many labels", "more than " + std::to_string(mostLabels) + " on a glyph"};
        return false;
    }
    labels.count++;
    if (isDigit(text[0])) return codepointLabel(text, labels, error);
    std::u32string chars;
    decodeUtf8(text, chars); // the line was checked
    const bool uplus = text.size() >= 2 && (text[0] == 'u' || text[0] == 'U') && text[1] == '+';
    if (chars.size() > 1 && (text[0] == '\'' || uplus)) {
        chars.clear();
        if (!characterElements(text, chars, error)) return false;
    }
    if (chars.size() > 1 && (text[0] == '\'' || uplus || uint8_t(text[0]) >= 0x80)) {
        labels.sequences++;
        return true;
    }
    if (chars.size() == 1) {
        labels.characters.push_back(chars[0]);
        return true;
    }
    const bool doubleQuoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    if (doubleQuoted || (isAsciiLetter(text[0]) && isKey(text))) {
        labels.tags++;
        return true;
    }
    error = {"not a label", "\"" + std::string(text) + "\""};
    return false;
}

// The code page an encoding names: "cp850", "oem-850", "ibm850", "850".
std::optional<uint16_t> codePageNamed(std::string_view value) {
    const std::string v = normalKey(value);
    std::string_view digits = v;
    for (std::string_view prefix : {"cp-", "cp", "oem-", "ibm-", "ibm", "dos-"})
        if (digits.substr(0, prefix.size()) == prefix) {
            digits.remove_prefix(prefix.size());
            break;
        }
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    const unsigned long n = std::stoul(std::string(digits));
    if (n > 0xFFFF) return std::nullopt;
    return uint16_t(n);
}

bool namesUnicode(std::string_view value) {
    const std::string v = normalKey(value);
    return v == "unicode" || v == "iso10646" || v == "iso10646-1";
}

// A device name as written, bytes outside printable ASCII (and `\` and `"`) as \xNN.
std::string deviceText(std::string_view name) {
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty()) return "\" \""; // blanks alone
    std::string out;
    for (char ch : name) {
        const uint8_t c = uint8_t(ch);
        if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        } else {
            out += ch;
        }
    }
    // A value loses the blanks around it, unless it is quoted.
    if (out[0] == ' ') out = "\"" + out + "\"";
    return out;
}

std::string deviceBytes(std::string_view text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); k++) {
        if (text[k] == '\\' && k + 3 < text.size() && text[k + 1] == 'x' &&
            hexValue(text[k + 2]) >= 0 && hexValue(text[k + 3]) >= 0) {
            out += char(hexValue(text[k + 2]) << 4 | hexValue(text[k + 3]));
            k += 3;
        } else {
            out += text[k];
        }
    }
    return out;
}

// The character a byte's glyph shows, for its label: the picture of a control code, else the
// byte's own character; noCharacter for none.
char32_t shownCharacter(uint16_t codepage, uint8_t byte) {
    for (char32_t c : byteCharacters(codepage, byte))
        if (!isControl(c) && !(c >= directGlyphBase && c < directGlyphBase + 256)) return c;
    return noCharacter;
}

// A font as its lines are read.
struct FontBuild {
    std::size_t line = 0; // where it begins
    std::optional<uint16_t> codepage;
    bool unicode = false;
    std::string device;
    int width = 0, height = 0; // of its glyphs, once one has pixels
    std::size_t widthLine = 0;
    struct Glyph {
        std::vector<uint32_t> codepoints;
        std::vector<char32_t> characters;
        std::size_t rowsAt = 0; // in `rows`; none for the empty glyph
        bool empty = false;
    };
    std::vector<Glyph> glyphs;
    std::vector<uint32_t> rows; // every glyph's pixels, the leftmost in the top bit
};

class Reader {
  public:
    Reader(ByteView data, YaffRead& read, FontError& error, Cells cells)
        : lines_(data, error), read_(read), error_(error), cells_(cells) {}

    bool run() {
        read_ = YaffRead{};
        do {
            if (read_.fonts.size() == mostFonts)
                return fail(lines_.number() + 1, "too many fonts",
                            "more than the " + std::to_string(mostFonts) + " of a font set");
            if (!font()) return false;
        } while (separated_);
        tellLeftOut();
        return true;
    }

  private:
    bool fail(std::size_t line, std::string what, std::string detail = {}) {
        error_ = {"line " + std::to_string(line), std::move(what), std::move(detail)};
        return false;
    }
    bool failLabel(std::size_t line, LabelError e) {
        return fail(line, std::move(e.what), std::move(e.detail));
    }

    Kind peek(Line& line) {
        if (!lines_.peek(line)) return Kind::end;
        return kindOf(line.text);
    }

    // One font: its properties, then its glyphs, up to a separator or the end.
    bool font() {
        FontBuild f;
        f.line = lines_.number() + 1;
        separated_ = false;
        Line line;
        bool inGlyphs = false;
        while (true) {
            const Kind kind = peek(line);
            if (lines_.failed()) return false;
            if (kind == Kind::end) break;
            if (kind == Kind::separator) {
                lines_.next(line);
                separated_ = true;
                break;
            }
            if (kind == Kind::blank || kind == Kind::comment) {
                comments_ |= kind == Kind::comment;
                lines_.next(line);
                continue;
            }
            if (kind == Kind::indented)
                return fail(line.number, "indented line out of place",
                            "glyph rows follow labels, property values a key");
            std::string_view key, value;
            if (inlineProperty(line.text, key, value)) {
                if (inGlyphs)
                    return fail(line.number, "property after the glyphs",
                                "a font's properties come first");
                lines_.next(line);
                property(f, key, unquoted(value));
                continue;
            }
            std::string_view head;
            if (!headText(line.text, head))
                return fail(line.number, "not a label, property or comment");
            lines_.next(line);
            // A key line is a property's when the lines under it are not glyph rows.
            Line under;
            if (!inGlyphs && isKey(head) && isAsciiLetter(head[0]) &&
                peek(under) == Kind::indented && glyphRow(under.text).empty()) {
                if (!multiLineProperty(f, head)) return false;
                continue;
            }
            inGlyphs = true;
            if (!glyph(f, line, head)) return false;
        }
        if (lines_.failed()) return false;
        return finish(f);
    }

    // A value's lines in double quotes are taken as they stand between them.
    static std::string unquoted(std::string_view value) {
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }

    bool multiLineProperty(FontBuild& f, std::string_view key) {
        std::string value;
        Line line;
        while (peek(line) == Kind::indented) {
            lines_.next(line);
            // Only the values kept are kept whole; of the rest their key is enough.
            if (value.size() <= longestLine)
                value += (value.empty() ? "" : "\n") + unquoted(trim(line.text));
        }
        if (lines_.failed()) return false;
        property(f, key, value);
        return true;
    }

    void property(FontBuild& f, std::string_view key, const std::string& value) {
        const std::string k = normalKey(key);
        if (k == "encoding") {
            f.codepage = codePageNamed(value);
            f.unicode = !f.codepage && namesUnicode(value);
            if (f.codepage || f.unicode) return;
        } else if (k == "device") {
            const std::string bytes = deviceBytes(value);
            if (bytes.size() <= 8) {
                f.device = bytes;
                return;
            }
        }
        if (std::find(propertiesLeftOut_.begin(), propertiesLeftOut_.end(), k) ==
            propertiesLeftOut_.end())
            propertiesLeftOut_.push_back(k);
    }

    // A glyph definition from its first label on (`head`, on `first`).
    bool glyph(FontBuild& f, const Line& first, std::string_view head) {
        Labels labels;
        LabelError bad;
        if (!parseLabel(head, labels, bad)) return failLabel(first.number, bad);
        Line line;
        while (true) {
            const Kind kind = peek(line);
            if (kind == Kind::comment) {
                comments_ = true;
                lines_.next(line);
                continue;
            }
            std::string_view key, value, more;
            if (kind != Kind::head || inlineProperty(line.text, key, value) ||
                !headText(line.text, more))
                break;
            lines_.next(line);
            if (!parseLabel(more, labels, bad)) return failLabel(line.number, bad);
        }
        const Kind under = peek(line);
        if (lines_.failed()) return false;
        if (under != Kind::indented || glyphRow(line.text).empty())
            return fail(under == Kind::end ? lines_.number() : line.number, "no glyph",
                        "labels are followed by the rows of their glyph");
        if (f.glyphs.size() == mostGlyphs)
            return fail(line.number, "too many glyphs",
                        "more than " + std::to_string(mostGlyphs) + " in a file");
        tags_ |= labels.tags > 0;
        sequences_ += labels.sequences;

        FontBuild::Glyph g;
        g.codepoints = std::move(labels.codepoints);
        g.characters = std::move(labels.characters);
        g.rowsAt = f.rows.size();
        const std::string_view indent = indentOf(line.text);
        const std::size_t top = line.number;
        int width = -1, height = 0;
        while (peek(line) == Kind::indented) {
            const std::string_view row = glyphRow(line.text);
            if (row.empty()) break; // a glyph property's line, or a bad one: told below
            if (indentOf(line.text) != indent)
                return fail(line.number, "glyph rows not in line", "each row's indent the same");
            if (g.empty || (row == "-" && height > 0))
                return fail(line.number, "bad glyph", "\"-\" is the empty glyph's only row");
            lines_.next(line);
            if (row == "-") {
                g.empty = true;
                continue;
            }
            if (width >= 0 && int(row.size()) != width)
                return fail(line.number, "bad glyph",
                            "rows of " + std::to_string(width) + " and " +
                                std::to_string(row.size()) + " pixels");
            width = int(row.size());
            if (width > widestGlyph || ++height > tallestGlyph)
                return fail(line.number, "glyph too large",
                            "more than " + std::to_string(widestGlyph) + " x " +
                                std::to_string(tallestGlyph) + " pixels");
            uint32_t bits = 0;
            for (std::size_t x = 0; x < row.size(); x++)
                if (row[x] == '@') bits |= uint32_t(0x80000000) >> x;
            f.rows.push_back(bits);
        }
        if (peek(line) == Kind::indented)
            return fail(line.number, "bad glyph row", "only . and @, or - alone");
        if (lines_.failed() || !glyphProperties(indent)) return false;
        if (!g.empty && !cell(f, top, width, height)) return false;
        f.glyphs.push_back(std::move(g));
        return true;
    }

    // Every glyph of a font of one size, the size a code page's font may have.
    bool cell(FontBuild& f, std::size_t line, int width, int height) {
        if (f.width == 0) {
            const bool fit = cells_ == Cells::fittable;
            if (fit ? width < fitLeastWidth || width > glyphWidth : width != glyphWidth)
                return fail(line, "width " + std::to_string(width), fit ? "not 5 to 8" : "not 8");
            if (fit ? height < fitLeastRows || height > fitMostRows : !usableHeight(height))
                return fail(line, "height " + std::to_string(height),
                            fit ? "not 1 to 32" : "not 8, 14 or 16");
            f.width = width;
            f.height = height;
            f.widthLine = line;
            return true;
        }
        if (width == f.width && height == f.height) return true;
        return fail(line, "glyph of another size",
                    std::to_string(width) + " x " + std::to_string(height) + ", the font's " +
                        std::to_string(f.width) + " x " + std::to_string(f.height) + " from line " +
                        std::to_string(f.widthLine));
    }

    // What may follow a glyph after a blank line: its own properties, at its indent.
    bool glyphProperties(std::string_view indent) {
        Line line;
        Kind kind = peek(line);
        bool inValue = false;
        while (kind == Kind::blank || kind == Kind::indented) {
            if (kind == Kind::indented) {
                const std::string_view own = indentOf(line.text);
                std::string_view key, value, head;
                const std::string_view text = line.text.substr(own.size());
                if (own == indent && !glyphRow(line.text).empty())
                    return fail(line.number, "glyph rows after a blank line",
                                "a glyph's rows stand together");
                if (own == indent &&
                    (inlineProperty(text, key, value) || (headText(text, head) && isKey(head)))) {
                    glyphProperties_ = true;
                    inValue = value.empty();
                } else if (!(inValue && own.size() > indent.size() &&
                             own.substr(0, indent.size()) == indent)) {
                    return fail(line.number, "indented line out of place",
                                "a glyph's properties stand at its rows' indent");
                }
            }
            lines_.next(line);
            kind = peek(line);
        }
        return !lines_.failed();
    }

    bool finish(FontBuild& f) {
        if (f.glyphs.empty())
            return fail(f.line, "no glyphs", read_.fonts.empty() ? "" : "after a \"---\"");
        if (f.width == 0) return fail(f.line, "no glyph with rows", "only empty ones");
        YaffFont y;
        y.line = f.line;
        y.codepage = f.codepage;
        y.device = f.device;
        BitmapFont& font = y.font;
        font.height = f.height;
        const bool anyCodepoint = std::any_of(f.glyphs.begin(), f.glyphs.end(),
                                              [](const auto& g) { return !g.codepoints.empty(); });
        font.codes = f.unicode || !anyCodepoint ? GlyphCodes::unicode : GlyphCodes::bytes;
        const bool anyCharacter = std::any_of(f.glyphs.begin(), f.glyphs.end(),
                                              [](const auto& g) { return !g.characters.empty(); });
        if (!anyCodepoint && !anyCharacter) font.codes = GlyphCodes::order;
        std::bitset<256> given;
        for (const FontBuild::Glyph& g : f.glyphs) {
            std::vector<char32_t> code;
            if (font.codes == GlyphCodes::bytes) {
                for (uint32_t b : g.codepoints)
                    if (b < 256) code.push_back(b);
                // A glyph of characters alone goes to their byte.
                const uint16_t table = f.codepage.value_or(tableWithoutEncoding);
                for (std::size_t k = 0; k < g.characters.size() && code.empty(); k++)
                    if (const int b = codePageByte(table, g.characters[k]); b >= 0)
                        code.push_back(char32_t(b));
                const bool any = std::any_of(code.begin(), code.end(),
                                             [&](char32_t b) { return !given.test(b); });
                if (!any) {
                    (code.empty() ? withoutByte_ : givenTwice_)++;
                    continue;
                }
                for (char32_t b : code)
                    given.set(b);
            } else if (font.codes == GlyphCodes::unicode) {
                code = g.characters;
                for (uint32_t c : g.codepoints)
                    if (characterCode(c)) code.push_back(c);
            }
            for (int r = 0; r < f.height; r++)
                font.glyphs.push_back(g.empty ? 0
                                              : uint8_t(f.rows[g.rowsAt + std::size_t(r)] >> 24));
            if (font.codes != GlyphCodes::order) font.code.push_back(std::move(code));
        }
        if (font.glyphs.empty()) return fail(f.line, "no glyph has a byte");
        read_.fonts.push_back(std::move(y));
        return true;
    }

    void tellLeftOut() {
        std::vector<std::string>& out = read_.leftOut;
        if (!propertiesLeftOut_.empty()) {
            std::string names;
            for (std::size_t k = 0; k < propertiesLeftOut_.size() && k < namesTold; k++)
                names += (k ? ", " : " ") + propertiesLeftOut_[k];
            if (propertiesLeftOut_.size() > namesTold)
                names += " and " + std::to_string(propertiesLeftOut_.size() - namesTold) + " more";
            out.push_back((propertiesLeftOut_.size() > 1 ? "properties" : "property") + names);
        }
        if (comments_) out.push_back("comments");
        if (tags_) out.push_back("glyph tags");
        if (glyphProperties_) out.push_back("glyph properties");
        const auto count = [&](std::size_t n, const char* one, const char* many) {
            if (n) out.push_back(std::to_string(n) + (n == 1 ? one : many));
        };
        count(sequences_, " label of several characters or bytes",
              " labels of several characters or bytes");
        count(withoutByte_, " glyph without a byte", " glyphs without a byte");
        count(givenTwice_, " glyph of a byte given before", " glyphs of bytes given before");
    }

    Lines lines_;
    YaffRead& read_;
    FontError& error_;
    Cells cells_;
    bool separated_ = false;
    bool comments_ = false, tags_ = false, glyphProperties_ = false;
    std::size_t sequences_ = 0, withoutByte_ = 0, givenTwice_ = 0;
    std::vector<std::string> propertiesLeftOut_;
};

} // namespace

bool isYaff(ByteView data) {
    // The first lines that say anything: a property or a label, and a glyph under a label soon.
    constexpr std::size_t enough = 64 * 1024;
    FontError ignored;
    Lines lines(data.first(std::min(data.size(), enough)), ignored);
    Line line;
    bool labelAbove = false, first = true;
    while (lines.next(line)) {
        const Kind kind = kindOf(line.text);
        if (kind == Kind::blank || kind == Kind::comment) continue;
        if (first && kind != Kind::head) return false;
        first = false;
        std::string_view head;
        if (kind == Kind::indented && labelAbove && !glyphRow(line.text).empty()) return true;
        labelAbove = kind == Kind::head && headText(line.text, head);
    }
    return false;
}

bool readYaff(ByteView data, YaffRead& read, FontError& error, Cells cells) {
    return Reader(data, read, error, cells).run();
}

bool yaffCodePages(const YaffRead& read, uint16_t unnamed, std::vector<CodePageFonts>& pages,
                   std::vector<std::string>& leftOut, FontError& error) {
    pages.clear();
    std::size_t unplaced = 0;
    std::vector<std::size_t> firstLine; // of each code page's first font
    for (const YaffFont& y : read.fonts) {
        const auto fail = [&](std::string what, std::string detail) {
            error = {"line " + std::to_string(y.line), std::move(what), std::move(detail)};
            return false;
        };
        const BitmapFont& font = y.font;
        uint16_t cp = unnamed ? unnamed : unnamedCodePage;
        if (y.codepage)
            cp = *y.codepage;
        else if (!unnamed && font.codes == GlyphCodes::unicode)
            cp = defaultCodePage(font);
        auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const CodePageFonts& p) { return p.codepage == cp; });
        if (page == pages.end()) {
            if (pages.size() == std::size_t(maxCodepages))
                return fail("too many code pages",
                            "more than the " + std::to_string(maxCodepages) + " of a font set");
            pages.push_back({cp, {}, y.device});
            firstLine.push_back(y.line);
            page = pages.end() - 1;
        }
        const std::size_t first = firstLine[std::size_t(page - pages.begin())];
        for (const BitmapFont& other : page->fonts)
            if (other.height == font.height)
                return fail("two fonts of one height",
                            "code page " + std::to_string(cp) + ", " + std::to_string(font.height) +
                                " rows, as from line " + std::to_string(first));
        if (page->device.empty()) page->device = y.device;
        if (!y.device.empty() && y.device != page->device)
            leftOut.push_back("device " + deviceText(y.device) + " of code page " +
                              std::to_string(cp));
        int missing = 0;
        const std::vector<long> from = codePagePlaces(font, cp, missing);
        std::set<long> used(from.begin(), from.end());
        used.erase(-1);
        unplaced += font.numGlyphs() - used.size();
        page->fonts.push_back(placeOnCodePage(font, cp, missing));
    }
    if (unplaced)
        leftOut.push_back(std::to_string(unplaced) + (unplaced == 1
                                                          ? " glyph not in its code page"
                                                          : " glyphs not in their code page"));
    return true;
}

Bytes yaffOfCodePages(const std::vector<CodePageFonts>& pages) {
    std::vector<YaffFont> fonts;
    for (const CodePageFonts& page : pages)
        for (const BitmapFont& font : page.fonts)
            fonts.push_back(
                {page.codepage, page.device.empty() ? newDeviceName : page.device, font, 0});
    return writeYaff(fonts);
}

Bytes writeYaff(const std::vector<YaffFont>& fonts) {
    std::string out;
    char text[32];
    for (const YaffFont& y : fonts) {
        if (&y != &fonts.front()) out += "\n---\n";
        if (y.codepage) out += "encoding: cp" + std::to_string(*y.codepage) + "\n";
        if (!y.device.empty()) out += "device: " + deviceText(y.device) + "\n";
        const BitmapFont& font = y.font;
        const std::size_t h = std::size_t(font.height);
        for (std::size_t b = 0; b < font.numGlyphs() && b < 256; b++) {
            if (b || y.codepage || !y.device.empty()) out += "\n";
            std::snprintf(text, sizeof text, "0x%02X:\n", unsigned(b));
            out += text;
            const char32_t shown =
                y.codepage ? shownCharacter(*y.codepage, uint8_t(b)) : noCharacter;
            if (shown != noCharacter) {
                std::snprintf(text, sizeof text, "u+%04X:\n", unsigned(shown));
                out += text;
            }
            for (std::size_t r = 0; r < h; r++) {
                out += rowIndent;
                const uint8_t row = font.glyphs[b * h + r];
                for (int x = 0; x < glyphWidth; x++)
                    out += row & (0x80 >> x) ? '@' : '.';
                out += '\n';
            }
        }
    }
    return Bytes(out.begin(), out.end());
}
