// A large BDF font at the cost of its bytes: Unifont's 57,086 glyphs cut to 8 x 16 (from
// /usr/share/unifont/unifont.hex, or glyphs of the same number and shape made up here when it
// is not installed), about 7.6 MB of text, made in a scratch folder at each run. Each figure
// stands beside its floor, measured in turn with it, min and median of single runs:
//   read                 the file read and parsed (readBdf)        | the file read into memory
//   read as itself       the same as the editor holds it            | the file read into memory
//                        (readConsoleFont)
//   BDF to PSF 2         vorla-convert's work, to a synced file     | the file read, the PSF's
//                        (convertFonts)                             |   bytes written and synced
//   save, one pixel      one pixel edited in the opened font, then  | the same bytes written to a
//                        saved in its own kind (saveFontFileTo)     |   new file, synced, renamed
// and the peak resident memory of a process of this program that does each (opening the file
// as the editor does, converting it, opening, editing and saving it) beside one that does
// nothing, and beside the goal of three times the file's size.
// Goals: read at most 5 x its floor, the save at most 2 x its floor, peak memory at most 3 x
// the file.
// usage: bdf_bench [SECONDS_PER_FIGURE [DIRECTORY [UNIFONT_HEX]]]
#include "process_times.h"
#include "test_support.h"

#include "convert/convert.h"
#include "convert/convert_files.h"
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "files/replace.h"
#include "formats/bdf.h"
#include "formats/console_font.h"
#include "model/document.h"
#include "model/fontset.h"
#include "model/shared.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bdf_bench: %s %s\n", what.c_str(), message);
    std::exit(1);
}

Bytes readAll(const std::string& path) {
    Bytes bytes(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail("read " + path);
    std::fclose(f);
    return bytes;
}

void writeSyncedAndRename(const std::string& path, const Bytes& bytes) {
    const std::string temporary = path + ".floor";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
        fail("floor write");
}

struct HexGlyph {
    unsigned code;
    uint8_t rows[16];
};

// Unifont's glyphs, a wide one cut to its left 8 columns; made up when the file is not there.
std::vector<HexGlyph> unifontGlyphs(const std::string& path, bool& real) {
    std::vector<HexGlyph> glyphs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string digits = line.substr(colon + 1);
        const std::size_t step = digits.size() == 64 ? 4 : 2;
        if (digits.size() != 16 * step) continue;
        HexGlyph g{unsigned(std::stoul(line.substr(0, colon), nullptr, 16)), {}};
        for (int r = 0; r < 16; r++)
            g.rows[r] = uint8_t(std::stoul(digits.substr(std::size_t(r) * step, 2), nullptr, 16));
        glyphs.push_back(g);
    }
    real = !glyphs.empty();
    if (real) return glyphs;
    uint32_t seed = 1;
    for (unsigned k = 0; k < 57086; k++) {
        HexGlyph g{k < 0xD800 ? k : k + 0x2000 + (k - 0xD800) / 4, {}};
        for (uint8_t& row : g.rows) {
            seed = seed * 1103515245 + 12345;
            row = uint8_t(seed >> 16);
        }
        glyphs.push_back(g);
    }
    return glyphs;
}

