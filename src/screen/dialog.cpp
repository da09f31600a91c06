#include "screen/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/shared.h"
#include "platform/platform.h"

namespace {

const char* const innerRow = "\xB1                                        \xB1";
const char* const plainRow =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1";
const char* const anykeyRow =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "anykey\xB1";
const char* const againRow =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "again?(y/n)\xB1";
const char* const dropRow =
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1\xB1"
    "drop?(y/n)\xB1";

constexpr int boxColumns = 42;
constexpr int maxTitle = boxColumns - 2;
constexpr int boxLeft = 152, boxTop = 184, boxRight = 487, boxBottom = 215;
// A prompt's list of names grows the box down from its bottom row to above the lower rule.
constexpr int listTop = 208, listLimit = 463;

// What lay where the list of names is, while one is shown.
bool listShown;
SavedArea underList;

void takeListAway() {
    if (!listShown) return;
    restoreArea(underList);
    listShown = false;
}

const char* bottomRow(uint16_t style) {
    switch (style) {
    case dialogYesNo:
        return againRow;
    case dialogDrop:
        return dropRow;
    case dialogAnyKey:
        return anykeyRow;
    default:
        return plainRow;
    }
}

} // namespace

void drawDialog(uint16_t colour, uint16_t style, const char* title) {
    takeListAway();
    setTextPosition(13, 21);

    char titleRow[boxColumns + 1];
    std::memset(titleRow, 0xB1, boxColumns);
    titleRow[boxColumns] = '\0';
    // A longer title is cut so that the closing shade always stays.
    std::size_t len = std::strlen(title);
    if (len > maxTitle) len = maxTitle;
    std::memcpy(titleRow + 1, title, len);

    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, boxLeft, boxTop, boxRight, boxBottom);

    setColor(colour);
    moveTo(152, 184);
    drawText(titleRow);
    moveTo(152, 192);
    drawText(innerRow);
    moveTo(152, 200);
    drawText(innerRow);
    moveTo(152, 208);
    drawText(bottomRow(style));
}

uint16_t messageBox(const char* title, const char* text, uint16_t style) {
    if (style == dialogYesNo || style == dialogDrop) {
        drawDialog(colourBrown, style, title);
        consoleWrite(text);
        for (;;) {
            const uint8_t ch = readKey() & 0xFF;
            if (ch == 'Y' || ch == 'y') return answerYes;
            if (ch == 'N' || ch == 'n') return answerNo;
        }
    }
    drawDialog(colourBrown, dialogAnyKey, title);
    consoleWrite(text);
    readKey();
    return answerYes;
}

int16_t attemptUntilGivenUp(const char* title, int16_t (*attempt)(), int16_t (*first)()) {
    int16_t result = first ? first() : attempt();
    while (result != 0 && result != promptEscaped) {
        if (messageBox(title, message, dialogYesNo) == answerNo) break;
        result = attempt();
    }
    return result;
}

void drawListBox(const char* title, const std::vector<std::string>& lines) {
    constexpr int columns = screenWidth / 8, cell = 8;
    static_assert(listBoxColumns == columns - 2);
    const int rows = static_cast<int>(lines.size() < listBoxRows ? lines.size() : listBoxRows);
    const int top = (screenHeight - (rows + 2) * cell) / 2 / cell * cell;
    const int bottom = top + (rows + 2) * cell - 1;

    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, 0, top, screenWidth - 1, bottom);

    std::string edge(columns, '\xB1');
    std::string titleRow = edge;
    const std::size_t titleLength = std::min<std::size_t>(std::strlen(title), columns - 2);
    titleRow.replace(1, titleLength, title, titleLength);
    std::string endRow = edge;
    endRow.replace(columns - 7, 6, "anykey");
    setColor(colourBrown);
    moveTo(0, top);
    drawText(titleRow.c_str());
    for (int r = 0; r < rows; r++) {
        moveTo(0, top + cell * (r + 1));
        drawText("\xB1");
        moveTo(screenWidth - cell, top + cell * (r + 1));
        drawText("\xB1");
    }
    moveTo(0, bottom - cell + 1);
    drawText(endRow.c_str());

    setColor(colourLightGrey);
    for (int r = 0; r < rows; r++) {
        moveTo(cell, top + cell * (r + 1));
        drawText(lines[r].substr(0, listBoxColumns).c_str());
    }
}

bool askDropChanges() {
    // The message is short enough for the box, so the box's rectangle is all it covers. The
    // question may come in the middle of a prompt (the close button), whose typing goes on
    // where it was.
    const SavedArea under = saveArea(boxLeft, boxTop, boxRight, boxBottom);
    int row, col;
    getTextPosition(&row, &col);
    if (messageBox("Changes not saved", "Unsaved changes will be lost.", dialogDrop) == answerYes)
        return true;
    restoreArea(under);
    setTextPosition(row, col);
    return false;
}

WordRead prompt(const char* title, char* buffer, TabKey tab) {
    drawDialog(colourGreen, dialogPlain, title);
    return consoleReadAnswer(buffer, 256, tab);
}

void showPromptChoices(const std::vector<std::string>& names) {
    constexpr int inner = boxColumns - 2, cell = 8;
    constexpr int maxRows = (listLimit - listTop + 1) / cell - 1; // the bottom row comes last
    // Rows of names two blanks apart; a name wider than a row is cut.
    std::vector<std::string> rows;
    std::vector<std::size_t> shownUpTo; // names on the rows so far
    std::string row;
    std::size_t used = 0;
    for (const std::string& name : names) {
        std::string shown = name;
        while (textLength(shown.c_str()) > inner) {
            // A whole character at a time, never half of one.
            while (shown.size() > 1 && (static_cast<uint8_t>(shown.back()) & 0xC0) == 0x80)
                shown.pop_back();
            shown.pop_back();
        }
        const std::size_t length = textLength(shown.c_str());
        if (used > 0 && used + 2 + length > inner) {
            rows.push_back(row);
            shownUpTo.push_back(&name - names.data());
            row.clear();
            used = 0;
        }
        if (used > 0) {
            row += "  ";
            used += 2;
        }
        row += shown;
        used += length;
    }
    if (used > 0) {
        rows.push_back(row);
        shownUpTo.push_back(names.size());
    }
    if (rows.size() > maxRows) {
        rows.resize(maxRows);
        char more[32];
        std::snprintf(more, sizeof more, "and %zu more", names.size() - shownUpTo[maxRows - 2]);
        rows.back() = more;
    }

    takeListAway();
    const int bottom = listTop + cell * (static_cast<int>(rows.size()) + 1) - 1;
    underList = saveArea(boxLeft, listTop, boxRight, bottom);
    listShown = true;
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, boxLeft, listTop, boxRight, bottom);
    setColor(colourGreen);
    for (std::size_t r = 0; r < rows.size(); r++) {
        const int y = listTop + cell * static_cast<int>(r);
        moveTo(boxLeft, y);
        drawText("\xB1");
        moveTo(boxRight - cell + 1, y);
        drawText("\xB1");
    }
    moveTo(boxLeft, bottom - cell + 1);
    drawText(plainRow);
    setColor(colourLightGrey);
    for (std::size_t r = 0; r < rows.size(); r++) {
        moveTo(boxLeft + cell, listTop + cell * static_cast<int>(r));
        drawText(rows[r].c_str());
    }
}

uint16_t wordValue(const char* word) {
    const char* p = word;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Wrapping arithmetic gives the value modulo 65536 for any number of digits.
    uint16_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = static_cast<uint16_t>(value * 10 + (*p++ - '0'));
    return negative ? static_cast<uint16_t>(-value) : value;
}
