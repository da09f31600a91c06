#include "fileio/commands.h"

#include "app/editor_state.h"
#include "edit/label.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/platform.h"
#include "screen/dialog.h"
#include "screen/views.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Which program runs a command line's first word: the one place to change where it is found.
std::string programFor(const std::string& name) { return name; }

// Formats into a string of the full length, so that a long file name is never cut.
template <typename... Args> std::string format(const char* pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern, args...);
    std::string text(n > 0 ? n : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

std::vector<std::string> splitAtBlanks(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Shows the line, then runs it without a shell: the file name stays one argument, whatever it holds.
void runLine(const std::string& line) {
    std::snprintf(message, messageSize, "%s", line.c_str());
    consoleWrite((line + "\n").c_str());
    std::vector<std::string> args = splitAtBlanks(line);
    if (args.empty()) return;
    const std::string name = args[0];
    args[0] = programFor(name);
    // The wait that follows keeps this on the screen, so a missing program does not go unseen.
    if (runProgramToConsole(args) < 0) consoleWrite((name + ": cannot be run\n").c_str());
}

} // namespace

void cmdUse() {
    drawCommandLabel("save            use", 72);
    lastError = savePrompt();
    while (lastError != 0) {
        if (messageBox("CPI file not saved", message, 2) != 0) break;
        lastError = savePrompt();
    }
    if (lastError == 0) {
        const unsigned codepage = fontSet.cpeh[editorState.curCp]->codepage;
        runLine(format("mode con:cp prep=((%u) %s)", codepage, fileName));
        runLine(format("mode con:cp sel=%u", codepage));
        waitMs(5000);
        setVideoMode(18);
    }
    redrawScreen();
}
