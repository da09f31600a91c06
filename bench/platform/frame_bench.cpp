// The CPU time of the window frame that shows one pixel-cursor move (EGA.CPI, height 16),
// beside its floor, two parts measured in the same run: SDL's own update of the rectangles
// the frame sent, timed right after each frame, and converting just the pixels the move
// changed, each row from its first to its last changed pixel, to 32-bit pixels at the
// window's scale in plain memory. Run under an X server whose size sets the scale (see
// frames.sh). Counters:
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
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/backend_sdl.h"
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

// The rows a move changed: in each row the first and last column that differ.
struct Span {
    int y, first, last;
};
std::vector<Span> changedSpans(const std::vector<uint8_t>& before) {
    std::vector<Span> spans;
    for (int y = 0; y < screenHeight; y++) {
        int first = -1, last = -1;
        for (int x = 0; x < screenWidth; x++)
            if (surface::pixels[y][x] != before[static_cast<std::size_t>(y * screenWidth + x)]) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) spans.push_back({y, first, last});
    }
    return spans;
}

std::vector<uint8_t> picture() {
    return std::vector<uint8_t>(&surface::pixels[0][0],
                                &surface::pixels[0][0] + sizeof surface::pixels);
}

std::vector<uint32_t> floorWindow;
uint32_t floorPalette[16];

// The floor: each changed row's span converted once through the palette, each pixel scale
// times, and the row copied for the window rows that repeat it.
void convertSpans(const std::vector<Span>& spans) {
    const std::size_t pitch = static_cast<std::size_t>(screenWidth) * scale;
    for (const Span& s : spans) {
        uint32_t* line = floorWindow.data() + static_cast<std::size_t>(s.y) * scale * pitch +
                         static_cast<std::size_t>(s.first) * scale;
        uint32_t* out = line;
        for (int x = s.first; x <= s.last; x++)
            out = std::fill_n(out, scale, floorPalette[surface::pixels[s.y][x] & 15]);
        const std::size_t bytes = static_cast<std::size_t>(out - line) * 4;
        for (int k = 1; k < scale; k++)
            std::memcpy(line + k * pitch, line, bytes);
    }
}

void BM_CursorMoveFrame(benchmark::State& state) {
    // Right and back again; the spans of both moves are recorded once for the floor.
    std::vector<Span> spans[2];
    for (int i = 0; i < 2; i++) {
        const auto before = picture();
        i == 0 ? pixelCursorRight() : pixelCursorLeft();
        spans[i] = changedSpans(before);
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
        convertSpans(spans[k & 1]);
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
