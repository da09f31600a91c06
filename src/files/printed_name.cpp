#include "files/printed_name.h"

#include "formats/codepage_map.h"

#include <cstdio>

namespace {

void escapeBytes(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
        out += escape;
    }
}

// The length of the UTF-8 sequence that a lead byte starts; 0 for no lead byte.
std::size_t sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

} // namespace

std::string printedName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\') {
            out += "\\\\";
            i++;
        } else if (c == 0x1B) {
            out += "\\e";
            i++;
        } else if (c < 0x20 || c == 0x7F) {
            escapeBytes(name.substr(i, 1), out);
            i++;
        } else if (c < 0x80) {
            out += char(c);
            i++;
        } else {
            const std::size_t n = sequenceLength(c);
            std::u32string decoded;
            if (n == 0 || i + n > name.size() || !decodeUtf8(name.substr(i, n), decoded)) {
                escapeBytes(name.substr(i, 1), out); // and the bytes after it on their own
                i++;
                continue;
            }
            // C1 controls are valid UTF-8, and terminals act on some of them (U+009B begins a
            // sequence as ESC [ does).
            if (decoded[0] < 0xA0)
                escapeBytes(name.substr(i, n), out);
            else
                out += name.substr(i, n);
            i += n;
        }
    }
    return out;
}
