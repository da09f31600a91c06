// The open document: the font set the editor works on, with all that the file it came from
// holds and the set has no place for, and the history of its changes, owned in one record.
// Opening another file or a new set replaces the record whole. The editor's names for these
// (fontSet and the functions without a set below, heldConsoleFont, ...) name its parts; the
// readers, writers and helper programs take and return sets of their own instead.
#pragma once

#include "model/bitmap_font.h"
#include "model/font_format.h"
#include "model/font_kind.h"
#include "model/fontset.h"

#include <memory>
#include <string>
#include <vector>

// The undo history, as the edit room keeps it: the document owns it and lets it go with itself.
struct DocumentHistory {
    virtual ~DocumentHistory() = default;
};

struct OpenDocument {
    OwnedFontSet set;
    // A PSF or BDF font held as itself, its pages the set's code pages; kind none otherwise.
    ConsoleFont consoleFont;
    // The kind the file was read as, which a save under a name of no kind of its own keeps;
    // unknown for a set made with "new".
    FontKind readKind = FontKind::unknown;
    // What the file holds that the set does not, as a save names it ("4 fonts of 6 rows").
    std::vector<std::string> leftOut;
    // Bytes the file lacked because it ended early: the blocks they belong to stay blank.
    long missingBytes = 0;
    // A FONT file's own bytes after its data, which a save writes back; none for a set the
    // editor made or read from a file of another kind.
    FileEnding fileEnding;
    // Whether fileName names the file the set was read from or last written to: not so at the
    // start, nor after "new".
    bool named = false;
    std::unique_ptr<DocumentHistory> history; // none: nothing to undo or redo, nothing unsaved
};

extern OpenDocument openDocument;

extern FontSet& fontSet;
extern ConsoleFont& heldConsoleFont;
extern std::vector<std::string>& heldLeftOut;
extern FontKind& heldReadKind;
extern long& loadMissingBytes;
extern bool& fileNamed;

inline bool consoleFontHeld() { return heldConsoleFont.kind != ConsoleKind::none; }
void forgetConsoleFont();

// The operations of the model on the document's set.
void clearFontSet(); // every entry empty, nothing released
void layoutOffsets();
void freeFontSet(int16_t stage, int16_t cp, int16_t slot);
void emptyCodePageEntry(int i);
inline uint8_t** bitmapSlot(int cp, int height) { return bitmapSlot(fontSet, cp, height); }
inline uint16_t* heightFlag(int cp, int height) { return heightFlag(fontSet, cp, height); }
inline uint8_t* bitmapOf(int cp, int height) {
    uint8_t** slot = bitmapSlot(cp, height);
    return slot ? *slot : nullptr;
}
inline bool hasHeight(int cp, int height) { return hasHeight(fontSet, cp, height); }
inline uint16_t firstHeight(int cp) { return firstHeight(fontSet, cp); }
inline uint16_t heightShown(int cp, uint16_t height) { return heightShown(fontSet, cp, height); }
