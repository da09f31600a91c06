#include "screen/dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/shared.h"
#include "platform/keys.h"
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

constexpr int boxColumns = boxTextColumns + 2;
constexpr int maxTitle = boxColumns - 2;
constexpr int innerColumns = boxColumns - 2;
constexpr int boxLeft = 152, boxTop = 184, boxRight = 487, boxBottom = 215;
constexpr int cell = 8;
// The box grows down from its bottom row (a prompt's list of names, a message's reason) to
// above the lower rule, the bottom row coming last.
constexpr int growTop = 208, growLimit = 463;
constexpr int maxGrownRows = (growLimit - growTop + 1) / cell - 1;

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

// The text cut to so many characters, a whole character at a time.
std::string cutTo(std::string text, std::size_t columns) {
    while (textLength(text.c_str()) > columns) {
        while (text.size() > 1 && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        text.pop_back();
    }
    return text;
}

// The rows of text, each inside the frame, in place of the box's bottom row, which comes under
// them; what lay there before (that bottom row included), to be put back.
SavedArea growBox(const std::vector<std::string>& rows, uint16_t colour, uint16_t style) {
    const int bottom = growTop + cell * (static_cast<int>(rows.size()) + 1) - 1;
    SavedArea under = saveArea(boxLeft, growTop, boxRight, bottom);
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, boxLeft, growTop, boxRight, bottom);
    setColor(colour);
    for (std::size_t r = 0; r < rows.size(); r++) {
        const int y = growTop + cell * static_cast<int>(r);
        moveTo(boxLeft, y);
        drawText("\xB1");
        moveTo(boxRight - cell + 1, y);
        drawText("\xB1");
    }
    moveTo(boxLeft, bottom - cell + 1);
    drawText(bottomRow(style));
    setColor(colourLightGrey);
    for (std::size_t r = 0; r < rows.size(); r++) {
        moveTo(boxLeft + cell, growTop + cell * static_cast<int>(r));
        drawText(rows[r].c_str());
    }
    return under;
}

// A reason in rows of the box's width, broken at blanks; a word wider than a row is cut.
std::vector<std::string> reasonRows(const char* reason) {
    std::vector<std::string> rows;
    std::string row;
    const std::string text = reason;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = cutTo(text.substr(start, end - start), innerColumns);
        start = end + 1;
        if (word.empty()) continue;
        if (!row.empty() && textLength(row.c_str()) + 1 + textLength(word.c_str()) > innerColumns) {
            rows.push_back(row);
            row.clear();
        }
        row += (row.empty() ? "" : " ") + word;
    }
    if (!row.empty()) rows.push_back(row);
    if (rows.size() > maxGrownRows) rows.resize(maxGrownRows);
    return rows;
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

namespace {

// The box with rows of text under its message, as many as there are; as before once answered.
uint16_t boxWithRows(const char* title, const char* text, uint16_t style,
                     const std::vector<std::string>& rows) {
    const bool yesNo = style == dialogYesNo || style == dialogDrop;
    if (!yesNo) style = dialogAnyKey;
    drawDialog(colourBrown, style, title);
    consoleWrite(text);
    SavedArea under;
    if (!rows.empty()) under = growBox(rows, colourBrown, style);
    uint16_t answer = answerYes;
    if (yesNo) {
        // Esc answers no, as it leaves a prompt: whatever was asked is then not done.
        for (;;) {
            const uint16_t key = readKey();
            const uint8_t ch = charOf(key);
            if (ch == 'Y' || ch == 'y') break;
            if (ch == 'N' || ch == 'n' || scanOf(key) == scanEsc) {
                answer = answerNo;
                break;
            }
        }
    } else {
        readKey();
    }
    // The box as it is without the reason: the next prompt draws only that much.
    if (!rows.empty()) restoreArea(under);
    return answer;
}

} // namespace

uint16_t messageBox(const char* title, const char* text, uint16_t style, const char* reason) {
    return boxWithRows(title, text, style, reasonRows(reason));
}

int16_t attemptUntilGivenUp(const char* title, int16_t (*attempt)(), int16_t (*first)()) {
    // Each attempt tells its own reason, if any.
    messageReason[0] = '\0';
    int16_t result = first ? first() : attempt();
    while (result != 0 && result != promptEscaped) {
        if (messageBox(title, message, dialogYesNo, messageReason) == answerNo) break;
        messageReason[0] = '\0';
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

namespace {
WordRead promptFor(const char* title, char* buffer, TabKey tab, bool wholeLine) {
    drawDialog(colourGreen, dialogPlain, title);
    const WordRead read =
        wholeLine ? consoleReadLine(buffer, 256, tab) : consoleReadAnswer(buffer, 256, tab);
    // Now, while what it covers is still what lay there: a later box would put back old pixels.
    takeListAway();
    return read;
}
} // namespace

WordRead prompt(const char* title, char* buffer, TabKey tab) {
    return promptFor(title, buffer, tab, false);
}

WordRead promptLine(const char* title, char* buffer, TabKey tab) {
    return promptFor(title, buffer, tab, true);
}

void showPromptChoices(const std::vector<std::string>& names) {
    // Rows of names two blanks apart; a name wider than a row is cut.
    std::vector<std::string> rows;
    std::vector<std::size_t> shownUpTo; // names on the rows so far
    std::string row;
    std::size_t used = 0;
    for (const std::string& name : names) {
        const std::string shown = cutTo(name, innerColumns);
        const std::size_t length = textLength(shown.c_str());
        if (used > 0 && used + 2 + length > innerColumns) {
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
    if (rows.size() > maxGrownRows) {
        rows.resize(maxGrownRows);
        char more[32];
        std::snprintf(more, sizeof more, "and %zu more",
                      names.size() - shownUpTo[maxGrownRows - 2]);
        rows.back() = more;
    }

    takeListAway();
    underList = growBox(rows, colourGreen, dialogPlain);
    listShown = true;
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

uint16_t messageBoxOfLines(const char* title, const std::vector<std::string>& lines,
                           uint16_t style) {
    std::vector<std::string> rows;
    for (std::size_t k = 1; k < lines.size(); k++)
        rows.push_back(cutTo(lines[k], innerColumns));
    return boxWithRows(title, lines.empty() ? "" : lines[0].c_str(), style, rows);
}
