#include "app/app.h"
#include "edit/reference_glyphs.h"
#include "model/editor_state.h"
#include "screen/layout.h"

#include <cstdio>
#include <string>

namespace {

std::string heightName(int rows) {
    char text[8];
    std::snprintf(text, sizeof text, "8x%02u", unsigned(rows));
    return text;
}

const char* const noReference = "no reference font: Ctrl+R holds one";

} // namespace

void nextUnlikeReferenceKey() {
    ReferenceWalk why{};
    const int next = nextCharacterUnlikeReference(why);
    const std::string height = heightName(editorState.curHeight);
    if (next >= 0 && next != editorState.curChar) {
        selectCharacter(next);
        return;
    }
    if (next >= 0)
        setTitleNotice("no other character differs from the reference at " + height);
    else if (why == ReferenceWalk::noReference)
        setTitleNotice(noReference);
    else if (why == ReferenceWalk::noHeight)
        setTitleNotice("the reference has no font of " + height);
    else
        setTitleNotice("no character differs from the reference at " + height);
}

void takeReferenceKey() {
    if (!referenceHeld()) {
        setTitleNotice(noReference);
        return;
    }
    const ReferenceTake take = takeReferenceGlyph();
    if (!take.found)
        setTitleNotice("the reference has no glyph for it");
    else if (!take.changed)
        setTitleNotice("already as the reference draws it");
    else if (take.fromRows != editorState.curHeight)
        setTitleNotice("taken from the reference's " + heightName(take.fromRows));
    else
        setTitleNotice("taken from the reference");
}
