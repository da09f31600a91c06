// The undo history of the font set. Every change that the edit room makes is noted here as
// one step, the way a user sees it: a key edit, a mouse stroke, a structural command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "edit/records.h"

// The newest steps are kept: at most this many, holding at most this many bytes.
constexpr std::size_t historyStepLimit = 10000;
constexpr std::size_t historyByteLimit = std::size_t{64} << 20;
// Other bounds, for tests that show the bound at work on a small scale; applied at the next
// change of the history.
void setHistoryLimits(std::size_t steps, std::size_t bytes);

// Undoes (redoes) the newest step: the font set as it was before (after) it, offsets laid
// out, and the code page, height and character of the step current. No drawing. False when
// there is nothing to undo (redo).
bool undoStep();
bool redoStep();
// The keys: the same, then the whole screen redrawn.
void cmdUndo();
void cmdRedo();

std::size_t undoableSteps();
std::size_t redoableSteps();
// What the steps hold: their records and the blocks taken out of the font set.
std::size_t historyBytes();

// Whether the font set holds changes that no file has.
bool fontSetModified();
// Nothing to undo or redo, nothing unsaved, as in a new or loaded font set. The history is the
// open document's: a new document comes with none.
void clearHistory();
// The font set as it is now is in a file.
void markFontSetSaved();

// ---- Noting changes (the operations of this room call these)

// Around a change of one glyph's bytes: its bytes before are kept the first time a step
// touches it, its bytes after each time. Outside a stroke each change is a step of its own.
void glyphWillChange(int cp, int height, int ch);
void glyphChanged(int cp, int height, int ch);
// A mouse stroke: every glyph change between these is one step.
void beginStroke();
void endStroke();
// Every glyph of one font changed at once (a font pasted): its bitmap before, handed over,
// and as it is now. No step when nothing changed.
void noteFontGlyphsChanged(int cp, int height, std::vector<uint8_t>&& before);

// Structural steps, noted once the change is made. The removals hand over what they took
// out; the history releases it when the step is dropped.
void noteFontAdded(int cp, int slot);
void noteFontRemoved(int cp, int slot, const FontEntry& font);
void notePageAdded(int index);
void notePageRemoved(int index, const PageEntry& page);
void noteRenumbered(int cp, uint16_t from, uint16_t to);
