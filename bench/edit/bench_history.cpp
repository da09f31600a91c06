// Undo and redo of each kind of step on the largest font set (16 code pages with fonts of
// 8, 14 and 16 rows), and what one step of each kind holds.
//   history_bench [--benchmark_filter=...]
// BM_UndoRedo times an undo and a redo of the step (the font set and the editor state only),
// BM_UndoRedoWithRedraw the same with the full redraw that the keys add, beside the two
// floors of picture_floors.h for its two pictures (whole_us, spans_us, x_whole, x_spans; and
// per picture the pixels drawn and changed). Counters of
// BM_StepMemory: "held done" and "held undone" are the bytes the history counts for the step
// (its record and the font set blocks it keeps) while it is done and while it is undone;
// "heap per step", for the kinds made many times in a row, is the growth of the heap in use
// (mallinfo2) per step, which is the history's alone for them.
#include <benchmark/benchmark.h>

#include "picture_floors.h"
#include "test_support.h"

#include "edit/edit.h"
#include "edit/glyph.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

#include <malloc.h>

#include <chrono>
#include <iterator>
#include <vector>

namespace {

void largestSet() {
    clearHistory();
    freeFontSet(freeEverything, 0, 0);
    clearFontSet();
    resetEditorState();
    buildFontSet(numberedPages(std::vector<std::vector<int>>(16, {16, 14, 8})));
}

void at(int cp, int height, int ch, int col = 3, int row = 5) {
    editorState.curCp = static_cast<uint16_t>(cp);
    editorState.curHeight = static_cast<uint16_t>(height);
    editorState.curChar = static_cast<uint16_t>(ch);
    editorState.pixCol = static_cast<uint16_t>(col);
    editorState.pixRow = static_cast<uint16_t>(row);
}

struct Kind {
    const char* name;
    void (*prepare)(); // the font set as the step needs it, history empty
    void (*step)();    // one step
    int repeatable;    // how many steps of this kind can be made one after the other
};

void nothing() {}
// Each call a pixel of its own, so that many pixel steps can be made in a row.
void pixel() {
    static int n;
    at(7, 14, n / 64 % 256, n % 8, n / 8 % 8);
    n++;
    editPixel(pixelInvert);
}
// A stroke over every pixel of one glyph, then on over a second height.
void stroke() {
    beginStroke();
    for (int h : {16, 8})
        for (int row = 0; row < h; row++)
            for (int col = 0; col < 8; col++) {
                at(7, h, 0x41, col, row);
                editPixel(pixelInvert);
            }
    endStroke();
}
void fontGone() {
    at(7, 16, 0x41);
    deleteFont();
    layoutOffsets();
    clearHistory();
}
void newFont() {
    at(7, 8, 0x41);
    addFont(16);
    layoutOffsets();
}
void delFont() {
    at(7, 16, 0x41);
    deleteFont();
    layoutOffsets();
}
void pageGone() {
    at(15, 8, 0x41);
    deleteCodePage();
    layoutOffsets();
    clearHistory();
}
void newPage() {
    at(3, 8, 0x41);
    addCodePage(999, 0);
    layoutOffsets();
}
void delPage() {
    at(7, 8, 0x41);
    deleteCodePage();
    layoutOffsets();
}
void renumber() {
    at(7, 8, 0x41);
    headless::queueText("999\n");
    renumberCodePage();
}

// Each call another glyph of 16 rows pasted into the next character's 8 rows.
void glyphPaste() {
    static int n;
    const int cp = n / 256 % 16; // never the same paste twice in a row of 4096
    at(cp, 16, n % 256);
    const GlyphCopy g = currentGlyph();
    at(cp, 8, (n + 1) % 256);
    pasteGlyph(g);
    n++;
}
// Each call the 16-row font of another code page pasted into the 14 rows of code page 7.
void fontPaste() {
    static int n;
    const int from = n % 15 < 7 ? n % 15 : n % 15 + 1;
    at(from, 16, 0x41);
    const FontCopy f = currentFont();
    at(7, 14, 0x41);
    pasteFont(f);
    n++;
}

const Kind kinds[] = {
    {"pixel", nothing, pixel, 1000},
    {"stroke of 192 pixels", nothing, stroke, 100},
    {"newF", fontGone, newFont, 1},
    {"delF", nothing, delFont, 1},
    {"newCP", pageGone, newPage, 1},
    {"delCP", nothing, delPage, 1},
    {"number", nothing, renumber, 1},
    {"glyph paste, 16 rows into 8", nothing, glyphPaste, 1000},
    {"font paste, 16 rows into 14", nothing, fontPaste, 100},
};
constexpr int lastKind = int(std::size(kinds)) - 1;

void BM_UndoRedo(benchmark::State& state) {
    const Kind& k = kinds[state.range(0)];
    state.SetLabel(k.name);
    largestSet();
    k.prepare();
    // A full history behind the step: the cost must not grow with it.
    if (state.range(1)) {
        for (std::size_t i = 0; undoableSteps() < historyStepLimit - 1; i++) {
            at(0, 8, int(i / 64 % 256), int(i % 8), int(i / 8 % 8));
            editPixel(pixelInvert);
        }
    }
    k.step();
    // One iteration is an undo and a redo.
    for (auto _ : state) {
        undoStep();
        redoStep();
    }
    clearHistory();
}
BENCHMARK(BM_UndoRedo)
    ->ArgsProduct({benchmark::CreateDenseRange(0, lastKind, 1), {0, 1}})
    ->ArgNames({"kind", "full"});

void BM_UndoRedoWithRedraw(benchmark::State& state) {
    const Kind& k = kinds[state.range(0)];
    state.SetLabel(k.name);
    headless::reset();
    headless::countWrites(false); // the test backend's bookkeeping is no part of a redraw
    setVideoMode(18);
    largestSet();
    k.prepare();
    k.step();
    redrawScreen();
    const std::vector<bench::DrawnStep> drawn = {bench::recordStep(cmdUndo),
                                                 bench::recordStep(cmdRedo)};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cmdUndo();
        cmdRedo();
    }
    const double own =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench::setFloorCounters(state, own / double(state.iterations()), bench::timeFloors(drawn, own),
                            drawn, 2);
    clearHistory();
}
BENCHMARK(BM_UndoRedoWithRedraw)
    ->DenseRange(0, lastKind)
    ->ArgName("kind")
    ->ComputeStatistics("min", bench::minimum);

void BM_StepMemory(benchmark::State& state) {
    const Kind& k = kinds[state.range(0)];
    state.SetLabel(k.name);
    double held = 0, undone = 0, heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        largestSet();
        k.prepare();
        const std::size_t before = historyBytes();
        const std::size_t heapBefore = mallinfo2().uordblks;
        for (int i = 0; i < k.repeatable; i++)
            k.step();
        heap = (double(mallinfo2().uordblks) - double(heapBefore)) / k.repeatable;
        held = double(historyBytes() - before) / k.repeatable;
        undoStep();
        undone = double(historyBytes() - before) - held * (k.repeatable - 1);
        state.ResumeTiming();
    }
    state.counters["held done"] = held;
    state.counters["held undone"] = undone;
    if (k.repeatable > 1) state.counters["heap per step"] = heap;
    clearHistory();
}
BENCHMARK(BM_StepMemory)->DenseRange(0, lastKind)->ArgName("kind")->Iterations(1);

} // namespace

BENCHMARK_MAIN();
