/*
 * Runs a program as a child process, waits for it and sums up the times of many such runs.
 * runBesideBareStart times runQuietly through callTimes, alternating the two argument lists, and
 * printBesideFloor reduces both sets with minMedian to one line. The time of a call therefore
 * covers spawning, running and waiting.
 */
#include "process_times.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

// Sorts its own copy, which must not be empty. With an even count the median is the upper middle
// value: 1, 2, 3, 9 gives 3.
MinMedian minMedian(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

void runQuietly(const std::string& program, const std::vector<std::string>& args, int wantStatus) {
    // posix_spawn takes pointers to non-const characters, so argv points into this copy, which
    // must stay unchanged until the spawn returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quietly;
    posix_spawn_file_actions_init(&quietly);
    posix_spawn_file_actions_addopen(&quietly, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quietly, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int status = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &quietly, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quietly);
    // The order matters: pid is set only if the spawn succeeded, and the exit status means
    // something only after a normal exit. Death by a signal counts as failure.
    if (spawned != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != wantStatus) {
        std::fprintf(stderr, "%s %s: did not exit with status %d\n", program.c_str(),
                     args.size() > 1 ? args[1].c_str() : "", wantStatus);
        std::abort();
    }
}

Paired runBesideBareStart(const std::string& program, const std::vector<std::string>& run,
                          int runStatus, const std::vector<std::string>& bare, int bareStatus,
                          int rounds) {
    Paired p;
    for (int round = 0; round < rounds; round++) {
        const auto r = callTimes([&] { runQuietly(program, run, runStatus); }, 0.2, 20);
        const auto b = callTimes([&] { runQuietly(program, bare, bareStatus); }, 0.2, 20);
        p.run.insert(p.run.end(), r.begin(), r.end());
        p.bare.insert(p.bare.end(), b.begin(), b.end());
    }
    return p;
}

void printBesideFloor(const std::string& what, const Paired& p) {
    const MinMedian r = minMedian(p.run), b = minMedian(p.bare);
    // Each ratio divides the summary figures, not paired runs: minimum by minimum, median by
    // median.
    std::printf("%-44s min %7.0f us  median %7.0f us | bare start min %5.0f us  median %5.0f us "
                "| x_floor min %.2f  median %.2f\n",
                what.c_str(), r.min, r.median, b.min, b.median, r.min / b.min, r.median / b.median);
}

} // namespace bench
