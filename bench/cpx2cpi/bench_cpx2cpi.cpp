// Conversions of a compressed font file (EGA.CPX unless a file is named): the reader alone in
// memory, and the whole program as the loader runs it, beside its floor: the same binary
// started with wrong usage, so that it exits at once. Min and median of the runs' times.
//   cpx2cpi_bench [FILE [PROGRAM [DIR]]]
// The output goes to a new folder in DIR (/tmp by default); where it lies decides what its
// syncing costs.
#include "cpx_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Times of single runs, in microseconds, for at least this many seconds and runs.
template <class F> std::vector<double> times(F once, double seconds, int atLeast) {
    std::vector<double> t;
    const auto start = Clock::now();
    while (static_cast<int>(t.size()) < atLeast ||
           std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const auto t0 = Clock::now();
        once();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t;
}

double median(const std::vector<double>& sorted) { return sorted[sorted.size() / 2]; }

const char* program = CPX2CPI_PATH;

void run(const std::vector<char*>& args, int wantStatus) {
    // What it says about wrong usage is not wanted here.
    posix_spawn_file_actions_t quietly;
    posix_spawn_file_actions_init(&quietly);
    posix_spawn_file_actions_addopen(&quietly, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int status = 0;
    const int spawned = posix_spawn(&pid, program, &quietly, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quietly);
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != wantStatus)
        std::abort();
}

} // namespace

int main(int argc, char** argv) {
    std::string input = argc > 1 ? argv[1] : VORLA_FIXTURES "/EGA.CPX";
    if (argc > 2) program = argv[2]; // another build of the program, for comparison
    std::ifstream in(input, std::ios::binary);
    std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> plain;
    std::string reason;
    if (data.empty() || unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) {
        std::fprintf(stderr, "cannot convert %s: %s\n", input.c_str(), reason.c_str());
        return 1;
    }
    const auto inMemory = times(
        [&] {
            if (unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) std::abort();
        },
        2.0, 100);
    std::printf("%s: in memory (%zu -> %zu bytes): min %.1f us, median %.1f us\n", input.c_str(),
                data.size(), plain.size(), inMemory.front(), median(inMemory));

    std::string dir = std::string(argc > 3 ? argv[3] : "/tmp") + "/cpx2cpi-bench-XXXXXX";
    if (!mkdtemp(dir.data())) return 1;
    std::string output = dir + "/tempcpi";
    char name[] = "cpx2cpi", quiet[] = "q", usage[] = "-h";
    const std::vector<char*> convert = {name, input.data(), output.data(), quiet, nullptr};
    const std::vector<char*> exitAtOnce = {name, usage, nullptr};
    // Interleaved, so that both see the same machine.
    std::vector<double> whole, floor;
    for (int round = 0; round < 10; round++) {
        const auto w = times([&] { run(convert, 0); }, 0.2, 20);
        const auto f = times([&] { run(exitAtOnce, 4); }, 0.2, 20);
        whole.insert(whole.end(), w.begin(), w.end());
        floor.insert(floor.end(), f.begin(), f.end());
    }
    std::sort(whole.begin(), whole.end());
    std::sort(floor.begin(), floor.end());
    unlink(output.c_str());
    rmdir(dir.c_str());
    std::printf("%s: the program, output written and synced in %s: min %.0f us, median %.0f us\n",
                input.c_str(), dir.c_str(), whole.front(), median(whole));
    std::printf("floor, the same binary exiting at once: min %.0f us, median %.0f us\n",
                floor.front(), median(floor));
    std::printf("program / floor: min %.2f, median %.2f\n", whole.front() / floor.front(),
                median(whole) / median(floor));
    return 0;
}
