// Whole runs of a built program timed from outside, beside the same binary's bare start.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Microseconds of single calls of once(), for at least this many seconds and calls.
template <class F> std::vector<double> callTimes(F once, double seconds, int atLeast) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> t;
    const auto start = Clock::now();
    while (static_cast<int>(t.size()) < atLeast ||
           std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const auto t0 = Clock::now();
        once();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return t;
}

// Keeps the compiler from dropping work whose result nothing reads.
inline void keep(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

struct MinMedian {
    double min, median;
};
MinMedian minMedian(std::vector<double> times);

// Starts program with these arguments (the first is argv[0]), its output and errors thrown
// away, and waits; aborts unless it exits with wantStatus.
void runQuietly(const std::string& program, const std::vector<std::string>& args, int wantStatus);

// The run and the bare start in turn, rounds of at least 20 runs and 0.2 s each, so that both
// see the same machine; the times of each, in microseconds.
struct Paired {
    std::vector<double> run, bare;
};
Paired runBesideBareStart(const std::string& program, const std::vector<std::string>& run,
                          int runStatus, const std::vector<std::string>& bare, int bareStatus,
                          int rounds = 10);

// One line: the figure's min and median, the floor's, and their ratios.
void printBesideFloor(const std::string& what, const Paired& p);

} // namespace bench
