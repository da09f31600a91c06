// Conversions per second of a compressed font file (EGA.CPX unless a file is named):
// the reader alone in memory, and the whole program as the loader runs it.
#include "cpx_reader.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double perSecond(F once, double seconds) {
    long n = 0;
    auto start = Clock::now();
    double spent = 0;
    do {
        once();
        ++n;
        spent = std::chrono::duration<double>(Clock::now() - start).count();
    } while (spent < seconds);
    return n / spent;
}

} // namespace

int main(int argc, char** argv) {
    std::string input = argc > 1 ? argv[1] : VORLA_FIXTURES "/EGA.CPX";
    std::ifstream in(input, std::ios::binary);
    std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> plain;
    std::string reason;
    if (data.empty() || unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) {
        std::fprintf(stderr, "cannot convert %s: %s\n", input.c_str(), reason.c_str());
        return 1;
    }
    size_t plainSize = plain.size();
    double inMemory = perSecond(
        [&] {
            if (unpackCpx(data.data(), data.size(), plain, reason) != cpxOk) std::abort();
        },
        2.0);
    std::printf("%s: %.0f conversions per second in memory (%zu -> %zu bytes)\n", input.c_str(),
                inMemory, data.size(), plainSize);

    char dir[] = "/tmp/cpx2cpi-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string output = std::string(dir) + "/tempcpi";
    std::vector<char*> args = {const_cast<char*>("cpx2cpi"), input.data(), output.data(),
                               const_cast<char*>("q"), nullptr};
    double program = perSecond(
        [&] {
            pid_t pid;
            int status = 0;
            if (posix_spawn(&pid, CPX2CPI_PATH, nullptr, nullptr, args.data(), environ) != 0 ||
                waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::abort();
        },
        2.0);
    unlink(output.c_str());
    rmdir(dir);
    std::printf("%s: %.0f runs per second of the cpx2cpi program, output written and synced\n",
                input.c_str(), program);
    return 0;
}
