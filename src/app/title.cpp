#include "app/app.h"
#include "edit/history.h"
#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Characters that show nothing of their own are named by their code point instead.
bool showsNothing(char32_t u) {
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x20 || u == 0xA0 || u == 0xAD;
}

// " é" for what a character stands for, "" for nothing.
std::string shownAs(char32_t u) {
    if (u == noCharacter) return "";
    if (showsNothing(u)) {
        char text[16];
        std::snprintf(text, sizeof text, " U+%04X", unsigned(u));
        return text;
    }
    // Appended rather than " " + ...: GCC 12 warns falsely of an overlap on the sum.
    std::string text = " ";
    return text += encodeUtf8(std::u32string(1, u));
}

// "0x82 é": the current character's code and what it stands for in the code page.
std::string characterReadout(uint16_t codepage, uint8_t byte) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    char32_t u = controlPicture(codepage, byte);
    if (u == noCharacter) u = codePageCharacter(codepage, byte);
    return text + shownAs(u);
}

} // namespace

// As desktop editors do: the file's name, marked while changes are unsaved, then where the
// editor stands: "EGA.CPI* - cp850 8x16 - 0x82 é - VORLA".
std::string windowTitle() {
    const EditorState& st = editorState;
    if (!st.fileOpen || !fontSet.cpeh[st.curCp]) return "VORLA";
    const char* slash = std::strrchr(fileName, '/');
    std::string title = slash ? slash + 1 : fileName;
    if (fontSetModified()) title += '*';
    if (consoleFontHeld()) {
        // The font's own order and table: "glyphs 256-511 8x16 - 0x141 Ŵ".
        const std::size_t first = std::size_t(st.curCp) * pageGlyphs;
        const std::size_t last = std::min(first + pageGlyphs, heldConsoleFont.font.numGlyphs()) - 1;
        const std::size_t glyph = first + st.curChar;
        char place[64];
        std::snprintf(place, sizeof place, " - glyphs %zu-%zu 8x%02u - 0x%02zX", first, last,
                      unsigned(st.curHeight), glyph);
        const std::vector<char32_t>& chars = glyphCharacters(heldConsoleFont, glyph);
        return title + place + (chars.empty() ? "" : shownAs(chars[0])) + " - VORLA";
    }
    const uint16_t codepage = fontSet.cpeh[st.curCp]->codepage;
    char place[32];
    std::snprintf(place, sizeof place, " - cp%03u 8x%02u - ", unsigned(codepage),
                  unsigned(st.curHeight));
    return title + place + characterReadout(codepage, static_cast<uint8_t>(st.curChar)) +
           " - VORLA";
}

void showWindowTitle() { setWindowTitle(windowTitle().c_str()); }
