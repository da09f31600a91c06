// What the screen's operations cost, each beside two floors measured right after its own
// loop for as long (picture_floors.h): the finished picture copied whole, and the rows the
// operation changed copied as spans, each from its first to its last changed pixel. The
// operations: the full redraw, a code-page switch
// (PgDn), a character move, a height change (End) and a pixel-cursor move, on EGA.CPI (or one
// code page of striped glyphs without the fixtures); the character move and the height change
// also with a reference font held, whose marks the character table then draws. Counters per
// operation:
//   whole_us, spans_us  the floors' times
//   x_whole, x_spans    the operation's time over each floor's
//   drawn, changed      distinct pixels the operation writes, and those that change
//   spans               copies the spans floor makes
// Run with repetitions for min and median:
//   screen_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "picture_floors.h"

#include "app/app.h"
#include "edit/reference_glyphs.h"
#include "fileio/loader.h"
#include "files/font_file_at.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/dialog.h"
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

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times the steps in turn (a cycle that leaves the editor as it found it), then each floor
// of the same steps for as long, and sets the counters. The floors start from the screen as
// the cycle leaves it, or as lead draws it.
void timeWithFloors(benchmark::State& state, const std::vector<std::function<void()>>& steps,
                    const std::function<void()>& lead = nullptr) {
    openFontSet();
    if (lead) lead();
    std::vector<bench::DrawnStep> drawn;
    for (const auto& step : steps)
        drawn.push_back(bench::recordStep(step));
    std::size_t i = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        steps[i]();
        i = i + 1 == steps.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(headless::pixels());
    }
    const double own = seconds(Clock::now() - start);
    bench::setFloorCounters(state, own / static_cast<double>(state.iterations()),
                            bench::timeFloors(drawn, own), drawn);
    freeFontSet(freeEverything, 0, 0);
}

// The redraw that ends a command, from the screen with the command's prompt on it: its own
// time does not depend on what it starts from, as it clears the screen first.
void BM_RedrawScreen(benchmark::State& state) {
    timeWithFloors(state, {redrawScreen}, [] { drawDialog(2, dialogPlain, "Filename"); });
}
BENCHMARK(BM_RedrawScreen)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::minimum);

// PgDn through every code page of the file and round to the first.
void BM_NextCodePage(benchmark::State& state) {
    openFontSet();
    std::vector<std::function<void()>> steps(fontSet.fih->numCodepages, nextCodePage);
    timeWithFloors(state, steps);
}
BENCHMARK(BM_NextCodePage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::minimum);

// Right and back again, as the arrow keys in table mode: three whole grids and two glyphs.
void BM_CharacterMove(benchmark::State& state) {
    timeWithFloors(state, {characterRight, characterLeft});
}
BENCHMARK(BM_CharacterMove)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::minimum);

// Around the three heights and back to 16 (End): the tables and grids of two heights each.
void BM_HeightChange(benchmark::State& state) {
    timeWithFloors(state, {cycleHeightUp, cycleHeightUp, cycleHeightUp});
}
BENCHMARK(BM_HeightChange)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::minimum);

// The same two with the Linux console's Lat15-VGA16 held as the reference (else the font set
// itself, a glyph of it changed): the table of the current height compared glyph by glyph with
// it and drawn with its marks, both tables anew at each height change.
void holdReferenceFont() {
    const std::string psf = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";
    const std::string path = std::filesystem::exists(psf) ? psf : std::string(fileName);
    FontFileRead read = readFontFileAt(path.c_str(), LinuxFonts::asPages);
    if (read.result.code == 0 && read.consoleFont.kind == ConsoleKind::none && read.set->sfb16[0])
        read.set->sfb16[0][0x41 * 16] ^= 0xFF;
    holdReference({path, std::move(read.set), std::move(read.consoleFont)});
    redrawScreen();
}

void BM_CharacterMoveWithReference(benchmark::State& state) {
    timeWithFloors(state, {characterRight, characterLeft}, holdReferenceFont);
    letReferenceGo();
}
BENCHMARK(BM_CharacterMoveWithReference)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::minimum);

void BM_HeightChangeWithReference(benchmark::State& state) {
    timeWithFloors(state, {cycleHeightUp, cycleHeightUp, cycleHeightUp}, holdReferenceFont);
    letReferenceGo();
}
BENCHMARK(BM_HeightChangeWithReference)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", bench::minimum);

// Right and back again in grid mode: two cells and up to four labels.
void BM_PixelCursorMove(benchmark::State& state) {
    timeWithFloors(state, {pixelCursorRight, pixelCursorLeft});
}
BENCHMARK(BM_PixelCursorMove)
    ->Unit(benchmark::kNanosecond)
    ->ComputeStatistics("min", bench::minimum);

} // namespace

BENCHMARK_MAIN();
