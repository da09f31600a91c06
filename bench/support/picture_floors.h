// The two floors of a step that draws on the headless screen, measured beside it in the same
// run. "spans": each row the step changed copied as one span, from its first to its last
// changed pixel, rows that meet in memory as one copy: what any way of bringing the screen
// from the picture before to the picture after must at least write. "whole": the finished
// picture copied once, what a step pays that does not know what the screen held; the bound
// of a step that repaints everything, and for a small step what it saves over doing so.
#pragma once

#include <benchmark/benchmark.h>

#include "min_statistic.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

struct DrawnStep {
    struct Span {
        int offset, length;
    };
    std::vector<uint8_t> picture;   // the screen after the step
    std::vector<Span> spans;        // the rows it changed
    std::vector<uint8_t> spanBytes; // the picture's bytes of those spans, one after the other
    long drawn = 0;                 // distinct pixels it wrote
    long changed = 0;               // pixels that differ from the picture before it
};

// Runs the step once with the write counter on, and leaves the counter off.
DrawnStep recordStep(const std::function<void()>& step);

// Each floor of the steps taken in turn, whole cycles for at least this long; seconds per step.
struct Floors {
    double whole, spans;
};
Floors timeFloors(const std::vector<DrawnStep>& steps, double seconds);

// Counters per iteration of stepsPerIteration steps: whole_us and spans_us, the floors'
// times; x_whole and x_spans, the iteration's own time over each; and per step, the pixels
// drawn and changed and the spans copied.
void setFloorCounters(benchmark::State& state, double ownPerIteration, const Floors& floors,
                      const std::vector<DrawnStep>& steps, int stepsPerIteration = 1);

} // namespace bench
