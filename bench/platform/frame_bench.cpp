// The CPU time of the window frame that shows one pixel-cursor move (EGA.CPI, height 16),
// beside its floor, two parts measured in the same run: SDL's own update of the rectangles
// the frame sent, timed right after each frame, and converting just the pixels the move
// changed to 32-bit pixels at the window's scale in plain memory. Run under an X server whose size
// sets the scale (see frames.sh). Counters:
//   update_us      SDL's update of the same rectangles, alone
//   convert_us     the changed pixels converted
//   floor_us       the two together
//   x_floor        the frame's time over the floor's
//   x_update       the frame's time over the update's
//   pixels_sent    window pixels the frame sent
//   ns_per_kpixel  the frame's time per thousand window pixels sent
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "min_statistic.h"

#include "app/app.h"
#include "fileio/loader.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/platform.h"
#include "platform/surface.h"
#include "screen/views.h"

namespace {

double threadCpu() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

int scale = 1;

// The pixels a move changed, as runs of changed pixels in a row.
struct Run {
    int y, first, last;
};
std::vector<Run> changedRuns(const std::vector<uint8_t>& before) {
    std::vector<Run> runs;
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            const auto at = static_cast<std::size_t>(y * screenWidth + x);
            if (surface::pixels[y][x] == before[at]) continue;
            if (!runs.empty() && runs.back().y == y && runs.back().last == x - 1)
                runs.back().last = x;
            else
                runs.push_back({y, x, x});
        }
    return runs;
}

std::vector<uint8_t> picture() {
    return std::vector<uint8_t>(&surface::pixels[0][0],
                                &surface::pixels[0][0] + sizeof surface::pixels);
}

std::vector<uint32_t> floorWindow;
uint32_t floorPalette[16];

// The floor's conversion: each changed pixel once through the palette, scale times across,
// and each run copied for the window rows that repeat it.
template <int S> void convertRunsAt(const std::vector<Run>& runs, int scale) {
    const std::size_t pitch = static_cast<std::size_t>(screenWidth) * scale;
    for (const Run& r : runs) {
        uint32_t* line = floorWindow.data() + static_cast<std::size_t>(r.y) * scale * pitch +
                         static_cast<std::size_t>(r.first) * scale;
        uint32_t* out = line;
        for (int x = r.first; x <= r.last; x++)
            out = std::fill_n(out, S ? S : scale, floorPalette[surface::pixels[r.y][x] & 15]);
        const std::size_t bytes = static_cast<std::size_t>(out - line) * 4;
        for (int k = 1; k < scale; k++)
            std::memcpy(line + k * pitch, line, bytes);
    }
}

void convertRuns(const std::vector<Run>& runs) {
    switch (scale) {
    case 1:
        return convertRunsAt<1>(runs, 1);
    case 2:
        return convertRunsAt<2>(runs, 2);
    case 3:
        return convertRunsAt<3>(runs, 3);
    default:
        return convertRunsAt<0>(runs, scale);
    }
}

void BM_CursorMoveFrame(benchmark::State& state) {
    // Right and back again; the changed pixels of both moves are recorded once for the floor.
    std::vector<Run> runs[2];
    for (int i = 0; i < 2; i++) {
        const auto before = picture();
        i == 0 ? pixelCursorRight() : pixelCursorLeft();
        runs[i] = changedRuns(before);
        sdlwindow::presentNow();
    }
    double frames = 0, updates = 0, sent = 0;
    int i = 0;
    for (auto _ : state) {
        i == 0 ? pixelCursorRight() : pixelCursorLeft();
        i ^= 1;
        const double t0 = threadCpu();
        sdlwindow::presentNow();
        const double t1 = threadCpu();
        sdlwindow::updateLastFrame();
        const double t2 = threadCpu();
        state.SetIterationTime(t1 - t0);
        frames += t1 - t0;
        updates += t2 - t1;
        sent += static_cast<double>(sdlwindow::lastFramePixels);
    }
    const double n = static_cast<double>(state.iterations());
    const double t0 = threadCpu();
    for (benchmark::IterationCount k = 0; k < state.iterations(); k++) {
        convertRuns(runs[k & 1]);
        benchmark::DoNotOptimize(floorWindow.data());
    }
    const double convert = (threadCpu() - t0) / n, update = updates / n, frame = frames / n;
    state.counters["update_us"] = update * 1e6;
    state.counters["convert_us"] = convert * 1e6;
    state.counters["floor_us"] = (update + convert) * 1e6;
    state.counters["x_floor"] = frame / (update + convert);
    state.counters["x_update"] = frame / update;
    state.counters["pixels_sent"] = sent / n;
    state.counters["ns_per_kpixel"] = frame * 1e9 / (sent / n / 1000);
    state.counters["scale"] = scale;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::string font = argc > 1 ? argv[1] : "";
    std::snprintf(fileName, sizeof fileName, "%s", font.c_str());
    if (font.empty() || loadFontFile() != 0) {
        std::fprintf(stderr, "usage: platform_frame_bench [benchmark options] FONTFILE\n");
        return 2;
    }
    editorState.fileOpen = 1;
    editorState.curHeight = 16;
    installCommands();
    if (!setVideoMode(videoGraphics)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    redrawScreen();
    for (int k = 0; k < 20; k++) // until the window is up and shows the picture
        waitMs(20);
    int w = 0, h = 0;
    scale = sdlwindow::windowScale(&w, &h);
    std::fprintf(stderr, "window %d x %d, scale %d\n", w, h, scale);
    floorWindow.assign(static_cast<std::size_t>(screenWidth) * scale * screenHeight * scale, 0);
    for (int c = 0; c < 16; c++)
        floorPalette[c] = 0xFF000000u | surface::palette[c];
    benchmark::RegisterBenchmark("BM_CursorMoveFrame", BM_CursorMoveFrame)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", bench::minimum);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setVideoMode(videoRestore);
    return 0;
}
