#include "edit/pack_glyphs.h"

#include "edit/history.h"
#include "formats/pack_characters.h"
#include "model/document.h"
#include "model/editor_state.h"

#include <cstring>
#include <set>

namespace {

constexpr int heights[] = {8, 14, 16};

uint16_t currentNumber() { return fontSet.cpeh[editorState.curCp]->codepage; }

bool codePagesShown() {
    return editorState.fileOpen && fontSet.fih && fontSet.cpeh[editorState.curCp] &&
           !consoleFontHeld();
}

} // namespace

GlyphGiven giveGlyphToCodePages(bool allHeights) {
    GlyphGiven given{noCharacter, 0, 0};
    if (!codePagesShown()) return given;
    const EditorState& st = editorState;
    given.ch = heldCharacter(currentNumber(), uint8_t(st.curChar));
    if (given.ch == noCharacter) return given;
    for (int cp = 0; cp < fontSet.fih->numCodepages; cp++)
        if (cp != st.curCp && holdingByte(fontSet.cpeh[cp]->codepage, given.ch) >= 0)
            given.otherHolders++;

    // Every glyph changed between a stroke's ends is one step; the current glyph is noted
    // first and last so that undo and redo come back to it, and, unchanged, is no part of it.
    endStroke();
    beginStroke();
    glyphWillChange(st.curCp, st.curHeight, st.curChar);
    std::set<int> changed;
    for (int h : heights) {
        if (!allHeights && h != st.curHeight) continue;
        const uint8_t* bitmap = bitmapOf(st.curCp, h);
        if (!bitmap) continue;
        const uint8_t* from = bitmap + st.curChar * h;
        for (const Holder& to : holdersOf(fontSet, h, given.ch)) {
            uint8_t* rows = bitmapOf(to.cp, h) + to.byte * h;
            if (to.cp == st.curCp || std::memcmp(rows, from, std::size_t(h)) == 0) continue;
            glyphWillChange(to.cp, h, to.byte);
            std::memcpy(rows, from, std::size_t(h));
            glyphChanged(to.cp, h, to.byte);
            changed.insert(to.cp);
        }
    }
    glyphChanged(st.curCp, st.curHeight, st.curChar);
    endStroke();
    given.pagesChanged = int(changed.size());
    return given;
}

int nextDifferingCharacter() {
    if (!codePagesShown()) return -1;
    const EditorState& st = editorState;
    for (int step = 1; step <= 256; step++) {
        const uint8_t byte = uint8_t(st.curChar + step);
        const char32_t ch = heldCharacter(currentNumber(), byte);
        if (ch != noCharacter && glyphVariants(fontSet, st.curHeight, ch).size() > 1) return byte;
    }
    return -1;
}
