// The cost of a full redraw with all three heights, and of one pixel-cursor move.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "fileio/loader.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

namespace {

// A real font when the fixtures are there, else one code page of striped glyphs.
void openFontSet() {
    freeFontSet(6, 0, 0);
    clearFontSet();
    resetEditorState();
    const std::string path = std::string(VORLA_FIXTURES) + "/EGA.CPI";
    std::snprintf(fileName, sizeof fileName, "%s", path.c_str());
    if (!std::filesystem::exists(path) || loadFontFile() != 0) {
        clearFontSet();
        fontSet.ffh = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
        fontSet.fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
        fontSet.fih->numCodepages = 1;
        fontSet.cpeh[0] = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
        fontSet.cpeh[0]->codepage = 437;
        fontSet.cpih[0] = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
        int slot = 0;
        for (int h : {16, 14, 8}) {
            SFH* f = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
            f->height = static_cast<uint8_t>(h);
            f->width = 8;
            f->numChars = 256;
            fontSet.sfh[0][slot++] = f;
            auto* bits = static_cast<uint8_t*>(fontAlloc(256u * h));
            for (int b = 0; b < 256 * h; b++)
                bits[b] = static_cast<uint8_t>(b * 0x35);
            *bitmapSlot(0, h) = bits;
            *heightFlag(0, h) = 1;
        }
        fontSet.cpih[0]->numFonts = 3;
    }
    editorState.fileOpen = 1;
    headless::reset();
    setVideoMode(18);
}

void BM_RedrawScreen(benchmark::State& state) {
    openFontSet();
    for (auto _ : state) {
        redrawScreen();
        benchmark::DoNotOptimize(headless::pixels());
    }
    state.counters["pixel writes"] =
        static_cast<double>(headless::writeCount()) / state.iterations();
    freeFontSet(6, 0, 0);
}
BENCHMARK(BM_RedrawScreen)->Unit(benchmark::kMicrosecond);

void BM_PixelCursorMove(benchmark::State& state) {
    openFontSet();
    editorState.curHeight = static_cast<uint16_t>(state.range(0));
    redrawScreen();
    headless::resetWriteCount();
    for (auto _ : state) {
        // Right and back again, as the arrow keys would.
        editorState.prevCol = editorState.pixCol;
        editorState.prevRow = editorState.pixRow;
        editorState.pixCol = editorState.pixCol == 2 ? 3 : 2;
        drawGrid(editorState.curHeight, 2);
        benchmark::DoNotOptimize(headless::pixels());
    }
    state.counters["pixel writes"] =
        static_cast<double>(headless::writeCount()) / state.iterations();
    freeFontSet(6, 0, 0);
}
BENCHMARK(BM_PixelCursorMove)->Arg(8)->Arg(14)->Arg(16)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
