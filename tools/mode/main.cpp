// vorla-mode: prepares and selects code pages on the Linux virtual console, for "use".
#include "mode.h"

#include "fileio/replace.h"

#include <cstdio>

int main(int argc, char** argv) {
    ignoreFileSizeSignal();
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
    if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    std::fprintf(status == 0 ? stdout : stderr, "%s\n", line.c_str());
    return status;
}
