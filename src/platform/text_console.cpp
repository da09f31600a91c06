#include <string>

#include "platform/backend.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {

constexpr int columns = 80;
constexpr int rows = 30;
constexpr int cellHeight = 16;
constexpr uint8_t textColour = colourLightGrey;
constexpr std::size_t lineLimit = 255; // a typed line never holds more than a name can

// Typed text that no word has been taken from yet.
std::string pending;
// Where in pending typing ran past the line's limit inside a word: the word that ends here was
// longer than what was kept of it. npos when nothing was cut.
std::size_t cutAt = std::string::npos;
// Something other than blanks was typed past the limit: the line as a whole was cut.
bool lineCut = false;

void newLine(int& row, int& col) {
    col = 1;
    if (++row > rows) {
        surface::scrollUp(cellHeight);
        row = rows;
    }
}

void putCell(uint8_t c) {
    int row = surface::textRow(), col = surface::textCol();
    if (col > columns) newLine(row, col);
    surface::drawGlyph((col - 1) * 8, (row - 1) * cellHeight, font8x16[c], cellHeight, textColour,
                       0);
    setTextPosition(row, col + 1);
}

void echo(const char* text) {
    while (*text) {
        int row = surface::textRow(), col = surface::textCol();
        if (*text == '\n') {
            text++;
            newLine(row, col);
            setTextPosition(row, col);
        } else if (*text == '\r') {
            text++;
            setTextPosition(row, 1);
        } else if (*text == '\t') {
            text++;
            putCell(' ');
        } else {
            putCell(nextCp437(text));
        }
    }
}

// Takes back the last typed character: its cell is blanked and the position steps back.
void rubOut(std::string& line) {
    if (line.empty()) return;
    std::size_t cut = line.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
        cut--;
    std::string last = line.substr(cut);
    line.erase(cut);
    int row = surface::textRow(), col = surface::textCol();
    if (col > 1) {
        col--;
    } else if (row > 1) {
        row--;
        col = columns;
    }
    setTextPosition(row, col);
    putCell(' ');
    setTextPosition(row, col);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One typed line; cut tells whether a word ran past the limit, overflow whether anything but
// blanks did. What was typed beyond it is not shown, and taking a character back shows the
// line as it now stands, cut no longer. Esc ends it with escaped set and nothing kept.
std::string readLine(bool& cut, bool& overflow, bool& escaped, TabKey tab) {
    std::string line;
    cut = overflow = escaped = false;
    bool ended = false; // a blank was typed past the limit: the word before it was whole
    int tabs = 0;       // Tabs in a row, the one being handled included
    for (;;) {
        const KeyEvent k = takeKey();
        const uint8_t scan = scanOf(k.code);
        tabs = scan == scanTab ? tabs + 1 : 0;
        if (scan == scanEnter) {
            echo("\n");
            return line;
        }
        if (scan == scanEsc) {
            escaped = true;
            return "";
        }
        if (scan == scanBackspace) {
            rubOut(line);
            cut = ended = overflow = false;
            continue;
        }
        if (scan == scanTab && tab) {
            // What the prompt adds is all or nothing: part of a name would name another file.
            const std::string added = tab(line, tabs);
            if (!added.empty() && line.size() + added.size() <= lineLimit) {
                line += added;
                echo(added.c_str());
            }
            continue;
        }
        const std::string typed = scan == scanTab ? std::string("\t") : std::string(k.text);
        if (typed.empty()) continue;
        if (line.size() + typed.size() > lineLimit) {
            if (blank(typed[0]))
                ended = true;
            else if (!ended && !line.empty() && !blank(line.back()))
                cut = true;
            if (!blank(typed[0])) overflow = true;
            continue;
        }
        line += typed;
        echo(typed.c_str());
    }
}

} // namespace

void consoleWrite(const char* text) {
    programBackend().textOut(text, surface::open);
    if (surface::open) echo(text);
}

WordRead consoleReadAnswer(char* buffer, std::size_t size, TabKey tab) {
    for (;;) {
        std::size_t start = 0;
        while (start < pending.size() && blank(pending[start]))
            start++;
        if (start < pending.size()) {
            std::size_t end = start;
            while (end < pending.size() && !blank(pending[end]))
                end++;
            std::string word = pending.substr(start, end - start);
            bool whole = end != cutAt;
            pending.erase(0, end);
            if (cutAt != std::string::npos) cutAt = whole ? cutAt - end : std::string::npos;
            if (word.size() > size - 1) {
                word.resize(size - 1);
                whole = false;
            }
            word.copy(buffer, word.size());
            buffer[word.size()] = '\0';
            return whole ? wordWhole : wordCut;
        }
        bool cut, escaped;
        pending = readLine(cut, lineCut, escaped, tab);
        cutAt = cut ? pending.size() : std::string::npos;
        if (escaped) {
            buffer[0] = '\0';
            return wordEscaped;
        }
    }
}

WordRead consoleReadLine(char* buffer, std::size_t size, TabKey tab) {
    for (;;) {
        const std::size_t start = pending.find_first_not_of(" \t\r\n");
        if (start != std::string::npos) {
            const std::size_t end = pending.find_last_not_of(" \t\r\n") + 1;
            std::string line = pending.substr(start, end - start);
            bool whole = !lineCut;
            consoleReset();
            if (line.size() > size - 1) {
                line.resize(size - 1);
                whole = false;
            }
            line.copy(buffer, line.size());
            buffer[line.size()] = '\0';
            return whole ? wordWhole : wordCut;
        }
        bool cut, escaped;
        pending = readLine(cut, lineCut, escaped, tab);
        cutAt = cut ? pending.size() : std::string::npos;
        if (escaped) {
            buffer[0] = '\0';
            return wordEscaped;
        }
    }
}

bool consoleReadWord(char* buffer, std::size_t size) {
    return consoleReadAnswer(buffer, size, nullptr) == wordWhole;
}

void consoleReset() {
    pending.clear();
    cutAt = std::string::npos;
    lineCut = false;
}

bool lendConsole(bool lent) {
    const auto lend = programBackend().lendConsole;
    return lend && lend(lent);
}

// Here rather than with the processes, so that a tool that runs programs needs no console.
int runProgramToConsole(const std::vector<std::string>& argv) {
    return runProgramWithOutput(argv, consoleWrite);
}
