/*
 * Keeps the menu bar's items in one place: the 80-character row, an item's pixel span and the red
 * mark of a running command are all worked out from commandTable. The table must be filled before
 * the bar is built; while it is empty the bar is plain shades and no label is drawn.
 */
#include "screen/menu.h"

#include <cstring>

#include "platform/platform.h"

std::span<const Command> commandTable;

namespace {

constexpr int menuColumns = 80;
constexpr int menuY = 472;
constexpr char menuShade = '\xB0';

// The item's word: what follows its number and dot.
const char* wordOf(const char* item) {
    const char* dot = std::strchr(item, '.');
    return dot ? dot + 1 : item;
}

} // namespace

void buildMenuBar(char* out, bool withFontSet) {
    std::memset(out, menuShade, menuColumns);
    out[menuColumns] = '\0';
    for (const Command& c : commandTable) {
        if (!c.item || (c.needsFontSet && !withFontSet)) continue;
        const std::size_t len = std::strlen(c.item);
        // An item that would pass column 80 is left out whole: column 75 with 6 characters makes
        // 81.
        if (c.column + len <= menuColumns) std::memcpy(out + c.column, c.item, len);
    }
}

int itemLeft(const Command& c) { return 8 * c.column; }
int itemRight(const Command& c) { return 8 * (c.column + int(std::strlen(c.item))) - 1; }

void drawCommandLabel(const char* word) {
    for (const Command& c : commandTable) {
        if (!c.item || std::strcmp(wordOf(c.item), word) != 0) continue;
        setColor(colourRed);
        moveTo(8 * (c.column + int(wordOf(c.item) - c.item)), menuY);
        drawText(word);
        return;
    }
}
