#include "edit/history.h"

#include "model/editor_state.h"
#include "model/fontset.h"
#include "screen/views.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

enum StepKind : uint8_t {
    glyphStep,
    fontGlyphs,
    fontAdded,
    fontRemoved,
    pageAdded,
    pageRemoved,
    renumbered
};

// What is current before and after a step: undo and redo make it current again.
struct Where {
    uint16_t cp, height, ch;
};

constexpr int maxHeight = 16;

struct GlyphChange {
    uint8_t cp, height, ch;
    uint8_t before[maxHeight], after[maxHeight];
};

struct Step {
    StepKind kind;
    Where before, after;
    int16_t cp, slot;  // the code page index, and the font slot, that the step is about
    uint16_t from, to; // code page numbers of a renumbering
    uint16_t height;   // of a font whose glyphs all changed
    std::vector<GlyphChange> glyphs;
    // That font's bitmap before, then after: one step of a few KiB rather than 256 glyph
    // changes, and one vector so that every other step grows by no more than its header.
    std::vector<uint8_t> fontBits;
    // Blocks out of the font set, held while the step keeps them: a removed font or code page
    // while the removal is done, an added one while the adding is undone.
    FontEntry font{};
    PageEntry page{};
};

std::deque<Step> steps;
std::size_t applied; // steps before this index are done, the rest undone
long dropped;        // steps ever dropped from the old end, so that states keep their numbers
long savedAt;        // the number of the state that a file holds, or -1 for none
std::size_t bytes;   // what all steps hold, as stepBytes counts it
Step pending;        // glyph changes not yet a step: a stroke in progress, or one key edit
bool pendingOpen, inStroke;
std::size_t stepLimit = historyStepLimit, byteLimit = historyByteLimit;

// A font set waiting aside while another is opened, with the history as it stood.
struct Aside {
    bool held;
    FontSet set;
    std::deque<Step> steps;
    std::size_t applied, bytes;
    long dropped, savedAt;
};
Aside aside;

long stateNow() { return dropped + static_cast<long>(applied); }

Where current() { return {editorState.curCp, editorState.curHeight, editorState.curChar}; }

void show(const Where& w) {
    editorState.curCp = w.cp;
    editorState.curHeight = w.height;
    editorState.curChar = w.ch;
}

std::size_t stepBytes(const Step& s) {
    return sizeof(Step) + s.glyphs.capacity() * sizeof(GlyphChange) + s.fontBits.capacity() +
           fontBytes(s.font) + pageBytes(s.page);
}

uint8_t* glyphBytes(int cp, int height, int ch) {
    uint8_t* bitmap = bitmapOf(cp, height);
    return bitmap ? bitmap + ch * height : nullptr;
}

bool changes(const GlyphChange& g) { return std::memcmp(g.before, g.after, g.height) != 0; }

void release(Step& s) {
    releaseFont(s.font);
    releasePage(s.page);
}

void dropOldest() {
    bytes -= stepBytes(steps.front());
    release(steps.front());
    steps.pop_front();
    applied--;
    dropped++;
    if (savedAt < dropped) savedAt = -1;
}

void dropNewest() {
    bytes -= stepBytes(steps.back());
    release(steps.back());
    steps.pop_back();
    if (savedAt > dropped + static_cast<long>(steps.size())) savedAt = -1;
}

// The oldest steps go first; undone steps only when nothing done is left to drop.
void trim() {
    while (!steps.empty() && (steps.size() > stepLimit || bytes > byteLimit)) {
        if (applied > 0)
            dropOldest();
        else
            dropNewest();
    }
}

void push(Step&& s) {
    // A new step ends the undone ones: they can no longer be redone.
    while (steps.size() > applied)
        dropNewest();
    bytes += stepBytes(s);
    steps.push_back(std::move(s));
    applied++;
    trim();
}

