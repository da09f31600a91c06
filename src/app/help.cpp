#include "app/help.h"

#include "formats/kind_table.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/dialog.h"
#include "screen/menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char* const versionText = "vorla 1.3a";

namespace {

const char* keyName(uint8_t scan) {
    switch (scan) {
    case scanUp:
        return "Up";
    case scanDown:
        return "Down";
    case scanLeft:
        return "Left";
    case scanRight:
        return "Right";
    case scanSpace:
        return "Space";
    case scanEnter:
        return "Enter";
    case scanBackspace:
        return "Backspace";
    case scanTab:
        return "Tab";
    case scanPgUp:
        return "PgUp";
    case scanPgDn:
        return "PgDn";
    case scanHome:
        return "Home";
    case scanEnd:
        return "End";
    case scanEsc:
        return "Esc";
    case scanDel:
        return "Delete";
    case scanIns:
        return "Insert";
    case scanF11:
        return "F11";
    case scanF12:
        return "F12";
    case scanCtrlUp:
        return "Ctrl+Up";
    case scanCtrlDown:
        return "Ctrl+Down";
    case scanCtrlLeft:
        return "Ctrl+Left";
    case scanCtrlRight:
        return "Ctrl+Right";
    default:
        break;
    }
    static char name[8];
    if (scan >= scanF1 && scan <= scanF10) {
        std::snprintf(name, sizeof name, "F%d", scan - scanF1 + 1);
        return name;
    }
    // Letters and digits by their place on the US keyboard.
    static const char letters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (scan >= scanQ && scan <= scanM && letters[scan - scanQ]) {
        std::snprintf(name, sizeof name, "%c", letters[scan - scanQ]);
        return name;
    }
    if (scan >= scan1 && scan <= scan0) {
        std::snprintf(name, sizeof name, "%d", (scan - scan1 + 1) % 10);
        return name;
    }
    return "?";
}

std::string keyLabel(const Command& c) {
    std::string label;
    if (c.mods & modCtrl || (c.ch != anyChar && c.ch < 0x20)) label += "Ctrl+";
    if (c.mods & modShift) label += "Shift+";
    if (c.mods & modAlt) label += "Alt+";
    label += keyName(c.scan);
    if (c.item) label += " (" + std::string(c.item) + ")";
    return label;
}

// Rows told alike one after the other share an entry: "Ctrl+Y, Ctrl+Shift+Z".
void section(std::vector<std::string>& lines, const char* title, KeyMode mode) {
    lines.push_back(title);
    std::vector<const Command*> rows;
    for (const Command& c : commandTable)
        if (c.mode == mode && c.scan != scanNone && c.help) rows.push_back(&c);
    for (std::size_t k = 0; k < rows.size();) {
        std::string label = keyLabel(*rows[k]);
        std::size_t next = k + 1;
        for (; next < rows.size() && std::strcmp(rows[next]->help, rows[k]->help) == 0; next++)
            label += ", " + keyLabel(*rows[next]);
        const std::vector<std::string> entry = helpEntry(label, rows[k]->help);
        lines.insert(lines.end(), entry.begin(), entry.end());
        k = next;
    }
}

void add(std::vector<std::string>& lines, const std::string& what, const std::string& text) {
    const std::vector<std::string> entry = helpEntry(what, text);
    lines.insert(lines.end(), entry.begin(), entry.end());
}

} // namespace

std::vector<std::string> helpEntry(const std::string& what, const std::string& text) {
    constexpr std::size_t textColumn = 22, width = listBoxColumns;
    std::vector<std::string> lines;
    std::string line = "  " + what;
    line.resize(std::max(line.size() + 1, textColumn), ' ');
    bool bare = true; // no word of the text on this line yet
    const auto next = [&] {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        line.assign(textColumn, ' ');
        bare = true;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        if (text[i] == '\n') {
            next();
            i++;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", i), text.size());
        std::string word = text.substr(i, end - i);
        i = end;
        for (;;) {
            const std::size_t used = line.size() + (bare ? 0 : 1);
            const std::size_t room = used < width ? width - used : 0;
            if (word.size() <= room) {
                if (!bare) line += ' ';
                line += word;
                bare = false;
                break;
            }
            if (!bare || line.size() > textColumn) {
                next(); // a line of its own may hold it
                continue;
            }
            // A word longer than a whole line is cut at the edge.
            line += word.substr(0, room);
            word.erase(0, room);
            next();
        }
    }
    if (!bare || lines.empty()) next();
    return lines;
}

std::vector<std::string> keyHelpLines() {
    std::vector<std::string> lines;
    section(lines, "Keys in grid mode:", keyInGridMode);
    section(lines, "Keys in table mode:", keyInTableMode);
    section(lines, "Keys in both modes:", keyInBothModes);
    add(lines, "another character", "in any layout, not Space: finds it in the code page");
    add(lines, "at a prompt", "Esc leaves the command; Tab completes a file name");
    lines.push_back("Mouse:");
    add(lines, "over a glyph grid", "cursor follows; left sets, right clears, middle inverts");
    add(lines, "character table", "a held button selects the character under it");
    add(lines, "code-page list", "a press selects that code page");
    add(lines, "status row", "left: next code page, height up; right: previous, down");
    add(lines, "menu bar", "a press on an item starts its command");
    return lines;
}

std::string usageText() {
    std::string text = "usage: vorla [FILE]\n"
                       "       vorla --help | --version\n"
                       "       vorla --restore-console [TTY]\n";
    // The kinds it opens, from the table of kinds, in lines as wide as the key help's.
    const std::string kinds =
        "Edits the font file FILE, or a new one. FILE may be " + editorKinds() + ".";
    std::string line;
    for (std::size_t at = 0; at < kinds.size();) {
        const std::size_t end = std::min(kinds.find(' ', at), kinds.size());
        const std::string word = kinds.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > listBoxColumns) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    text += line + "\n";
    text += "--restore-console gives back the virtual console TTY (/dev/ttyN or N; else the\n"
            "one on standard input) left dead by a killed editor: text, keyboard, settings.\n"
            "To open a file named --help, --version or --restore-console, give ./NAME.\n\n";
    for (const std::string& line : keyHelpLines())
        text += line + "\n";
    return text;
}

void showKeyHelp() {
    // The box may cover the whole screen; what it covers comes back exactly, with no redraw.
    const SavedArea under = saveArea(0, 0, screenWidth - 1, screenHeight - 1);
    drawListBox("Keys and mouse", keyHelpLines());
    readKey();
    restoreArea(under);
}
