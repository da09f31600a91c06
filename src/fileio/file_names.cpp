#include "fileio/file_names.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The length of the UTF-8 character at text[at] when it is one a keyboard types: valid, and
// no control character (C0, DEL, C1); 0 otherwise.
std::size_t typedCharLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned b0 = byte(at);
    if (b0 < 0x80) return b0 >= 0x20 && b0 != 0x7F ? 1 : 0;
    std::size_t length;
    unsigned cp;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, cp = b0 & 0x0F;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, cp = b0 & 0x07;
    else
        return 0;
    for (std::size_t k = 1; k < length; k++) {
        const unsigned b = byte(at + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp >= 0x80 && cp < 0xA0) return 0;
    return length;
}

// How much of text, from its start, could have been typed at the prompt.
std::size_t typedPrefix(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size())
        if (const std::size_t n = typedCharLength(text, at))
            at += n;
        else
            break;
    return at;
}

// A name that the prompt takes as it is: every character one that is typed, and no blank at
// its end, which the prompt would drop (a folder's ends in its "/").
bool typeableName(const std::string& name) {
    return typedPrefix(name) == name.size() && (name.empty() || name.back() != ' ');
}

// A name the prompt cannot take, as the list shows it: its control characters, bytes that are
// no UTF-8 and blanks at its end escaped.
std::string shownName(const std::string& name) {
    if (typeableName(name)) return name;
    std::string shown;
    const std::size_t last = name.find_last_not_of(' ');
    for (std::size_t at = 0; at < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[at]);
        const bool endBlank = c == ' ' && (last == std::string::npos || at > last);
        const std::size_t n = endBlank ? 0 : typedCharLength(name, at);
        if (n > 0) {
            if (c == '\\') shown += '\\';
            shown.append(name, at, n);
            at += n;
            continue;
        }
        char escape[8];
        switch (c) {
        case '\t':
            std::snprintf(escape, sizeof escape, "\\t");
            break;
        case '\n':
            std::snprintf(escape, sizeof escape, "\\n");
            break;
        case '\r':
            std::snprintf(escape, sizeof escape, "\\r");
            break;
        case 0x1B:
            std::snprintf(escape, sizeof escape, "\\e");
            break;
        default:
            std::snprintf(escape, sizeof escape, "\\x%02x", unsigned{c});
            break;
        }
        shown += escape;
        at++;
    }
    return shown;
}

} // namespace

std::string expandHome(const std::string& typed) {
    if (typed != "~" && typed.rfind("~/", 0) != 0) return typed;
    const std::string home = homeFolder();
    return home.empty() ? typed : home + typed.substr(1);
}

std::vector<std::string> nameMatches(const std::string& typed) {
    const std::string path = expandHome(typed);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string start = path.substr(folder.size());
    std::vector<std::string> matches;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return matches;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && (start.empty() || start[0] != '.')) continue;
        if (name.compare(0, start.size(), start) != 0) continue;
        matches.push_back(isFolder(folder + name) ? name + "/" : name);
    }
    closedir(dir);
    std::sort(matches.begin(), matches.end());
    return matches;
}

std::string offeredFileName;

std::string fileNameTab(const std::string& line, int tabsInARow) {
    // The prompt drops blanks before a name; what follows them is the name.
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) {
        if (!offeredFileName.empty()) return typeableName(offeredFileName) ? offeredFileName : "";
        return editorState.fileOpen && fileNamed && typeableName(fileName) ? fileName : "";
    }
    const std::string word = line.substr(start);
    if (word == "~") return "/";
    const std::vector<std::string> matches = nameMatches(word);
    if (matches.empty()) return "";
    const std::size_t slash = word.rfind('/');
    const std::size_t typed = word.size() - (slash == std::string::npos ? 0 : slash + 1);
    std::string common = matches[0];
    for (const std::string& m : matches) {
        std::size_t n = 0;
        while (n < common.size() && n < m.size() && common[n] == m[n])
            n++;
        common.resize(n);
    }
    // Only what could have been typed: a control character or a byte that is no UTF-8 would
    // be shown as something else than it is.
    std::string added = common.size() > typed ? common.substr(typed) : "";
    added.resize(typedPrefix(added));
    // Nor does Tab end the line in a blank, which Enter drops; where the blanks end a whole
    // name, that name cannot be given here at all.
    if (const std::size_t kept = added.find_last_not_of(' ') + 1; kept < added.size()) {
        const bool endsAName = added.size() == common.size() - typed &&
                               std::find(matches.begin(), matches.end(), common) != matches.end();
        added.resize(endsAName ? 0 : kept);
    }
    if (!added.empty()) return added;
    if (tabsInARow > 1 && (matches.size() > 1 || !typeableName(matches[0]))) {
        std::vector<std::string> shown;
        for (const std::string& m : matches)
            shown.push_back(shownName(m));
        showPromptChoices(shown);
    }
    return "";
}
