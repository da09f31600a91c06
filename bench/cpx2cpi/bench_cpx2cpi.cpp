// Conversions of a compressed font file (EGA.CPX unless a file is named), each beside its
// floor. The reader alone in memory, beside the bytes read and written once (the input and
// the plain output copied); and the whole program as the loader runs it, beside the same
// binary started with wrong usage, so that it exits at once. Min and median of the runs.
//   cpx2cpi_bench [FILE [PROGRAM [DIR]]]
// The output goes to a new folder in DIR (/tmp by default); where it lies decides what its
// syncing costs.
#include "cpx_reader.h"
#include "process_times.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    const std::string input = argc > 1 ? argv[1] : VORLA_FIXTURES "/EGA.CPX";
    const std::string program = argc > 2 ? argv[2] : CPX2CPI_PATH; // another build, to compare
    std::ifstream in(input, std::ios::binary);
    std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> plain;
    std::string reason;
    if (data.empty() || unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) {
        std::fprintf(stderr, "cannot convert %s: %s\n", input.c_str(), reason.c_str());
        return 1;
    }
    std::vector<uint8_t> readInto(data.size()), writeInto(plain.size());
    // The floor is timed 100 copies at a time, so that reading the clock does not swell it.
    constexpr int copies = 100;
    bench::Paired inMemory;
    for (int round = 0; round < 10; round++) {
        const auto r = bench::callTimes(
            [&] {
                if (unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) std::abort();
            },
            0.2, 10);
        const auto f = bench::callTimes(
            [&] {
                for (int k = 0; k < copies; k++) {
                    std::memcpy(readInto.data(), data.data(), data.size());
                    std::memcpy(writeInto.data(), plain.data(), plain.size());
                    bench::keep(readInto.data());
                    bench::keep(writeInto.data());
                }
            },
            0.2, 10);
        inMemory.run.insert(inMemory.run.end(), r.begin(), r.end());
        for (double t : f)
            inMemory.bare.push_back(t / copies);
    }
    const bench::MinMedian r = bench::minMedian(inMemory.run), f = bench::minMedian(inMemory.bare);
    std::printf("in memory (%zu -> %zu bytes): min %.1f us, median %.1f us | floor, the bytes "
                "copied once: min %.2f us, median %.2f us | x_floor min %.0f, median %.0f\n",
                data.size(), plain.size(), r.min, r.median, f.min, f.median, r.min / f.min,
                r.median / f.median);

    std::string dir = std::string(argc > 3 ? argv[3] : "/tmp") + "/cpx2cpi-bench-XXXXXX";
    if (!mkdtemp(dir.data())) return 1;
    const std::string output = dir + "/tempcpi";
    const auto whole = bench::runBesideBareStart(program, {"cpx2cpi", input, output, "q"}, 0,
                                                 {"cpx2cpi", "-h"}, 4);
    unlink(output.c_str());
    rmdir(dir.c_str());
    bench::printBesideFloor("the program, output written and synced in " + dir, whole);
    return 0;
}
