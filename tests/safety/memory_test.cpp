// Each program's main path under an address-space limit (prlimit --as) that leaves it too
// little memory for the input: it ends with its own status and one line, never by an uncaught
// std::bad_alloc and SIGABRT. The programs are the plain ones: under AddressSanitizer an
// allocation that fails ends the program in the sanitizer itself.
#include "support.h"

#include "hostile_inputs.h"

#include <gtest/gtest.h>

namespace safety {
namespace {

using fonttest::Bytes;

constexpr long mib = 1L << 20;
// The limits searched for, and how close the search comes.
constexpr long leastLimit = 4 * mib, mostLimit = 4096 * mib, closeEnough = mib / 4;

std::string plainProgram(const char* name) { return std::string(VORLA_PLAIN_BIN_DIR) + "/" + name; }

Outcome underLimit(long bytes, const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--as=" + std::to_string(bytes), "--", program};
    words.insert(words.end(), args.begin(), args.end());
    RunOptions options;
    options.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    return runProgram("prlimit", words, options);
}

// The least address space in which the program does this with the status it has when free of
// any limit: what it needs to start, load its libraries and do a small job.
long leastThatServes(const std::string& program, const std::vector<std::string>& args, int status) {
    long lo = leastLimit, hi = mostLimit;
    if (underLimit(hi, program, args).status != status) return -1;
    while (hi - lo > closeEnough) {
        const long mid = lo + (hi - lo) / 2;
        (underLimit(mid, program, args).status == status ? hi : lo) = mid;
    }
    return hi;
}

struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> small; // a job it does in little memory, and its status
    int smallStatus;
    std::vector<std::string> large; // the main path with an input that needs much more
    long room;                      // left beyond what the small job needs
    int status;
    std::string line; // what it says, on standard output for the editor, else on standard error
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A PSF of 4 million glyphs, 64 MiB unpacked, in 64 KB of gzip: as much as any font may be.
constexpr std::size_t bombGlyphs = (std::size_t(64) << 20) / 16 - 64;

const Case cases[] = {
    // The largest sheet there is: 8209 x 16401 gray pixels, 135 MB before it is encoded.
    {"convert_a_sheet_at_scale_64",
     "vorla-convert",
     {"-c", "437", "-H", "16", "-s", "1", "$F/EGA.CPI", "$D/small.png"},
     0,
     {"-c", "437", "-H", "16", "-s", "64", "$F/EGA.CPI", "$D/out.png"},
     64 * mib,
     2,
     "vorla-convert: not enough memory\n"},
    {"convert_a_psf_of_64_MiB",
     "vorla-convert",
     {"$F/EGA.CPI", "-c", "437", "-H", "16", "$D/small.psf"},
     0,
     {"$D/bomb.psf.gz", "$D/out.cpi"},
     16 * mib,
     2,
     "vorla-convert: not enough memory\n"},
    {"editor_loads_a_psf_of_64_MiB",
     "vorla",
     {"$F/EGA.CPI"},
     400 & 0xFF,
     {"$D/bomb.psf.gz"},
     16 * mib,
     116,
     "116:Not enough memory for the font\n\n"},
    {"mode_prepares_from_a_psf_of_64_MiB",
     "vorla-mode",
     {"con:cp", "prep=((437)", "$F/EGA.CPI)"},
     0,
     {"con:cp", "prep=((437)", "$D/bomb.psf.gz)"},
     16 * mib,
     1,
     "vorla-mode: code page 437 not prepared: $D/bomb.psf.gz: Not enough memory for the font\n"},
    // Its largest input is 1 MiB, read whole.
    {"cpx2cpi_reads_an_input_of_1_MiB",
     "cpx2cpi",
     {"$F/EGA.CPX", "$D/small.cpi"},
     0,
     {"$D/big.cpx", "$D/out.cpi"},
     mib / 2,
     2,
     "cpx2cpi: not enough memory\n"},
};

class MemoryLimit : public testing::TestWithParam<Case> {};

TEST_P(MemoryLimit, EndsWithItsOwnStatusAndLine) {
    const Case& c = GetParam();
    Scratch dir;
    fonttest::Psf2 head;
    head.count = bombGlyphs;
    head.glyphs = Bytes(16, 0); // the header alone: the glyphs are the long run of zeros
    Bytes header = fonttest::psf2(head);
    writeBytes(dir / "bomb.psf.gz", gzipOfLongRun(std::string(header.begin(), header.end()), 0,
                                                  bombGlyphs * 16 - 16, ""));
    Bytes big(mib, 0);
    big[0] = 0x81; // a compressed font file's first bytes
    big[1] = 0xFC;
    writeBytes(dir / "big.cpx", big);

    const std::string program = plainProgram(c.program), folder = dir.path.string();
    std::vector<std::string> small, large;
    for (const std::string& a : c.small)
        small.push_back(expand(a, folder));
    for (const std::string& a : c.large)
        large.push_back(expand(a, folder));
    // vorla-mode keeps what it prepares in the state folder.
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    const long need = leastThatServes(program, small, c.smallStatus);
    ASSERT_GT(need, 0) << c.program << " does not do the small job even without a limit";
    RecordProperty("least_limit_kib", int(need / 1024));

    const Outcome r = underLimit(need + c.room, program, large);
    unsetenv("XDG_STATE_HOME");
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << ": " << r.err;
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(std::string(c.program) == "vorla" ? r.out : r.err, expand(c.line, folder));
    EXPECT_FALSE(fs::exists(dir / "out.cpi") || fs::exists(dir / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimit, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace safety
