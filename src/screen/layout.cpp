#include "screen/layout.h"

#include <cstdio>
#include <cstring>

#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/platform.h"
#include "screen/menu.h"

namespace {

const char* const titleText = "VORLA     1.3a\xB1";
const char* const ruleText =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1";
// Both append without ever passing the end of the 256-byte row: a name of 51 multi-byte
// characters and its trailing shades can come to more bytes than the row holds, and the
// shades that no longer fit would lie past the screen edge anyway.
void appendText(char* row, std::size_t size, const char* text) {
    std::size_t len = std::strlen(row);
    while (*text && len + 1 < size)
        row[len++] = *text++;
    row[len] = '\0';
}
void appendShades(char* row, std::size_t size, int count) {
    std::size_t len = std::strlen(row);
    while (count-- > 0 && len + 1 < size)
        row[len++] = static_cast<char>(0xB0);
    row[len] = '\0';
}

bool (*unsavedTest)() = nullptr;
bool markDrawn;

// The field of the page, eight characters wide as the code page's: a console font names its
// page instead of a number.
constexpr int pageField = 8;

void buildConsoleStatusRow(char* row, std::size_t size, bool marked) {
    const std::string name = pageName(heldConsoleFont, editorState.curCp);
    row[0] = '\0';
    appendShades(row, size, pageField - int(name.size()));
    appendText(row, size, name.c_str());
    char height[16];
    std::snprintf(height, sizeof height,
                  "\xB0"
                  "8x%02d\xB0",
                  int(editorState.curHeight));
    appendText(row, size, height);
    const char* mark = marked ? "*" : "";
    if (textLength(fileName) + std::strlen(mark) < 52) {
        appendText(row, size, fileName);
        appendText(row, size, mark);
        appendShades(row, size, 51);
    } else {
        appendText(row, size, "path too long");
        appendText(row, size, mark);
        appendShades(row, size, 40);
    }
}

void buildStatusRow(char* row, std::size_t size, bool marked) {
    if (!editorState.fileOpen) {
        std::strcpy(row, "\xB0No CPI open");
        appendShades(row, size, 53);
        return;
    }
    if (consoleFontHeld()) {
        buildConsoleStatusRow(row, size, marked);
        return;
    }
    const unsigned n = fontSet.cpeh[editorState.curCp]->codepage;
    const int height = editorState.curHeight;
    // The leading shades keep the number field eight characters wide.
    const char* lead = n < 1000 ? "\xB0\xB0\xB0" : n < 10000 ? "\xB0\xB0" : "\xB0";
    const int tail = n < 1000 ? 51 : n < 10000 ? 52 : 53;
    // The mark counts with the name, so that it never falls off the screen's edge.
    const char* mark = marked ? "*" : "";
    if (textLength(fileName) + std::strlen(mark) < 52) {
        std::snprintf(row, size,
                      "%scp%03u\xB0"
                      "8x%02d\xB0",
                      lead, n, height);
        appendText(row, size, fileName);
        appendText(row, size, mark);
        appendShades(row, size, tail);
    } else {
        std::snprintf(row, size,
                      "%scp%03u\xB0"
                      "8x%02d\xB0path too long%s",
                      lead, n, height, mark);
        appendShades(row, size, tail - 11);
    }
}

} // namespace

void setUnsavedTest(bool (*unsaved)()) { unsavedTest = unsaved; }
bool statusRowMarked() { return markDrawn; }

void drawTitle() {
    clearScreen();
    setColor(colourGreen);
    moveTo(0, 0);
    drawText(titleText);
    moveTo(0, 8);
    drawText(ruleText);
}

void drawMenu() {
    setColor(colourGreen);
    moveTo(0, 464);
    drawText(ruleText);
    moveTo(0, 472);
    char bar[81];
    buildMenuBar(bar, editorState.fileOpen);
    drawText(bar);
}

void drawCodePageList(uint16_t statusOnly) {
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, 120, 0, 639, 7);

    char row[256];
    markDrawn = editorState.fileOpen && unsavedTest && unsavedTest();
    buildStatusRow(row, sizeof row, markDrawn);
    setColor(colourGreen);
    moveTo(120, 0);
    drawText(row);

    if (statusOnly != 0 || !editorState.fileOpen) return;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        const unsigned n = fontSet.cpeh[i]->codepage;
        char entry[16];
        if (consoleFontHeld()) {
            std::string name = pageName(heldConsoleFont, i);
            if (name.rfind("cp", 0) == 0) name.erase(0, 2); // a code page as the numbers are
            std::snprintf(entry, sizeof entry, "%5s", name.c_str());
        } else if (n >= 1000) {
            std::snprintf(entry, sizeof entry, "%5u", n);
        } else {
            std::snprintf(entry, sizeof entry, "  %03u", n);
        }
        setColor(i == editorState.curCp ? colourGreen : colourRed);
        moveTo(cpListX + cpCellWidth * (i % cpListColumns),
               cpListY + cpCellHeight * (i / cpListColumns));
        drawText(entry);
    }
}
