#include "mode.h"

#include <cctype>
#include <string_view>

namespace vorla_mode {

const char* const modeUsage = "usage: vorla-mode con:cp prep=((N) FILE)\n"
                              "       vorla-mode con:cp sel=N";

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// Takes a keyword and its '=' off the front; keywords are given in lower case.
bool takeKeyword(std::string_view& text, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (startsWithNoCase(text, name) && text.size() > name.size() && text[name.size()] == '=') {
            text.remove_prefix(name.size() + 1);
            return true;
        }
    }
    return false;
}

void skipBlanks(std::string_view& text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
}

bool takeNumber(std::string_view& text, uint16_t& value) {
    size_t n = 0;
    unsigned long v = 0;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) {
        v = v * 10 + unsigned(text[n] - '0');
        if (v > 0xFFFF) return false;
        n++;
    }
    if (n == 0) return false;
    value = uint16_t(v);
    text.remove_prefix(n);
    return true;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

ModeCommand parseModeCommand(const std::vector<std::string>& words) {
    ModeCommand bad;
    if (words.size() < 2 || !equalsNoCase(words[0], "con:cp")) return bad;
    std::string joined = words[1];
    for (size_t i = 2; i < words.size(); i++)
        joined += ' ' + words[i];
    std::string_view text = joined;

    ModeCommand cmd;
    if (takeKeyword(text, {"prep", "prepare"})) {
        // ((N) FILE): the last ')' closes the list, so FILE may hold any other character.
        skipBlanks(text);
        if (!take(text, '(')) return bad;
        skipBlanks(text);
        if (!take(text, '(')) return bad;
        skipBlanks(text);
        if (!takeNumber(text, cmd.codepage)) return bad;
        skipBlanks(text);
        if (!take(text, ')')) return bad;
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (text.empty() || text.back() != ')') return bad;
        text.remove_suffix(1);
        skipBlanks(text);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (text.empty()) return bad;
        cmd.file = std::string(text);
        cmd.verb = ModeVerb::prepare;
        return cmd;
    }
    if (takeKeyword(text, {"sel", "select"})) {
        if (!takeNumber(text, cmd.codepage) || !text.empty()) return bad;
        cmd.verb = ModeVerb::select;
        return cmd;
    }
    return bad;
}

} // namespace vorla_mode
