#include "edit/glyph.h"

#include "model/editor_state.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <cstring>
#include <string>

namespace {

GlyphCopy glyphCopy;
FontCopy fontCopy;
// The desktop's text as it was just after the editor's last glyph copy: text other than this
// was put there later, by someone else.
DesktopText desktopAfterCopy;

bool sameGlyph(const GlyphCopy& a, const GlyphCopy& b) {
    return a.rows == b.rows && std::memcmp(a.bits, b.bits, a.rows) == 0;
}

// Runs a change of the current glyph and redraws what it changed: the grid's cells whose
// pixel turned, as a pixel edit does, and the glyph's cell of the table.
template <typename Change> void changeAndShow(Change change) {
    const GlyphCopy before = currentGlyph();
    change();
    if (sameGlyph(before, currentGlyph())) return;
    drawGridChanges(editorState.curHeight, before.bits);
    drawTableGlyph(editorState.curHeight);
}

void transformAndShow(GlyphTransform t) {
    changeAndShow([t] { transformGlyph(t); });
}

} // namespace

void cmdCopyGlyph() {
    const GlyphCopy g = currentGlyph();
    if (g.rows == 0) return;
    glyphCopy = g;
    setClipboardText(glyphText(g));
    // Read back rather than assumed: where the desktop would not take the text, its old text
    // must not count as newer than this copy.
    desktopAfterCopy = clipboardText();
}

void cmdCutGlyph() {
    cmdCopyGlyph();
    transformAndShow(clearGlyph);
}

void cmdPasteGlyph() {
    const DesktopText desktop = clipboardText();
    // Text that cannot be read is newer than the copy, and no glyph; so is one with a zero
    // byte, which glyphFromText takes for no mark of a pixel.
    if (!desktop.readable) return;
    if (!desktop.text.empty() && desktop.text != desktopAfterCopy.text) {
        GlyphCopy g;
        if (!glyphFromText(desktop.text, g)) return;
        glyphCopy = g;
        desktopAfterCopy = desktop;
    }
    if (glyphCopy.rows == 0) return;
    changeAndShow([] { pasteGlyph(glyphCopy); });
}

void cmdCopyFont() {
    FontCopy f = currentFont();
    if (f.rows) fontCopy = std::move(f);
}

void cmdPasteFont() {
    const FontCopy before = currentFont();
    if (!pasteFont(fontCopy) || currentFont().bits == before.bits) return;
    drawTable(editorState.curHeight, redrawWhole);
    drawGrid(editorState.curHeight, redrawWhole);
}

void cmdShiftGlyphUp() { transformAndShow(shiftUp); }
void cmdShiftGlyphDown() { transformAndShow(shiftDown); }
void cmdShiftGlyphLeft() { transformAndShow(shiftLeft); }
void cmdShiftGlyphRight() { transformAndShow(shiftRight); }
void cmdFlipLeftRight() { transformAndShow(flipLeftRight); }
void cmdFlipTopBottom() { transformAndShow(flipTopBottom); }
void cmdInvertGlyph() { transformAndShow(invertGlyph); }
void cmdClearGlyph() { transformAndShow(clearGlyph); }

void forgetCopies() {
    glyphCopy = GlyphCopy{};
    fontCopy = FontCopy{};
    desktopAfterCopy = DesktopText{};
}
