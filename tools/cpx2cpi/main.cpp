// cpx2cpi INPUT OUTPUT [q]: unpacks a compressed font file into a plain one.
// Exit status: 0 done, 1 input unreadable or not compressed, 2 damaged, 3 OUTPUT not written,
// 4 wrong usage. Without q one line tells what happened; with q nothing is printed.
#include "cpx_reader.h"

#include "files/printed_name.h"
#include "files/replace.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int statusUnwritable = 3;
constexpr int statusUsage = 4;
// Far more than any valid file needs (the lengths are 16-bit); a bound keeps a huge file from
// being read whole.
constexpr size_t maxInput = size_t(1) << 20;

bool quiet = false;

const char* const usage =
    "usage: cpx2cpi [-q] INPUT OUTPUT [q]\n"
    "       cpx2cpi --help | --version\n"
    "Unpacks the compressed font file INPUT into the plain font file OUTPUT.\n"
    "With -q or q nothing is printed. A name that begins with - is given as ./NAME.\n"
    "Exit status: 0 done, 1 INPUT unreadable or not compressed, 2 INPUT damaged,\n"
    "3 OUTPUT not written, 4 wrong usage.\n";

int fail(int status, const std::string& text) {
    if (!quiet) std::fprintf(stderr, "cpx2cpi: %s\n", printedName(text).c_str());
    return status;
}

int run(int argc, char** argv) {
    ignoreFileSizeSignal();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("cpx2cpi 1.3a");
        return 0;
    }
    // -q anywhere, or q after the two names, as the editor passes it.
    std::vector<const char*> names;
    bool badOption = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-q") == 0)
            quiet = true;
        else if (argv[i][0] == '-' && argv[i][1] != '\0')
            badOption = true;
        else
            names.push_back(argv[i]);
    }
    // Quiet means quiet, a wrong usage included.
    if (names.size() >= 3 && std::strcmp(names[2], "q") == 0) quiet = true;
    if (names.size() == 3 && quiet) names.pop_back();
    if (badOption || names.size() != 2)
        return fail(statusUsage, "usage: cpx2cpi [-q] INPUT OUTPUT [q] (see cpx2cpi --help)");
    const char* input = names[0];
    const char* output = names[1];

    std::vector<uint8_t> data;
    std::string why;
    if (!readRegularFile(input, maxInput, data, why))
        return fail(cpxNotCompressed, std::string(input) + ": cannot read: " + why);

    std::vector<uint8_t> plain;
    int status = unpackCpx(data.data(), data.size(), plain, why);
    if (status == cpxNotCompressed) return fail(status, std::string(input) + ": " + why);
    if (status != cpxOk) return fail(status, std::string(input) + ": damaged: " + why);

    if (!replaceFile(output, plain, why))
        return fail(statusUnwritable, std::string(output) + ": cannot write: " + why);
    if (!quiet)
        std::printf("cpx2cpi: %s -> %s (%zu bytes)\n", printedName(input).c_str(),
                    printedName(output).c_str(), plain.size());
    return 0;
}

} // namespace

// No input ends the program by an exception: a file or a picture too large for the memory
// left is refused like any other.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        if (!quiet) std::fputs("cpx2cpi: not enough memory\n", stderr);
        return cpxDamaged;
    }
}
