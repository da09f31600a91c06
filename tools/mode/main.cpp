// vorla-mode: prepares and selects code pages on the Linux virtual console, for "use".
#include "mode.h"

#include "files/printed_name.h"
#include "files/replace.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vorla_mode {
namespace {

int run(int argc, char** argv) {
    ignoreFileSizeSignal();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n", modeUsage);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vorla-mode 1.3a");
        return 0;
    }
    const ModeCommand cmd = parseModeCommand(std::vector<std::string>(argv + 1, argv + argc));
    std::string line, warning;
    int status;
    switch (cmd.verb) {
    case ModeVerb::prepare:
        status = prepareCodePage(cmd.codepage, cmd.file, line);
        break;
    case ModeVerb::select:
        status = selectCodePage(cmd.codepage, line, warning);
        break;
    default:
        std::fprintf(stderr, "%s\n", modeUsage);
        return 2;
    }
    // The lines name files and folders: printed as names are.
    if (!warning.empty()) std::fprintf(stderr, "%s\n", printedName(warning).c_str());
    std::fprintf(status == 0 ? stdout : stderr, "%s\n", printedName(line).c_str());
    return status;
}

} // namespace
} // namespace vorla_mode

// No input ends the program by an exception: a file or a picture too large for the memory
// left is refused like any other.
int main(int argc, char** argv) {
    try {
        return vorla_mode::run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vorla-mode: not enough memory\n", stderr);
        return 1;
    }
}