void commitPending() {
    if (!pendingOpen) return;
    pendingOpen = false;
    std::vector<GlyphChange>& g = pending.glyphs;
    g.erase(std::remove_if(g.begin(), g.end(), [](const GlyphChange& c) { return !changes(c); }),
            g.end());
    // A change that changed nothing (a set pixel set again) is no step.
    if (g.empty()) return;
    g.shrink_to_fit();
    push(std::move(pending));
    pending = Step{};
}

Step structural(StepKind kind, int cp) {
    commitPending();
    Step s{};
    s.kind = kind;
    s.before = current();
    s.after = s.before;
    s.cp = static_cast<int16_t>(cp);
    return s;
}

// Undo (forward false) or redo of one step, on the font set only.
void apply(Step& s, bool forward) {
    switch (s.kind) {
    case glyphStep:
        if (forward) {
            for (const GlyphChange& g : s.glyphs)
                std::memcpy(glyphBytes(g.cp, g.height, g.ch), g.after, g.height);
        } else {
            for (auto g = s.glyphs.rbegin(); g != s.glyphs.rend(); ++g)
                std::memcpy(glyphBytes(g->cp, g->height, g->ch), g->before, g->height);
        }
        return;
    case fontGlyphs: {
        const std::size_t size = s.fontBits.size() / 2;
        std::memcpy(bitmapOf(s.cp, s.height), s.fontBits.data() + (forward ? size : 0), size);
        return;
    }
    case fontAdded:
    case fontRemoved:
        if (forward == (s.kind == fontAdded)) {
            putFont(s.cp, s.slot, s.font);
            s.font = FontEntry{};
        } else {
            s.font = takeFont(s.cp, s.slot);
        }
        break;
    case pageAdded:
    case pageRemoved:
        if (forward == (s.kind == pageAdded)) {
            putPage(s.cp, s.page);
            s.page = PageEntry{};
        } else {
            s.page = takePage(s.cp);
        }
        break;
    case renumbered:
        fontSet.cpeh[s.cp]->codepage = forward ? s.to : s.from;
        break;
    }
    layoutOffsets();
}

} // namespace

bool undoStep() {
    commitPending();
    if (applied == 0) return false;
    Step& s = steps[applied - 1];
    bytes -= stepBytes(s);
    apply(s, false);
    bytes += stepBytes(s);
    applied--;
    show(s.before);
    trim();
    return true;
}

bool redoStep() {
    commitPending();
    if (applied == steps.size()) return false;
    Step& s = steps[applied];
    bytes -= stepBytes(s);
    apply(s, true);
    bytes += stepBytes(s);
    applied++;
    show(s.after);
    trim();
    return true;
}

void cmdUndo() {
    if (undoStep()) redrawScreen();
}

void cmdRedo() {
    if (redoStep()) redrawScreen();
}

std::size_t undoableSteps() { return applied; }
std::size_t redoableSteps() { return steps.size() - applied; }
std::size_t historyBytes() { return bytes; }

bool fontSetModified() {
    if (pendingOpen && std::any_of(pending.glyphs.begin(), pending.glyphs.end(), changes))
        return true;
    return savedAt != stateNow();
}

namespace {

void emptyHistory() {
    for (Step& s : steps)
        release(s);
    steps.clear();
    pending = Step{};
    pendingOpen = inStroke = false;
    applied = 0;
    dropped = 0;
    savedAt = 0;
    bytes = 0;
}

} // namespace

void clearHistory() {
    emptyHistory();
    dropFontSetAside();
}

void holdFontSetAside() {
    dropFontSetAside();
    commitPending();
    aside.held = true;
    aside.set = fontSet;
    aside.steps = std::move(steps);
    aside.applied = applied;
    aside.bytes = bytes;
    aside.dropped = dropped;
    aside.savedAt = savedAt;
    steps.clear();
    emptyHistory();
    clearFontSet();
}

