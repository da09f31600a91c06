// Time of one save and one load of the largest font set (16 code pages, heights 8, 14, 16
// each), each beside its floor, measured in turn with it: for the load, the file's bytes read
// into memory; for the save, the same bytes written to a new file beside it, synced and
// renamed over it (what a save that replaces the file only once it is complete and on the
// disk cannot do without). Min and median of single runs.
// usage: fileio_bench [SECONDS_PER_FIGURE] [DIRECTORY]
// A save ends with fsync, so its figures depend on the disk under DIRECTORY (default $TMPDIR
// or /tmp).
#include "process_times.h"
#include "test_support.h"

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/shared.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "fileio_bench: %s: %s", what, message);
    std::exit(1);
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail("read");
    std::fclose(f);
    return bytes;
}

void writeSyncedAndRename(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".floor";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        fail("floor write");
}

// Rounds of the figure and its floor in turn, so that both see the same machine.
template <class F, class G> bench::Paired inTurn(F figure, G floor, double seconds) {
    bench::Paired p;
    for (int round = 0; round < 10; round++) {
        const auto a = bench::callTimes(figure, seconds / 10, 5);
        const auto b = bench::callTimes(floor, seconds / 10, 5);
        p.run.insert(p.run.end(), a.begin(), a.end());
        p.bare.insert(p.bare.end(), b.begin(), b.end());
    }
    return p;
}

void print(const char* what, const char* floor, const bench::Paired& p) {
    const bench::MinMedian a = bench::minMedian(p.run), b = bench::minMedian(p.bare);
    std::printf("%-32s min %8.1f us  median %8.1f us  (%zu runs)\n", what, a.min, a.median,
                p.run.size());
    std::printf("  floor, %-24s min %8.1f us  median %8.1f us  x_floor min %.2f  median %.2f\n",
                floor, b.min, b.median, a.min / b.min, a.median / b.median);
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
    const std::string file = dir + "/largest.cpi", floorFile = dir + "/floor.cpi";

    clearFontSet();
    buildFontSet(numberedPages(std::vector<std::vector<int>>(16, {8, 14, 16})));
    std::snprintf(fileName, nameSize, "%s", file.c_str());
    if (saveFontFile() != 0) fail("save");
    const std::vector<uint8_t> saved = readAll(file);
    std::printf("largest font set: 16 code pages x 3 fonts, file of %zu bytes\n", saved.size());

    const bench::Paired save = inTurn(
        [] {
            if (saveFontFile() != 0) fail("save");
        },
        [&] { writeSyncedAndRename(floorFile, saved); }, seconds);
    freeFontSet(freeEverything, 0, 0);
    const bench::Paired load = inTurn(
        [] {
            if (loadFontFile() != 0) fail("load");
            freeFontSet(freeEverything, 0, 0);
        },
        [&] { bench::keep(readAll(file).data()); }, seconds);
    print("load (loadFontFile + release)", "the file read", load);
    print("save (saveFontFile, with fsync)", "written, synced, renamed", save);

    unlink(file.c_str());
    unlink(floorFile.c_str());
    rmdir(dir.c_str());
    return liveAllocations() == 0 ? 0 : 1;
}
