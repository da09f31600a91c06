#include "app/app.h"
#include "edit/history.h"
#include "edit/reference_glyphs.h"
#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "formats/pack_characters.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// " é" for what a character stands for, "" for nothing.
std::string shownAs(char32_t u) {
    if (u == noCharacter) return "";
    // Appended rather than " " + ...: GCC 12 warns falsely of an overlap on the sum.
    std::string text = " ";
    return text += characterName(u);
}

// "0x82 é": the current character's code and what it stands for in the code page.
std::string characterReadout(uint16_t codepage, uint8_t byte) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    char32_t u = controlPicture(codepage, byte);
    if (u == noCharacter) u = codePageCharacter(codepage, byte);
    return text + shownAs(u);
}

// "é also in 437 852 ≠853": the other code pages that hold the current character, those that
// draw it otherwise at the current height marked; "" where no other page holds it.
std::string otherPlaces(const EditorState& st) {
    const char32_t ch = heldCharacter(fontSet.cpeh[st.curCp]->codepage, uint8_t(st.curChar));
    if (ch == noCharacter) return "";
    const uint8_t* own = bitmapOf(st.curCp, st.curHeight);
    if (!own) return "";
    own += st.curChar * st.curHeight;
    std::string pages;
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++) {
        if (cp == st.curCp) continue;
        const uint16_t number = fontSet.cpeh[cp]->codepage;
        const int byte = holdingByte(number, ch);
        if (byte < 0) continue;
        const uint8_t* bitmap = bitmapOf(cp, st.curHeight);
        const bool differs =
            bitmap && std::memcmp(bitmap + byte * st.curHeight, own, st.curHeight) != 0;
        pages += (differs ? " ≠" : " ") + std::to_string(number);
    }
    if (pages.empty()) return "";
    return characterName(ch) + " also in" + pages;
}

// "reference ≠Lat15-VGA16.psf.gz": the font held as the reference, marked where the current
// glyph differs from its own; "" while none is held.
std::string referencePart(const EditorState& st) {
    if (!referenceHeld()) return "";
    const std::string& name = referenceFont.name;
    const std::size_t slash = name.rfind('/');
    const bool differs = differsFromReference(st.curCp, st.curHeight, st.curChar);
    return " - reference " + std::string(differs ? "≠" : "") +
           (slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string titleNotice;
EditorState noticePlace{};

} // namespace

std::string characterName(char32_t u) {
    if (showsNothingByItself(u)) {
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", unsigned(u));
        return text;
    }
    return encodeUtf8(std::u32string(1, u));
}

void setTitleNotice(std::string text) {
    titleNotice = std::move(text);
    noticePlace = editorState;
}

void clearTitleNotice() { titleNotice.clear(); }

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
        return title + place + (chars.empty() ? "" : shownAs(chars[0])) + referencePart(st) +
               " - VORLA";
    }
    const uint16_t codepage = fontSet.cpeh[st.curCp]->codepage;
    char place[32];
    std::snprintf(place, sizeof place, " - cp%03u 8x%02u - ", unsigned(codepage),
                  unsigned(st.curHeight));
    title += place + characterReadout(codepage, static_cast<uint8_t>(st.curChar));
    // A notice stands for the place it was given at, until the next key.
    const bool noticed = !titleNotice.empty() && noticePlace.curCp == st.curCp &&
                         noticePlace.curHeight == st.curHeight && noticePlace.curChar == st.curChar;
    const std::string more = noticed ? titleNotice : otherPlaces(st);
    if (!more.empty()) title += " - " + more;
    return title + referencePart(st) + " - VORLA";
}

void showWindowTitle() { setWindowTitle(windowTitle().c_str()); }
