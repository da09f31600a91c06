#include "app/app.h"
#include "edit/pack_glyphs.h"
#include "formats/codepage_map.h"
#include "model/editor_state.h"

#include <cstdio>
#include <string>

namespace {

std::string heightName() {
    char text[8];
    std::snprintf(text, sizeof text, "8x%02u", unsigned(editorState.curHeight));
    return text;
}

void give(bool allHeights) {
    const GlyphGiven given = giveGlyphToCodePages(allHeights);
    if (given.ch == noCharacter) return;
    const std::string ch = characterName(given.ch);
    if (given.otherHolders == 0) {
        setTitleNotice(ch + " is in no other code page");
        return;
    }
    const int n = given.pagesChanged;
    setTitleNotice(ch + " to " + std::to_string(n) + (n == 1 ? " code page" : " code pages"));
}

} // namespace

void giveGlyphKey() { give(false); }
void giveGlyphAllHeightsKey() { give(true); }

void nextDifferingKey() {
    const int next = nextDifferingCharacter();
    if (next < 0) {
        setTitleNotice("no character differs between code pages at " + heightName());
        return;
    }
    if (next == editorState.curChar) {
        setTitleNotice("no other character differs at " + heightName());
        return;
    }
    selectCharacter(next);
}
