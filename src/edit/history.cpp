#include "edit/history.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "screen/views.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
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

void release(Step& s) {
    releaseFont(s.font);
    releasePage(s.page);
}

// The history of the open document, which owns it: made at its first step, and gone with the
// document, releasing the blocks its steps hold.
struct History : DocumentHistory {
    std::deque<Step> steps;
    std::size_t applied = 0; // steps before this index are done, the rest undone
    long dropped = 0;        // steps ever dropped from the old end, so that states keep numbers
    long savedAt = 0;        // the number of the state that a file holds, or -1 for none
    std::size_t bytes = 0;   // what all steps hold, as stepBytes counts it
    Step pending{};          // glyph changes not yet a step: a stroke in progress, or a key edit
    bool pendingOpen = false, inStroke = false;

    ~History() override {
        for (Step& s : steps)
            release(s);
    }
};

std::size_t stepLimit = historyStepLimit, byteLimit = historyByteLimit;

// The document's history, made when first needed. Undo and redo look it up several times a
// step, so the look-up stays inline and the making out of line.
[[gnu::noinline, gnu::cold]] History& newHistory() {
    openDocument.history = std::make_unique<History>();
    return static_cast<History&>(*openDocument.history);
}
inline History& history() {
    DocumentHistory* h = openDocument.history.get();
    return h ? static_cast<History&>(*h) : newHistory();
}
// What the document's history would answer, without making one: none is an empty history.
inline const History* historyIfAny() {
    return static_cast<const History*>(openDocument.history.get());
}

long stateNow(const History& h) { return h.dropped + static_cast<long>(h.applied); }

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

void dropOldest(History& h) {
    h.bytes -= stepBytes(h.steps.front());
    release(h.steps.front());
    h.steps.pop_front();
    h.applied--;
    h.dropped++;
    if (h.savedAt < h.dropped) h.savedAt = -1;
}

void dropNewest(History& h) {
    h.bytes -= stepBytes(h.steps.back());
    release(h.steps.back());
    h.steps.pop_back();
    if (h.savedAt > h.dropped + static_cast<long>(h.steps.size())) h.savedAt = -1;
}

// The oldest steps go first; undone steps only when nothing done is left to drop.
void trim(History& h) {
    while (!h.steps.empty() && (h.steps.size() > stepLimit || h.bytes > byteLimit)) {
        if (h.applied > 0)
            dropOldest(h);
        else
            dropNewest(h);
    }
}

void push(Step&& s) {
    History& h = history();
    // A new step ends the undone ones: they can no longer be redone.
    while (h.steps.size() > h.applied)
        dropNewest(h);
    h.bytes += stepBytes(s);
    h.steps.push_back(std::move(s));
    h.applied++;
    trim(h);
}

void commitOpenPending(History& h) {
    h.pendingOpen = false;
    std::vector<GlyphChange>& g = h.pending.glyphs;
    g.erase(std::remove_if(g.begin(), g.end(), [](const GlyphChange& c) { return !changes(c); }),
            g.end());
    // A change that changed nothing (a set pixel set again) is no step.
    if (g.empty()) return;
    g.shrink_to_fit();
    push(std::move(h.pending));
    h.pending = Step{};
}

// Every step and every undo asks first; mostly there is nothing pending.
inline void commitPending() {
    History* h = static_cast<History*>(openDocument.history.get());
    if (h && h->pendingOpen) commitOpenPending(*h);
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
    if (undoableSteps() == 0) return false;
    History& h = history();
    Step& s = h.steps[h.applied - 1];
    h.bytes -= stepBytes(s);
    apply(s, false);
    h.bytes += stepBytes(s);
    h.applied--;
    show(s.before);
    trim(h);
    return true;
}

bool redoStep() {
    commitPending();
    if (redoableSteps() == 0) return false;
    History& h = history();
    Step& s = h.steps[h.applied];
    h.bytes -= stepBytes(s);
    apply(s, true);
    h.bytes += stepBytes(s);
    h.applied++;
    show(s.after);
    trim(h);
    return true;
}

void cmdUndo() {
    if (undoStep()) redrawScreen();
}

void cmdRedo() {
    if (redoStep()) redrawScreen();
}

std::size_t undoableSteps() {
    const History* h = historyIfAny();
    return h ? h->applied : 0;
}
std::size_t redoableSteps() {
    const History* h = historyIfAny();
    return h ? h->steps.size() - h->applied : 0;
}
std::size_t historyBytes() {
    const History* h = historyIfAny();
    return h ? h->bytes : 0;
}

bool fontSetModified() {
    const History* h = historyIfAny();
    if (!h) return false;
    if (h->pendingOpen && std::any_of(h->pending.glyphs.begin(), h->pending.glyphs.end(), changes))
        return true;
    return h->savedAt != stateNow(*h);
}

void clearHistory() { openDocument.history.reset(); }

void setHistoryLimits(std::size_t maxSteps, std::size_t maxBytes) {
    stepLimit = maxSteps;
    byteLimit = maxBytes;
}

void markFontSetSaved() {
    commitPending();
    History& h = history();
    h.savedAt = stateNow(h);
}

void glyphWillChange(int cp, int height, int ch) {
    History& h = history();
    if (!h.pendingOpen) {
        h.pending = Step{};
        h.pending.kind = glyphStep;
        h.pending.before = {static_cast<uint16_t>(cp), static_cast<uint16_t>(height),
                            static_cast<uint16_t>(ch)};
        h.pendingOpen = true;
    }
    for (const GlyphChange& g : h.pending.glyphs)
        if (g.cp == cp && g.height == height && g.ch == ch) return;
    GlyphChange g{};
    g.cp = static_cast<uint8_t>(cp);
    g.height = static_cast<uint8_t>(height);
    g.ch = static_cast<uint8_t>(ch);
    std::memcpy(g.before, glyphBytes(cp, height, ch), g.height);
    std::memcpy(g.after, g.before, g.height);
    h.pending.glyphs.push_back(g);
}

void glyphChanged(int cp, int height, int ch) {
    History& h = history();
    for (GlyphChange& g : h.pending.glyphs) {
        if (g.cp != cp || g.height != height || g.ch != ch) continue;
        std::memcpy(g.after, glyphBytes(cp, height, ch), g.height);
        h.pending.after = {static_cast<uint16_t>(cp), static_cast<uint16_t>(height),
                           static_cast<uint16_t>(ch)};
    }
    if (!h.inStroke) commitPending();
}

void beginStroke() { history().inStroke = true; }

void endStroke() {
    history().inStroke = false;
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
