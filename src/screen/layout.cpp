#include "screen/layout.h"

#include <cstdio>
#include <cstring>

#include "app/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/platform.h"

namespace {

const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

const char* const titleText = "VORLA     1.3a\xB1";
const char* const ruleText =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1";
const char* const fullMenu = "1.new\xB0\xB0"
                             "2.save\xB0\xB0"
                             "3.load\xB0\xB0"
                             "4.use\xB0\xB0"
                             "5.number\xB0\xB0"
                             "6.newF\xB0\xB0"
                             "7.newCP\xB0\xB0"
                             "8.delF\xB0\xB0"
                             "9.delCP\xB0\xB0"
                             "10.end";

// The reduced menu keeps its three items where they stand in the full one.
void buildReducedMenu(char* out) {
    std::strcpy(out, "1.new");
    std::memset(out + 5, 0xB0, 10);
    std::strcpy(out + 15, "3.load");
    std::memset(out + 21, 0xB0, 53);
    std::strcpy(out + 74, "10.end");
}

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

void buildStatusRow(char* row, std::size_t size) {
    if (!editorState.fileOpen) {
        std::strcpy(row, "\xB0No CPI open");
        appendShades(row, size, 53);
        return;
    }
    const unsigned n = fontSet.cpeh[editorState.curCp]->codepage;
    const int height = editorState.curHeight;
    // The leading shades keep the number field eight characters wide.
    const char* lead = n < 1000 ? "\xB0\xB0\xB0" : n < 10000 ? "\xB0\xB0" : "\xB0";
    const int tail = n < 1000 ? 51 : n < 10000 ? 52 : 53;
    if (textLength(fileName) < 52) {
        std::snprintf(row, size,
                      "%scp%03u\xB0"
                      "8x%02d\xB0",
                      lead, n, height);
        appendText(row, size, fileName);
        appendShades(row, size, tail);
    } else {
        std::snprintf(row, size,
                      "%scp%03u\xB0"
                      "8x%02d\xB0path too long",
                      lead, n, height);
        appendShades(row, size, tail - 11);
    }
}

} // namespace

void drawTitle() {
    clearScreen();
    setColor(2);
    moveTo(0, 0);
    drawText(titleText);
    moveTo(0, 8);
    drawText(ruleText);
}

void drawMenu() {
    setColor(2);
    moveTo(0, 464);
    drawText(ruleText);
    moveTo(0, 472);
    if (editorState.fileOpen) {
        drawText(fullMenu);
    } else {
        char reduced[81];
        buildReducedMenu(reduced);
        drawText(reduced);
    }
}

void drawCodePageList(uint16_t statusOnly) {
    setFillMask(solid);
    setColor(0);
    drawRect(rectFilled, 120, 0, 639, 7);

    char row[256];
    buildStatusRow(row, sizeof row);
    setColor(2);
    moveTo(120, 0);
    drawText(row);

    if (statusOnly != 0 || !editorState.fileOpen) return;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        const unsigned n = fontSet.cpeh[i]->codepage;
        char entry[16];
        if (n >= 1000)
            std::snprintf(entry, sizeof entry, "%5u", n);
        else
            std::snprintf(entry, sizeof entry, "  %03u", n);
        setColor(i == editorState.curCp ? 2 : 4);
        moveTo(328 + 48 * (i % 6), 16 + 8 * (i / 6));
        drawText(entry);
    }
}
