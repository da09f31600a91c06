// Time of one save and one load of the largest font set (16 code pages, heights 8, 14, 16 each).
// usage: fileio_bench [SECONDS_PER_FIGURE] [DIRECTORY]
// A save ends with fsync, so its figure depends on the disk under DIRECTORY (default $TMPDIR or
// /tmp).
#include "test_support.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
    long runs;
    double median, mean; // microseconds
};

template <class F> Figure measure(F once, double seconds) {
    std::vector<double> times;
    const auto start = Clock::now();
    do {
        const auto t0 = Clock::now();
        once();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    } while (times.size() < 10 ||
             std::chrono::duration<double>(Clock::now() - start).count() < seconds);
    double sum = 0;
    for (double t : times)
        sum += t;
    std::nth_element(times.begin(), times.begin() + long(times.size() / 2), times.end());
    return {long(times.size()), times[times.size() / 2], sum / double(times.size())};
}

void print(const char* what, const Figure& f) {
    std::printf("%-34s median %9.1f us  mean %9.1f us  (%ld runs)\n", what, f.median, f.mean,
                f.runs);
}

void fail(const char* what) {
    std::fprintf(stderr, "fileio_bench: %s: %s", what, message);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = argc > 2 ? argv[2] : (tmp && *tmp ? tmp : "/tmp");
    dir += "/vorla-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string file = dir + "/largest.cpi";

    clearFontSet();
    buildFontSet(numberedPages(std::vector<std::vector<int>>(16, {8, 14, 16})));
    std::snprintf(fileName, nameSize, "%s", file.c_str());
    if (saveFontFile() != 0) fail("save");
    struct stat st {};
    stat(file.c_str(), &st);
    std::printf("largest font set: 16 code pages x 3 fonts, file of %lld bytes\n",
                static_cast<long long>(st.st_size));

    const Figure save = measure(
        [] {
            if (saveFontFile() != 0) fail("save");
        },
        seconds);
    freeFontSet(freeEverything, 0, 0);
    const Figure load = measure(
        [] {
            if (loadFontFile() != 0) fail("load");
            freeFontSet(freeEverything, 0, 0);
        },
        seconds);
    print("load (loadFontFile + release)", load);
    print("save (saveFontFile, with fsync)", save);

    unlink(file.c_str());
    rmdir(dir.c_str());
    return liveAllocations() == 0 ? 0 : 1;
}
