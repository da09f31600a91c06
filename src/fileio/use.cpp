#include "fileio/commands.h"

#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/platform.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool onPath(const std::string& name) {
    for (const std::string& dir : searchPathFolders())
        if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// Which program runs a command line's first word: the one place to change where it is found.
// Linux has no MODE of its own, so without one on PATH the vorla-mode installed beside the
// editor stands in.
std::string programFor(const std::string& name) {
    if (name != "mode" || onPath(name)) return name;
    const std::string folder = programFolder();
    if (folder.empty()) return name;
    const std::string beside = folder + "/vorla-mode";
    return access(beside.c_str(), X_OK) == 0 ? beside : name;
}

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

// What the programs of a line printed, a line of the box each, while they run on a console
// lent to them.
std::vector<std::string>* collected;
void collect(const char* text) {
    for (const char* p = text; *p; p++) {
        if (collected->empty() || collected->back().back() == '\n') collected->emplace_back();
        collected->back() += *p;
    }
}

// Shows the line, then runs it without a shell: the file name stays one argument, whatever it
// holds. With shown, the line and what the program printed go there instead of the screen.
void runLine(const std::string& line, std::vector<std::string>* shown = nullptr) {
    std::snprintf(message, messageSize, "%s", line.c_str());
    if (shown)
        shown->push_back(line + "\n");
    else
        consoleWrite((line + "\n").c_str());
    std::vector<std::string> args = splitAtBlanks(line);
    if (args.empty()) return;
    const std::string name = args[0];
    args[0] = programFor(name);
    collected = shown;
    const int status = shown ? runProgramWithOutput(args, collect) : runProgramToConsole(args);
    collected = nullptr;
    // The wait that follows keeps this on the screen, so a missing program does not go unseen.
    if (status < 0) {
        const std::string missing = name + ": cannot be run\n";
        if (shown)
            shown->push_back(missing);
        else
            consoleWrite(missing.c_str());
    }
}

} // namespace

void cmdUse() {
    // Both words: the command saves first.
    drawCommandLabel("save");
    drawCommandLabel("use");
    const int16_t result = attemptUntilGivenUp(saveRefusalTitle(), savePrompt);
    if (result != promptEscaped) lastError = result;
    if (result == 0) {
        // A console font's pages are no code pages: the console gets the one its file holds
        // when read as a code page.
        const unsigned codepage = consoleFontHeld() ? heldConsoleFont.codePage
                                                    : fontSet.cpeh[editorState.curCp]->codepage;
        const std::string prepare = format("mode con:cp prep=((%u) %s)", codepage, fileName);
        const std::string select = format("mode con:cp sel=%u", codepage);
        // The console's font can be changed only while it is a text console. Lent, the
        // console shows its own text; what the lines printed comes in a box of the editor's
        // once its picture is back.
        if (lendConsole(true)) {
            std::vector<std::string> lines;
            runLine(prepare, &lines);
            runLine(select, &lines);
            lendConsole(false);
            setVideoMode(videoGraphics);
            redrawScreen();
            for (std::string& l : lines)
                if (!l.empty() && l.back() == '\n') l.pop_back();
            drawListBox("mode", lines);
            readKey();
        } else {
            runLine(prepare);
            runLine(select);
            waitMs(5000);
            setVideoMode(videoGraphics);
        }
    }
    redrawScreen();
}
