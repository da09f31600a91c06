// Any bytes as a font file: a refusal must leave the font set empty with nothing leaked, and a
// file that loads must save, load back and save again to the same bytes.
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/alloc.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

// No converter runs while fuzzing: a compressed input is one the converter cannot handle.
int runProgram(const std::vector<std::string>&) { return -1; }

namespace {

std::string inputPath, firstPath, secondPath;

std::string scratch(const char* tag) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/vorla-fuzz-" + tag + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) std::abort();
    close(fd);
    return path;
}

void cleanUp() {
    unlink(inputPath.c_str());
    unlink(firstPath.c_str());
    unlink(secondPath.c_str());
}

bool empty() {
    if (fontSet.ffh || fontSet.fih || fontFile) return false;
    for (int i = 0; i < maxCodepages; i++) {
        if (fontSet.cpeh[i] || fontSet.cpih[i] || fontSet.sfb8[i] || fontSet.sfb14[i] ||
            fontSet.sfb16[i] || fontSet.has8[i] || fontSet.has14[i] || fontSet.has16[i])
            return false;
        for (int s = 0; s < maxFonts; s++)
            if (fontSet.sfh[i][s]) return false;
    }
    return liveAllocations() == 0;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "loader fuzz: %s (message: %s)\n", what, message);
        std::abort();
    }
}

std::vector<char> contents(const std::string& path) {
    std::vector<char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[8192];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

void load(const std::string& path) { std::snprintf(fileName, nameSize, "%s", path.c_str()); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    clearFontSet();
    inputPath = scratch("in");
    firstPath = scratch("first");
    secondPath = scratch("second");
    std::atexit(cleanUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(inputPath.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    load(inputPath);
    const int16_t r = loadFontFile();
    if (r != 0) {
        check(r >= 100 && r <= 118, "result outside 100..118");
        check(std::strncmp(message, std::to_string(r).c_str(), 3) == 0 && message[3] == ':',
              "message does not begin with its number");
        check(empty(), "refusal left something behind");
        return 0;
    }
    load(firstPath);
    check(saveFontFile() == 0, "a loaded font set did not save");
    freeFontSet(freeEverything, 0, 0);
    check(empty(), "freeEverything left something behind");
    check(loadFontFile() == 0, "a saved file did not load");
    load(secondPath);
    check(saveFontFile() == 0, "a reloaded font set did not save");
    check(contents(firstPath) == contents(secondPath), "saving again changed the bytes");
    freeFontSet(freeEverything, 0, 0);
    check(empty(), "freeEverything left something behind");
    return 0;
}