// The glyphs as an X11 BDF font of 8 x 16 cells, in the lines the usual converters write.
std::string bdfText(const std::vector<HexGlyph>& glyphs) {
    std::string s = "STARTFONT 2.1\nFONT -gnu-Unifont-Medium-R-Normal-Sans-16-160-75-75-c-80-"
                    "ISO10646-1\nSIZE 16 75 75\nFONTBOUNDINGBOX 8 16 0 -2\nSTARTPROPERTIES 4\n"
                    "FONT_ASCENT 14\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\n"
                    "CHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS " +
                    std::to_string(glyphs.size()) + "\n";
    char line[64];
    for (const HexGlyph& g : glyphs) {
        std::snprintf(line, sizeof line, "STARTCHAR U+%04X\nENCODING %u\n", g.code, g.code);
        s += line;
        s += "SWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -2\nBITMAP\n";
        for (uint8_t row : g.rows) {
            std::snprintf(line, sizeof line, "%02X\n", row);
            s += line;
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

template <class F, class G> bench::Paired inTurn(F figure, G floor, double seconds) {
    bench::Paired p;
    for (int round = 0; round < 10; round++) {
        const auto a = bench::callTimes(figure, seconds / 10, 3);
        const auto b = bench::callTimes(floor, seconds / 10, 3);
        p.run.insert(p.run.end(), a.begin(), a.end());
        p.bare.insert(p.bare.end(), b.begin(), b.end());
    }
    return p;
}

void print(const char* what, const char* floor, const bench::Paired& p, double goal) {
    const bench::MinMedian a = bench::minMedian(p.run), b = bench::minMedian(p.bare);
    std::printf("%-30s min %9.1f us  median %9.1f us  (%zu runs)\n", what, a.min, a.median,
                p.run.size());
    std::printf("  floor, %-22s min %9.1f us  median %9.1f us  x_floor min %5.2f  median %5.2f",
                floor, b.min, b.median, a.min / b.min, a.median / b.median);
    if (goal > 0) std::printf("  (goal %.0f)", goal);
    std::printf("\n");
}

bool open(const std::string& path) {
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    return loadFontFile() == 0;
}

void editOnePixel() { bitmapOf(0, 16)[0x41 * 16 + 3] ^= 0x10; }

bool convertToPsf(const std::string& bdf, const std::string& psf) {
    ConvertRequest request;
    request.inputs = {bdf};
    request.output = psf;
    return convertFonts(request, convertFiles).status == convertDone;
}

// The peak resident memory of this process in kB, as the kernel counts it since exec.
long peakKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// What a process of this program does for its peak memory to be taken; it prints that peak.
int peakChild(const std::string& what, const std::string& bdf, const std::string& out) {
    clearFontSet();
    bool done = true;
    if (what == "convert") {
        done = convertToPsf(bdf, out);
    } else if (what != "nothing") {
        done = open(bdf);
        if (done && what == "save") {
            editOnePixel();
            done = saveFontFileTo(out.c_str()) == 0;
        }
    }
    std::printf("%ld\n", peakKb());
    return done ? 0 : 1;
}

// Peak resident memory in MB of a process of this program that does `what`.
double peakOf(const std::string& what, const std::string& bdf, const std::string& out) {
    std::vector<std::string> args = {"bdf_bench", "--peak", what, bdf, out};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) fail("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) fail("spawn");
    char text[64] = {};
    const ssize_t n = read(pipeFds[0], text, sizeof text - 1);
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || n <= 0)
        fail("the " + what + " process failed");
    return std::atof(text) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0)
        return peakChild(argv[2], argv[3], argv[4]);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    std::string dir = std::string(argc > 2 ? argv[2] : "/tmp") + "/vorla-bdf-bench-XXXXXX";
    const std::string hex = argc > 3 ? argv[3] : "/usr/share/unifont/unifont.hex";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string bdf = dir + "/unifont-8.bdf", saved = dir + "/saved.bdf",
                      floorFile = dir + "/floor.bdf", psf = dir + "/unifont-8.psf";
    bool real = false;
    const std::vector<HexGlyph> glyphs = unifontGlyphs(hex, real);
    {
        const std::string text = bdfText(glyphs);
        std::ofstream(bdf, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    const std::size_t size = std::filesystem::file_size(bdf);
    std::printf("%s: %zu glyphs of 8 x 16 (%s), %zu bytes\n", bdf.c_str(), glyphs.size(),
                real ? ("from " + hex).c_str() : "made up, Unifont's hex not found", size);

    const bench::Paired read = inTurn(
        [&] {
            const Bytes data = readAll(bdf);
            BitmapFont font;
            FontError error;
            if (!readBdf(data, false, font, error)) fail("readBdf: " + error.what);
            bench::keep(font.glyphs.data());
        },
        [&] { bench::keep(readAll(bdf).data()); }, seconds);
    print("read (readBdf)", "the file read", read, 5);

    const bench::Paired readItself = inTurn(
        [&] {
            const Bytes data = readAll(bdf);
            ConsoleFont c;
            FontError error;
            if (readConsoleFont(data, c, error) != ReadOutcome::done) fail("readConsoleFont");
            bench::keep(c.original.data());
        },
        [&] { bench::keep(readAll(bdf).data()); }, seconds);
    print("read as itself (readConsoleFont)", "the file read", readItself, 5);

    if (!convertToPsf(bdf, psf)) fail("convert");
    const Bytes psfBytes = readAll(psf);
    const bench::Paired convert = inTurn(
        [&] {
            if (!convertToPsf(bdf, psf)) fail("convert");
        },
        [&] {
            bench::keep(readAll(bdf).data());
            writeSyncedAndRename(floorFile, psfBytes);
        },
        seconds);
    print("BDF to PSF 2 (convertFonts)", "read, PSF written", convert, 0);

    clearFontSet();
    if (!open(bdf)) fail("open");
    editOnePixel();
    if (saveFontFileTo(saved.c_str()) != 0) fail("save");
    const Bytes savedBytes = readAll(saved);
    const bench::Paired save = inTurn(
        [&] {
            editOnePixel();
            if (saveFontFileTo(saved.c_str()) != 0) fail("save");
        },
        [&] { writeSyncedAndRename(floorFile, savedBytes); }, seconds);
    print("save, one pixel (saveFontFileTo)", "written, synced, renamed", save, 2);
    freeFontSet(freeEverything, 0, 0);
    forgetConsoleFont();

    const double mb = double(size) / (1 << 20);
    const double bare = peakOf("nothing", bdf, saved);
    std::printf("peak resident memory, MB (file %.1f MB, goal 3 x the file: %.1f MB; this "
                "program doing nothing: %.1f MB)\n",
                mb, 3 * mb, bare);
    const struct {
        const char* what;
        const char* name;
        const std::string& out;
    } peaks[] = {{"open", "open as the editor does", saved},
                 {"convert", "BDF to PSF 2", psf},
                 {"save", "open, edit a pixel, save", saved}};
    for (const auto& p : peaks) {
        const double peak = peakOf(p.what, bdf, p.out);
        std::printf("  %-26s %6.1f MB  x_file %.2f  above doing nothing %6.1f MB  x_file %.2f\n",
                    p.name, peak, peak / mb, peak - bare, (peak - bare) / mb);
    }
    for (const std::string& f : {bdf, saved, floorFile, psf})
        unlink(f.c_str());
    rmdir(dir.c_str());
    return 0;
}