void bringFontSetBack() {
    if (!aside.held) return;
    emptyHistory();
    freeFontSet(freeEverything, 0, 0);
    fontSet = aside.set;
    steps = std::move(aside.steps);
    applied = aside.applied;
    bytes = aside.bytes;
    dropped = aside.dropped;
    savedAt = aside.savedAt;
    aside = Aside{};
}

void dropFontSetAside() {
    if (!aside.held) return;
    for (Step& s : aside.steps)
        release(s);
    // freeFontSet works on the font set in use: the one aside takes its place meanwhile.
    const FontSet inUse = fontSet;
    fontSet = aside.set;
    freeFontSet(freeEverything, 0, 0);
    fontSet = inUse;
    aside = Aside{};
}

void setHistoryLimits(std::size_t maxSteps, std::size_t maxBytes) {
    stepLimit = maxSteps;
    byteLimit = maxBytes;
}

void markFontSetSaved() {
    commitPending();
    savedAt = stateNow();
}

void glyphWillChange(int cp, int height, int ch) {
    if (!pendingOpen) {
        pending = Step{};
        pending.kind = glyphStep;
        pending.before = {static_cast<uint16_t>(cp), static_cast<uint16_t>(height),
                          static_cast<uint16_t>(ch)};
        pendingOpen = true;
    }
    for (const GlyphChange& g : pending.glyphs)
        if (g.cp == cp && g.height == height && g.ch == ch) return;
    GlyphChange g{};
    g.cp = static_cast<uint8_t>(cp);
    g.height = static_cast<uint8_t>(height);
    g.ch = static_cast<uint8_t>(ch);
    std::memcpy(g.before, glyphBytes(cp, height, ch), g.height);
    std::memcpy(g.after, g.before, g.height);
    pending.glyphs.push_back(g);
}

void glyphChanged(int cp, int height, int ch) {
    for (GlyphChange& g : pending.glyphs) {
        if (g.cp != cp || g.height != height || g.ch != ch) continue;
        std::memcpy(g.after, glyphBytes(cp, height, ch), g.height);
        pending.after = {static_cast<uint16_t>(cp), static_cast<uint16_t>(height),
                         static_cast<uint16_t>(ch)};
    }
    if (!inStroke) commitPending();
}

void beginStroke() { inStroke = true; }

void endStroke() {
    inStroke = false;
    commitPending();
}

void noteFontGlyphsChanged(int cp, int height, std::vector<uint8_t>&& before) {
    const uint8_t* now = bitmapOf(cp, height);
    if (!now || before.size() != std::size_t{256} * height) return;
    if (std::memcmp(before.data(), now, before.size()) == 0) return;
    Step s = structural(fontGlyphs, cp);
    s.height = static_cast<uint16_t>(height);
    s.fontBits = std::move(before);
    s.fontBits.insert(s.fontBits.end(), now, now + s.fontBits.size());
    s.fontBits.shrink_to_fit();
    push(std::move(s));
}

void noteFontAdded(int cp, int slot) {
    Step s = structural(fontAdded, cp);
    s.slot = static_cast<int16_t>(slot);
    push(std::move(s));
}

void noteFontRemoved(int cp, int slot, const FontEntry& font) {
    Step s = structural(fontRemoved, cp);
    s.slot = static_cast<int16_t>(slot);
    s.font = font;
    s.after.height = heightShown(cp, s.before.height);
    push(std::move(s));
}

void notePageAdded(int index) {
    Step s = structural(pageAdded, index);
    s.after.cp = static_cast<uint16_t>(index);
    s.after.height = heightShown(index, s.before.height);
    push(std::move(s));
}

void notePageRemoved(int index, const PageEntry& page) {
    Step s = structural(pageRemoved, index);
    s.page = page;
    s.after.cp = static_cast<uint16_t>(index % fontSet.fih->numCodepages);
    s.after.height = heightShown(s.after.cp, s.before.height);
    push(std::move(s));
}

void noteRenumbered(int cp, uint16_t from, uint16_t to) {
    Step s = structural(renumbered, cp);
    s.from = from;
    s.to = to;
    push(std::move(s));
}
