#include "edit/reference_glyphs.h"

#include "edit/glyph.h"
#include "formats/code_page_font.h"
#include "formats/console_font.h"
#include "formats/pack_characters.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "screen/views.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Found once for the reference held: which glyph of its PSF or BDF each byte of a code page
// meets, by the code page's number, and the glyph of each of its characters.
std::map<uint16_t, std::vector<long>> placesByCodePage;
std::unordered_map<char32_t, long> glyphByCharacter;
bool charactersIndexed = false;

void forgetMatches() {
    placesByCodePage.clear();
    glyphByCharacter.clear();
    charactersIndexed = false;
}

const FontSet& reference() { return *referenceFont.set; }
bool referenceIsConsoleFont() { return referenceFont.consoleFont.kind != ConsoleKind::none; }
const BitmapFont& referenceGlyphs() { return referenceFont.consoleFont.font; }

const uint8_t* consoleGlyph(long g, int height) {
    const BitmapFont& f = referenceGlyphs();
    if (g < 0 || f.height != height || std::size_t(g) >= f.numGlyphs()) return nullptr;
    return f.glyphs.data() + std::size_t(g) * std::size_t(height);
}

long consoleGlyphOf(char32_t ch) {
    if (!charactersIndexed) {
        const BitmapFont& f = referenceGlyphs();
        if (f.codes == GlyphCodes::unicode)
            for (std::size_t g = 0; g < f.code.size() && g < f.numGlyphs(); g++)
                for (char32_t c : f.code[g])
                    glyphByCharacter.emplace(c, long(g)); // the first glyph of a character keeps it
        charactersIndexed = true;
    }
    const auto it = glyphByCharacter.find(ch);
    return it == glyphByCharacter.end() ? -1 : it->second;
}

// The first code page of a reference of code pages that holds the character and has the height.
const uint8_t* pageGlyphOf(char32_t ch, int height) {
    if (ch == noCharacter) return nullptr;
    const FontSet& ref = reference();
    for (int cp = 0; cp < ref.fih->numCodepages; cp++) {
        const int byte = holdingByte(ref.cpeh[cp]->codepage, ch);
        const uint8_t* bitmap = bitmapOf(ref, cp, height);
        if (byte >= 0 && bitmap) return bitmap + std::size_t(byte) * std::size_t(height);
    }
    return nullptr;
}

// The glyph of a console font of the document: by its characters, or by its number where
// neither font has a table.
const uint8_t* glyphForConsolePage(int cp, int height, int ch) {
    const std::size_t g = std::size_t(cp) * pageGlyphs + std::size_t(ch);
    if (g >= heldConsoleFont.font.numGlyphs()) return nullptr;
    if (referenceIsConsoleFont() && heldConsoleFont.font.codes == GlyphCodes::order &&
        referenceGlyphs().codes == GlyphCodes::order)
        return consoleGlyph(long(g), height);
    for (char32_t c : glyphCharacters(heldConsoleFont, g)) {
        const uint8_t* rows = referenceIsConsoleFont() ? consoleGlyph(consoleGlyphOf(c), height)
                                                       : pageGlyphOf(c, height);
        if (rows) return rows;
    }
    return nullptr;
}

bool referenceHasHeight(int height) {
    if (referenceIsConsoleFont()) return referenceGlyphs().height == height;
    for (int cp = 0; cp < reference().fih->numCodepages; cp++)
        if (hasHeight(reference(), cp, height)) return true;
    return false;
}

} // namespace

void holdReference(ReferenceFont&& held) {
    forgetMatches();
    referenceFont = std::move(held);
    setGlyphMark(referenceHeld() ? differsFromReference : nullptr);
}

void letReferenceGo() {
    forgetMatches();
    referenceFont = ReferenceFont{};
    setGlyphMark(nullptr);
}

const uint8_t* referenceGlyph(int cp, int height, int ch) {
    if (!referenceHeld() || !fontSet.fih || cp < 0 || cp >= fontSet.fih->numCodepages ||
        !fontSet.cpeh[cp] || ch < 0 || ch >= glyphCount)
        return nullptr;
    if (consoleFontHeld()) return glyphForConsolePage(cp, height, ch);
    const uint16_t number = fontSet.cpeh[cp]->codepage;
    if (referenceIsConsoleFont()) {
        auto places = placesByCodePage.find(number);
        if (places == placesByCodePage.end()) {
            int missing = 0;
            places =
                placesByCodePage.emplace(number, codePagePlaces(referenceGlyphs(), number, missing))
                    .first;
        }
        return consoleGlyph(places->second[std::size_t(ch)], height);
    }
    const FontSet& ref = reference();
    for (int rcp = 0; rcp < ref.fih->numCodepages; rcp++) {
        if (ref.cpeh[rcp]->codepage != number) continue;
        const uint8_t* bitmap = bitmapOf(ref, rcp, height);
        return bitmap ? bitmap + std::size_t(ch) * std::size_t(height) : nullptr;
    }
    return pageGlyphOf(heldCharacter(number, uint8_t(ch)), height);
}

bool differsFromReference(int cp, int height, int ch) {
    const uint8_t* own = bitmapOf(cp, height);
    const uint8_t* theirs = referenceGlyph(cp, height, ch);
    return own && theirs &&
           std::memcmp(own + std::size_t(ch) * std::size_t(height), theirs, std::size_t(height));
}

int nextCharacterUnlikeReference(ReferenceWalk& why) {
    const EditorState& st = editorState;
    if (!referenceHeld() || !st.fileOpen || !fontSet.fih) {
        why = ReferenceWalk::noReference;
        return -1;
    }
    for (int step = 1; step <= glyphCount; step++) {
        const int ch = (st.curChar + step) % glyphCount;
        if (differsFromReference(st.curCp, st.curHeight, ch)) return ch;
    }
    why = referenceHasHeight(st.curHeight) ? ReferenceWalk::noneDiffers : ReferenceWalk::noHeight;
    return -1;
}

ReferenceTake takeReferenceGlyph() {
    const EditorState& st = editorState;
    ReferenceTake take{false, 0, false};
    if (!referenceHeld() || !st.fileOpen || !bitmapOf(st.curCp, st.curHeight)) return take;
    // The current height first, then the others by nearness, of two as near the taller.
    std::vector<int> heights = {8, 14, 16};
    if (referenceIsConsoleFont()) heights = {referenceGlyphs().height};
    std::sort(heights.begin(), heights.end(), [&](int a, int b) {
        const int da = std::abs(a - st.curHeight), db = std::abs(b - st.curHeight);
        return da != db ? da < db : a > b;
    });
    for (int h : heights) {
        const uint8_t* rows = h <= maxGlyphRows ? referenceGlyph(st.curCp, h, st.curChar) : nullptr;
        if (!rows) continue;
        GlyphCopy glyph{uint8_t(h), {}};
        std::memcpy(glyph.bits, rows, std::size_t(h));
        const GlyphCopy before = currentGlyph();
        pasteGlyph(glyph);
        const GlyphCopy after = currentGlyph();
        take = {true, h, std::memcmp(before.bits, after.bits, before.rows) != 0};
        if (take.changed) {
            drawGridChanges(st.curHeight, before.bits);
            drawTableGlyph(st.curHeight);
        }
        return take;
    }
    return take;
}
