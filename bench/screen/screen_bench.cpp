// What the screen's operations cost, each beside its floor: the same pixels written once,
// copied from the finished picture a run of pixels at a time. The operations: the full
// redraw, a code-page switch (PgDn), a character move and a pixel-cursor move, on EGA.CPI
// (or one code page of striped glyphs without the fixtures). Counters per operation:
//   floor_us  the floor's time, measured right after the operation's own loop
//   x_floor   the operation's time over the floor's
//   pixels    distinct pixels the operation writes
// Run with repetitions for min and median:
//   screen_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/app.h"
#include "fileio/loader.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screen/views.h"

namespace {

using Clock = std::chrono::steady_clock;

// A real font when the fixtures are there, else one code page of striped glyphs.
void openFontSet() {
    freeFontSet(freeEverything, 0, 0);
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
    editorState.curHeight = 16;
    editorState.curChar = 0x41;
    headless::reset();
    installCommands();
    setVideoMode(18);
    redrawScreen();
}

// What one step of an operation writes: runs of written pixels, row by row, and the picture
// after it, from which the floor copies them.
struct Run {
    int offset, length;
};
struct Written {
    std::vector<Run> runs;
    std::vector<uint8_t> picture;
    long pixels = 0;
};

Written record(const std::function<void()>& step) {
    headless::countWrites(true);
    headless::resetWriteCount();
    step();
    Written w;
    w.pixels = headless::distinctWrites();
    w.picture.assign(headless::pixels(), headless::pixels() + screenWidth * screenHeight);
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth;) {
            if (!headless::written(x, y)) {
                x++;
                continue;
            }
            const int start = x;
            while (x < screenWidth && headless::written(x, y))
                x++;
            const int offset = y * screenWidth + start;
            // A run that goes on in the next row is one copy, as the picture is one block.
            if (!w.runs.empty() && w.runs.back().offset + w.runs.back().length == offset)
                w.runs.back().length += x - start;
            else
                w.runs.push_back({offset, x - start});
        }
    headless::countWrites(false);
    return w;
}

uint8_t floorScreen[screenWidth * screenHeight];

void copyRuns(const Written& w) {
    for (const Run& r : w.runs)
        std::memcpy(floorScreen + r.offset, w.picture.data() + r.offset,
                    static_cast<std::size_t>(r.length));
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the steps in turn (a cycle that leaves the editor as it found it), then the floor
// of the same steps for as many rounds, and sets the counters.
void timeWithFloor(benchmark::State& state, const std::vector<std::function<void()>>& steps) {
    openFontSet();
    std::vector<Written> written;
    for (const auto& step : steps)
        written.push_back(record(step));
    headless::countWrites(false);
    std::size_t i = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        steps[i]();
        i = i + 1 == steps.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(headless::pixels());
    }
    const double own = seconds(Clock::now() - start) / static_cast<double>(state.iterations());
    const auto floorStart = Clock::now();
    for (benchmark::IterationCount n = 0; n < state.iterations(); n++) {
        copyRuns(written[i]);
        i = i + 1 == steps.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(floorScreen);
    }
    const double floor =
        seconds(Clock::now() - floorStart) / static_cast<double>(state.iterations());
    long pixels = 0;
    for (const Written& w : written)
        pixels += w.pixels;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = own / floor;
    state.counters["pixels"] = static_cast<double>(pixels) / static_cast<double>(written.size());
    freeFontSet(freeEverything, 0, 0);
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void BM_RedrawScreen(benchmark::State& state) { timeWithFloor(state, {redrawScreen}); }
BENCHMARK(BM_RedrawScreen)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// PgDn through every code page of the file and round to the first.
void BM_NextCodePage(benchmark::State& state) {
    openFontSet();
    std::vector<std::function<void()>> steps(fontSet.fih->numCodepages, nextCodePage);
    timeWithFloor(state, steps);
}
BENCHMARK(BM_NextCodePage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// Right and back again, as the arrow keys in table mode: three whole grids and two glyphs.
void BM_CharacterMove(benchmark::State& state) {
    timeWithFloor(state, {characterRight, characterLeft});
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);

// Right and back again in grid mode: two cells and up to four labels.
void BM_PixelCursorMove(benchmark::State& state) {
    timeWithFloor(state, {pixelCursorRight, pixelCursorLeft});
}
BENCHMARK(BM_PixelCursorMove)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", minimum);

} // namespace

BENCHMARK_MAIN();
