#include "picture_floors.h"

#include <chrono>
#include <cstring>

#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

namespace bench {

namespace {

constexpr std::size_t screenBytes = std::size_t{screenWidth} * screenHeight;
uint8_t floorScreen[screenBytes];

void copyWhole(const DrawnStep& s) { std::memcpy(floorScreen, s.picture.data(), screenBytes); }

void copySpans(const DrawnStep& s) {
    const uint8_t* from = s.spanBytes.data();
    for (const DrawnStep::Span& span : s.spans) {
        const auto n = static_cast<std::size_t>(span.length);
        std::memcpy(floorScreen + span.offset, from, n);
        from += n;
    }
}

// Cycles in batches that grow until a batch takes a millisecond, so that reading the clock
// costs the floor nothing worth counting.
double timeCycles(const std::vector<DrawnStep>& steps, void (*copy)(const DrawnStep&),
                  double seconds) {
    using Clock = std::chrono::steady_clock;
    long cycles = 0, batch = 1;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        const auto batchStart = Clock::now();
        for (long b = 0; b < batch; b++)
            for (const DrawnStep& s : steps) {
                copy(s);
                benchmark::DoNotOptimize(floorScreen);
            }
        cycles += batch;
        const auto now = Clock::now();
        if (now - batchStart < std::chrono::milliseconds(1)) batch *= 2;
        elapsed = std::chrono::duration<double>(now - start).count();
    } while (elapsed < seconds);
    return elapsed / static_cast<double>(cycles * static_cast<long>(steps.size()));
}

} // namespace

DrawnStep recordStep(const std::function<void()>& step) {
    const std::vector<uint8_t> before(headless::pixels(), headless::pixels() + screenBytes);
    headless::countWrites(true);
    headless::resetWriteCount();
    step();
    headless::countWrites(false);
    DrawnStep s;
    s.drawn = headless::distinctWrites();
    s.picture.assign(headless::pixels(), headless::pixels() + screenBytes);
    for (int y = 0; y < screenHeight; y++) {
        const uint8_t* now = s.picture.data() + y * screenWidth;
        const uint8_t* was = before.data() + y * screenWidth;
        int first = -1, last = -1;
        for (int x = 0; x < screenWidth; x++)
            if (now[x] != was[x]) {
                if (first < 0) first = x;
                last = x;
                s.changed++;
            }
        if (first < 0) continue;
        const int offset = y * screenWidth + first, length = last - first + 1;
        if (!s.spans.empty() && s.spans.back().offset + s.spans.back().length == offset)
            s.spans.back().length += length;
        else
            s.spans.push_back({offset, length});
    }
    for (const DrawnStep::Span& span : s.spans)
        s.spanBytes.insert(s.spanBytes.end(), s.picture.begin() + span.offset,
                           s.picture.begin() + span.offset + span.length);
    return s;
}

Floors timeFloors(const std::vector<DrawnStep>& steps, double seconds) {
    return {timeCycles(steps, copyWhole, seconds), timeCycles(steps, copySpans, seconds)};
}

void setFloorCounters(benchmark::State& state, double ownPerIteration, const Floors& floors,
                      const std::vector<DrawnStep>& steps, int stepsPerIteration) {
    double drawn = 0, changed = 0, spans = 0;
    for (const DrawnStep& s : steps) {
        drawn += static_cast<double>(s.drawn);
        changed += static_cast<double>(s.changed);
        spans += static_cast<double>(s.spans.size());
    }
    const auto n = static_cast<double>(steps.size());
    const double whole = floors.whole * stepsPerIteration;
    const double spanTime = floors.spans * stepsPerIteration;
    state.counters["whole_us"] = whole * 1e6;
    state.counters["spans_us"] = spanTime * 1e6;
    state.counters["x_whole"] = ownPerIteration / whole;
    state.counters["x_spans"] = ownPerIteration / spanTime;
    state.counters["drawn"] = drawn / n;
    state.counters["changed"] = changed / n;
    state.counters["spans"] = spans / n;
}

} // namespace bench
