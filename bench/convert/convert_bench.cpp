// Whole runs of vorla-convert, each conversion beside the same binary's bare start
// (--version), in turn so that both see the same machine. Min and median of the runs. A PSF
// to a FONT file is meant to cost at most twice the bare start. Debian's fonts (console-setup,
// fonts-dejavu-core, xfonts-base) are converted too where they are installed.
//   convert_bench [FONTFILE [PROGRAM [DIR]]]
// FONTFILE is EGA.CPI from tests/fixtures unless named; the outputs go to a new folder in DIR
// (/tmp by default), replaced whole and synced as every output is, so where it lies decides
// what the syncing costs.
#include "process_times.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

int main(int argc, char** argv) {
    const std::string input = argc > 1 ? argv[1] : VORLA_FIXTURES "/EGA.CPI";
    const std::string program = argc > 2 ? argv[2] : VORLA_CONVERT_PATH;
    std::string dir = std::string(argc > 3 ? argv[3] : "/tmp") + "/convert-bench-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string psf = dir + "/cp850-16.psf", cpi = dir + "/cp850.cpi",
                      png = dir + "/cp850-16.png", yaff = dir + "/set.yaff";
    const std::string name = "vorla-convert";
    // The PSF that the second conversion reads back.
    bench::runQuietly(program, {name, "-q", input, "-c", "850", "-H", "16", psf}, 0);
    // The yaff file that the sixth reads back: the whole set as text.
    bench::runQuietly(program, {name, "-q", input, yaff}, 0);
    struct Conversion {
        const char* what;
        std::vector<std::string> args;
    };
    const Conversion conversions[] = {
        {"FONT file, one code page to PSF 2", {name, "-q", input, "-c", "850", "-H", "16", psf}},
        {"PSF 2 to a FONT file", {name, "-q", psf, "-c", "850", cpi}},
        {"PSF 2 to a FONT file, its code page found", {name, "-q", psf, cpi}},
        {"FONT file, one code page to a PNG sheet",
         {name, "-q", input, "-c", "850", "-H", "16", png}},
        {"FONT file, every code page to yaff", {name, "-q", input, yaff}},
        {"yaff, every code page to a FONT file", {name, "-q", yaff, cpi}},
    };
    std::printf("%s, outputs written and synced in %s\n", input.c_str(), dir.c_str());
    std::printf("goal: a PSF to a FONT file at x_floor 2 or less\n");
    for (const Conversion& c : conversions)
        bench::printBesideFloor(
            c.what, bench::runBesideBareStart(program, c.args, 0, {name, "--version"}, 0));
    // A Linux console font as users convert it, and filled from a second one.
    const std::string fonts = "/usr/share/consolefonts/";
    const std::string terminus = fonts + "Lat15-Terminus16.psf.gz",
                      greek = fonts + "FullGreek-VGA16.psf.gz";
    if (std::filesystem::exists(terminus) && std::filesystem::exists(greek)) {
        const Conversion real[] = {
            {"Terminus 16 to code pages 437, 850", {name, "-q", terminus, "-c", "437,850", cpi}},
            {"Terminus 16 to its own code page", {name, "-q", terminus, cpi}},
            {"Terminus 16 filled from VGA, 437, 850",
             {name, "-q", terminus, greek, "-c", "437,850", cpi}},
        };
        for (const Conversion& c : real)
            bench::printBesideFloor(
                c.what, bench::runBesideBareStart(program, c.args, 0, {name, "--version"}, 0));
    }
    // Fonts that FreeType reads: a TrueType font drawn at three heights, X11's misc-fixed.
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                      fixed = "/usr/share/fonts/X11/misc/8x13.pcf.gz";
    if (std::filesystem::exists(dejavu) && std::filesystem::exists(fixed)) {
        const Conversion freetype[] = {
            {"DejaVu Sans Mono to 8, 14, 16 rows, 437, 850",
             {name, "-q", "-H", "8,14,16", dejavu, "-c", "437,850", cpi}},
            {"misc-fixed 8x13 fitted to 14 rows, 437, 850",
             {name, "-q", "--fit", "-H", "14", fixed, "-c", "437,850", cpi}},
        };
        for (const Conversion& c : freetype)
            bench::printBesideFloor(
                c.what, bench::runBesideBareStart(program, c.args, 0, {name, "--version"}, 0));
    }
    for (const std::string& f : {psf, cpi, png, yaff})
        unlink(f.c_str());
    rmdir(dir.c_str());
    return 0;
}
