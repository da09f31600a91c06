// The program as the loader runs it: a separate process, judged by its status, its output
// file and what it prints.
#include "cpx_reader.h"
#include "cpx_test_util.h"
#include "run_program.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

using cpxtest::readFile;
using cpxtest::TempDir;
using cpxtest::writeFile;
namespace fs = std::filesystem;

namespace {

using Outcome = ProgramOutcome;

Outcome run(const std::vector<std::string>& args) {
    return runProgramCapturing(CPX2CPI_PATH, "cpx2cpi", args);
}

// True when the only newline is the last character: "a\n" passes, while "", "a" and "a\nb\n"
// don't.
bool oneLine(const std::string& s) {
    return !s.empty() && s.back() == '\n' && std::count(s.begin(), s.end(), '\n') == 1;
}

// --- statuses, q and the output file --------------------------------------------------------

TEST(Program, ConvertsAndSaysSoInOneLine) {
    TempDir dir;
    fs::path out = dir.path / "tempcpi";
    Outcome r = run({(cpxtest::fixtures / "EGA.CPX").string(), out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(oneLine(r.out)) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(out) == readFile(cpxtest::fixtures / "EGA.CPI"));
    // The exact listing also shows that no helper file stays beside the output.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tempcpi"});
}

TEST(Program, QuietRunPrintsNothing) {
    TempDir dir;
    fs::path out = dir.path / "tempcpi";
    Outcome r = run({(cpxtest::fixtures / "EGA2KOI.CPX").string(), out.string(), "q"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readFile(out) == readFile(cpxtest::fixtures / "EGA2KOI.CPI"));
}

TEST(Program, ReplacesAnOlderLargerOutputWhole) {
    TempDir dir;
    fs::path out = dir.path / "tempcpi";
    // The format's 16-bit length keeps an unpacked file below 65536 bytes, so 100000 is larger
    // than any result. If the program overwrote the file without truncating it, a tail of 0xAA
    // bytes would remain and the comparison would fail.
    writeFile(out, std::vector<uint8_t>(100000, 0xAA));
    Outcome r = run({(cpxtest::fixtures / "EGA2KOI.CPX").string(), out.string(), "q"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(readFile(out) == readFile(cpxtest::fixtures / "EGA2KOI.CPI"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tempcpi"});
}

TEST(Program, RelativeOutputLandsInTheCurrentDirectory) {
    TempDir dir;
    // The child process inherits the current directory, which is how the relative name reaches
    // dir. It is restored straight after the run, before any check and before dir is deleted.
    fs::path was = fs::current_path();
    fs::current_path(dir.path);
    Outcome r = run({(cpxtest::fixtures / "EGA2KOI.CPX").string(), "tempcpi", "q"});
    fs::current_path(was);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tempcpi"});
}

// A run that has to fail although its arguments are well formed. The cases expect status 1 when
// the input can't be read and 3 when the output can't be written.
struct FailCase {
    const char* what;
    // Arguments; "@in" is a copy of EGA2KOI.CPX, "@dir" the test's own directory.
    std::vector<std::string> args;
    int status;
};
// GoogleTest finds this overload by the argument's type and prints the case by its name; otherwise
// it would dump the struct's raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.what; }

class ProgramFails : public testing::TestWithParam<FailCase> {};

TEST_P(ProgramFails, WithItsStatusAndNoOutput) {
    const FailCase& c = GetParam();
    TempDir dir;
    fs::copy_file(cpxtest::fixtures / "EGA2KOI.CPX", dir.path / "in");
    fs::create_directory(dir.path / "sub");
    std::vector<std::string> args;
    // Replaces a leading key and keeps the rest, so "@dir/none/out" becomes the directory's path
    // followed by "/none/out". The argument is taken by value because it is rewritten here, and
    // rfind with position 0 matches at the start only.
    for (std::string a : c.args) {
        for (auto [key, val] :
             {std::pair<std::string, std::string>{"@in", (dir.path / "in").string()},
              {"@dir", dir.path.string()}})
            if (a.rfind(key, 0) == 0) a = val + a.substr(key.size());
        args.push_back(a);
    }
    // Each case runs twice in the same directory: q must silence the error line but leave the
    // status as it was. The listing is checked after both runs, so a leftover of the first can't
    // hide.
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "with q" : "without q");
        auto a = args;
        if (quiet) a.push_back("q");
        Outcome r = run(a);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        if (quiet)
            EXPECT_EQ(r.err, "");
        else
            EXPECT_TRUE(oneLine(r.err)) << r.err;
        // "in" and "sub" are what the test itself put there. "sub" is also the output path in one
        // case, so it must still be an empty directory afterwards.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"in", "sub"}));
        EXPECT_TRUE(fs::is_empty(dir.path / "sub"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cpx, ProgramFails,
    testing::Values(FailCase{"missing_input", {"@dir/nothing", "@dir/out"}, 1},
                    FailCase{"input_is_a_directory", {"@dir/sub", "@dir/out"}, 1},
                    FailCase{"output_folder_missing", {"@in", "@dir/none/out"}, 3},
                    FailCase{"output_is_a_directory", {"@in", "@dir/sub"}, 3}),
    [](const auto& info) { return std::string(info.param.what); });

// A command line the program must reject before it touches any file. saysWhy tells whether a line
// on stderr is expected.
struct UsageCase {
    const char* what;
    std::vector<std::string> args; // "@in" a fixture, "@out" a file in the test's directory
    // False where q stands in third place, as in "@in @out q x": the run is already quiet although
    // the extra word makes it wrong. In "@in @out x q" the q comes too late to count, so the
    // reason is printed.
    bool saysWhy;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.what; }

class WrongUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(WrongUsage, EndsWithStatus4AndWritesNothing) {
    TempDir dir;
    std::vector<std::string> args;
    // Here a key has to be the whole argument, unlike the prefix match in ProgramFails; other
    // words such as "quiet" pass through unchanged.
    for (const std::string& a : GetParam().args)
        args.push_back(a == "@in"    ? (cpxtest::fixtures / "EGA2KOI.CPX").string()
                       : a == "@out" ? (dir.path / "out").string()
                                     : a);
    Outcome r = run(args);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    if (GetParam().saysWhy)
        EXPECT_TRUE(oneLine(r.err)) << r.err;
    else
        EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.names().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cpx, WrongUsage,
    testing::Values(UsageCase{"no_arguments", {}, true}, UsageCase{"input_only", {"@in"}, true},
                    UsageCase{"third_not_q", {"@in", "@out", "quiet"}, true},
                    UsageCase{"word_after_q", {"@in", "@out", "q", "x"}, false},
                    UsageCase{"q_after_word", {"@in", "@out", "x", "q"}, true}),
    [](const auto& info) { return std::string(info.param.what); });

// --- damaged and foreign inputs -----------------------------------------------------------

// EGA.CPX: header at 36, stream of 6312 bytes at 58, 94 bytes of unpacking code after it.
constexpr size_t hdr = 36, stream = hdr + cpxHeaderSize;

using Edit = std::function<void(std::vector<uint8_t>&)>;

// Keeps the first n bytes. No checksum is mended, so the reader sees the file just as a broken
// copy would leave it.
Edit cut(size_t n) {
    return [n](std::vector<uint8_t>& f) { f.resize(n); };
}
// Inverts one bit of one byte and mends nothing: bit 5 means an XOR with 0x20. In the header this
// trips the header checksum, in the stream the stream's checksum.
Edit flip(size_t at, int bit = 0) {
    return [=](std::vector<uint8_t>& f) { f[at] ^= uint8_t(1 << bit); };
}
// Sets a header byte and mends the header checksum, so that a later check has to see it.
Edit setHeader(size_t field, uint8_t v) {
    return [=](std::vector<uint8_t>& f) {
        f[hdr + field] = v;
        f[hdr + 21] = cpxHeaderChecksum(f.data() + hdr);
    };
}
// Writes the low byte directly and leaves the high byte to setHeader, which computes the checksum
// once both are in place. For 6311, or 0x18A7, the bytes are A7 and 18.
Edit setHeader16(size_t field, uint16_t v) {
    return [=](std::vector<uint8_t>& f) {
        f[hdr + field] = uint8_t(v);
        setHeader(field + 1, uint8_t(v >> 8))(f);
    };
}
// Reads a little-endian header field; field 18 of the untouched EGA.CPX gives the packed length,
// 6312.
uint16_t header16(const std::vector<uint8_t>& f, size_t field) {
    return uint16_t(f[hdr + field] | f[hdr + field + 1] << 8);
}
void setLe32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        f[at + i] = uint8_t(v >> 8 * i);
}
// Adler-32 worked out here, independent of the UCL routine that pack() uses. Both sums are reduced
// at every byte, so they can't overflow. With n = 0 the result is the start value 1.
uint32_t adler(const uint8_t* p, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i)
        a = (a + p[i]) % 65521, b = (b + a) % 65521;
    return b << 16 | a;
}
// Flips a bit in the stream and mends the stream's checksum, so that unpacking meets it.
Edit flipInStream(size_t at) {
    // The order matters: first the stream byte, then the stream's checksum at header byte 12, then
    // the header checksum, which covers the one before it. The packed length bounds the sum, so
    // the 94 bytes after the stream stay out of it.
    return [=](std::vector<uint8_t>& f) {
        f[stream + at] ^= 0x10;
        setLe32(f, hdr + 12, adler(f.data() + stream, header16(f, 18)));
        f[hdr + 21] = cpxHeaderChecksum(f.data() + hdr);
    };
}

// A packed length of n, the file ending right after those n bytes, every checksum mended: the
// stream is all there is, and no buffer beyond the file's end hides a read past it.
Edit shortStream(size_t n) {
    return [=](std::vector<uint8_t>& f) {
        f.resize(stream + n);
        // Only the low byte of the length is taken from n and the high byte is cleared, so n must
        // be below 256.
        f[hdr + 18] = uint8_t(n);
        f[hdr + 19] = 0;
        setLe32(f, hdr + 12, adler(f.data() + stream, n));
        f[hdr + 21] = cpxHeaderChecksum(f.data() + hdr);
    };
}

// One way to spoil EGA.CPX and the answer expected. Many checks share status 2, so the reason text
// is what tells them apart.
struct DamageCase {
    const char* what;
    Edit edit;
    int status;
    const char* reason; // part of the reader's reason, to show which check caught it
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class Damaged : public testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, IsRefusedWithoutOutput) {
    const DamageCase& c = GetParam();
    auto file = readFile(cpxtest::fixtures / "EGA.CPX");
    // The edits use fixed offsets, which hold for this exact fixture: 36 + 22 + 6312 + 94 = 6464
    // bytes. A replaced fixture stops here instead of failing in confusing ways later.
    ASSERT_EQ(file.size(), 6464u);
    ASSERT_EQ(findCpxHeader(file.data(), file.size()), hdr);
    c.edit(file);

    // The reader is called in this process first, since it alone gives the reason; the program is
    // then run on the same bytes and must end with the same status. plain has to stay empty even
    // when the damage shows only after unpacking.
    std::vector<uint8_t> plain;
    std::string reason;
    EXPECT_EQ(unpackCpx(file.data(), file.size(), plain, reason), c.status);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(plain.empty());

    TempDir dir;
    writeFile(dir.path / "in", file);
    Outcome r = run({(dir.path / "in").string(), (dir.path / "tempcpi").string(), "q"});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in"});
}

// Status 1 stands for input not recognised as a compressed file, status 2 for one that is
// recognised but broken. Thus a cut at hdr + 3 leaves "UPX" without its "!" and gives 1, while a
// cut at hdr + 10 leaves the magic whole and gives 2. The true unpacked length is 58880, so 58879
// and 58881 miss it by one each way. A packed length of 6464 exceeds the 6406 bytes left after the
// header, while 6311 fits and is caught by the stream's checksum.
INSTANTIATE_TEST_SUITE_P(
    Cpx, Damaged,
    testing::Values(
        DamageCase{"empty", cut(0), 1, "not a compressed"},
        DamageCase{"one_byte", cut(1), 1, "not a compressed"},
        DamageCase{"cut_before_magic", cut(30), 1, "not a compressed"},
        DamageCase{"cut_inside_magic", cut(hdr + 3), 1, "not a compressed"},
        DamageCase{"cut_inside_header", cut(hdr + 10), 2, "inside the header"},
        DamageCase{"cut_after_header", cut(stream), 2, "longer than the file"},
        DamageCase{"cut_inside_stream", cut(stream + 3000), 2, "longer than the file"},
        DamageCase{"cut_last_stream_byte", cut(stream + 6311), 2, "longer than the file"},
        DamageCase{"no_signature", flip(1), 1, "not a compressed"},
        DamageCase{"plain_font_file", [](auto& f) { f = readFile(cpxtest::fixtures / "EGA.CPI"); },
                   1, "not a compressed"},
        DamageCase{"magic", flip(hdr + 3), 1, "not a compressed"},
        DamageCase{"bit_in_stream", flip(stream + 3000, 5), 2, "packed stream checksum"},
        DamageCase{"first_stream_byte", flip(stream), 2, "packed stream checksum"},
        DamageCase{"bit_in_stream_checksum_mended", flipInStream(3000), 2, "unpack"},
        DamageCase{"bit_in_version", flip(hdr + 4), 2, "header checksum"},
        DamageCase{"bit_in_unpacked_length", flip(hdr + 17, 3), 2, "header checksum"},
        DamageCase{"bit_in_filter_id", flip(hdr + 20, 1), 2, "header checksum"},
        DamageCase{"bit_in_header_checksum", flip(hdr + 21, 7), 2, "header checksum"},
        DamageCase{"bit_in_unpacked_checksum", flip(hdr + 9, 2), 2, "header checksum"},
        DamageCase{"unpacked_checksum_mended", setHeader(9, 0), 2, "unpacked data checksum"},
        DamageCase{"packed_checksum_mended", setHeader(14, 0), 2, "packed stream checksum"},
        DamageCase{"wrong_method", setHeader(6, 5), 2, "method"},
        DamageCase{"wrong_format", setHeader(5, 2), 2, "format"},
        DamageCase{"unknown_filter", setHeader(20, 0x26), 2, "unknown filter"},
        DamageCase{"packed_length_larger_than_file", setHeader16(18, 6464), 2,
                   "longer than the file"},
        DamageCase{"packed_length_one_short", setHeader16(18, 6311), 2, "packed stream checksum"},
        DamageCase{"unpacked_length_one_short", setHeader16(16, 58879), 2, "stated length"},
        DamageCase{"unpacked_length_one_long", setHeader16(16, 58881), 2, "stated length"},
        DamageCase{"unpacked_length_zero", setHeader16(16, 0), 2, "stated length"},
        DamageCase{"packed_length_zero_at_the_end", shortStream(0), 2, "too short"},
        DamageCase{"packed_length_one_at_the_end", shortStream(1), 2, "too short"},
        DamageCase{"packed_length_three_at_the_end", shortStream(3), 2, "unpack"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
