#include "fileio/file_names.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"

#include <algorithm>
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

std::string fileNameTab(const std::string& line, int tabsInARow) {
    if (line.empty()) {
        // A name with a blank could not be typed as one word, nor brought in as one.
        const bool one = std::strpbrk(fileName, " \t") == nullptr;
        return editorState.fileOpen && fileNamed && one ? fileName : "";
    }
    const std::size_t blank = line.find_last_of(" \t");
    const std::string word = blank == std::string::npos ? line : line.substr(blank + 1);
    if (word.empty()) return "";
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
    if (common.size() > typed) return common.substr(typed);
    if (matches.size() > 1 && tabsInARow > 1) showPromptChoices(matches);
    return "";
}
