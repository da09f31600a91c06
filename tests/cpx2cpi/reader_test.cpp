/*
 * Exercises the reader inside the test process, where its reason text and output buffer can be
 * seen. Whole files go through unpackCpx: real pairs compared with their plain versions, and small
 * files built by pack() for contents the fixtures lack. The call filter is tested alone through
 * undoCallFilter, against hand-worked bytes and against a simple scan written here. The last part
 * lays files against an unmapped page, so that a read past the end crashes the test instead of
 * going unnoticed.
 */
#include "cpx_reader.h"
#include "cpx_test_util.h"

#include <cstring>
#include <random>

#include <sys/mman.h>
#include <ucl/ucl.h>
#include <unistd.h>

using cpxtest::pack;
using cpxtest::readFile;

namespace {

// --- the real files ---------------------------------------------------------------------

class FixturePairs : public testing::TestWithParam<const char*> {};

TEST_P(FixturePairs, UnpacksToThePlainFileByteForByte) {
    std::string name = GetParam();
    auto packed = readFile(cpxtest::fixtures / (name + ".CPX"));
    auto expected = readFile(cpxtest::fixtures / (name + ".CPI"));
    // readFile gives an empty vector for a missing fixture; without these checks that would look
    // like a reader failure.
    ASSERT_FALSE(packed.empty());
    ASSERT_FALSE(expected.empty());
    std::vector<uint8_t> plain;
    std::string reason;
    ASSERT_EQ(unpackCpx(packed.data(), packed.size(), plain, reason), cpxOk) << reason;
    // This must hold before the message below is built: the three-iterator std::mismatch reads
    // expected for as long as plain lasts.
    ASSERT_EQ(plain.size(), expected.size());
    EXPECT_TRUE(plain == expected)
        << "first difference at "
        << std::mismatch(plain.begin(), plain.end(), expected.begin()).first - plain.begin();
}

// EGA2KOI has no filter and its header one byte earlier than the others.
INSTANTIATE_TEST_SUITE_P(Cpx, FixturePairs, testing::Values("EGA", "EGA2", "EGA17", "EGA2KOI"));

// --- the call filter --------------------------------------------------------------------

struct FilterCase {
    const char* what;
    // 1 and 4 act on 0xE8, 2 and 5 on 0xE9, 3 and 6 on both; 0 changes nothing. For 1 to 3 the
    // filtered operand is little-endian, for 4 to 6 big-endian.
    uint8_t id;
    std::vector<uint8_t> in, out;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.what; }

class CallFilter : public testing::TestWithParam<FilterCase> {};

// Takes "both_le" as an example. The opcode at 0 has q = 1 and operand 0x0205, so 517 - 1 - 256 =
// 260, stored as 04 01. The opcode at 3 has q = 4 and operand 0x0310, so 784 - 4 - 256 = 524,
// stored as 0C 02. In the big-endian cases only the input order differs; the result is
// little-endian there too.
TEST_P(CallFilter, Undoes) {
    const FilterCase& c = GetParam();
    auto buf = c.in;
    ASSERT_TRUE(undoCallFilter(buf.data(), buf.size(), c.id));
    EXPECT_EQ(buf, c.out);
}

// v - q - 0x100 with q = opcode position + 1, stored little-endian.
INSTANTIATE_TEST_SUITE_P(
    Cpx, CallFilter,
    testing::Values(
        FilterCase{"none", 0, {0xE8, 5, 2, 0xE9, 5, 2}, {0xE8, 5, 2, 0xE9, 5, 2}},
        FilterCase{"e8_le", 1, {0xE8, 0x05, 0x02, 0, 0}, {0xE8, 0x04, 0x01, 0, 0}},
        FilterCase{"e8_le_leaves_e9", 1, {0xE9, 0x05, 0x02, 0, 0}, {0xE9, 0x05, 0x02, 0, 0}},
        FilterCase{"e9_le", 2, {0xE9, 0x05, 0x02, 0, 0}, {0xE9, 0x04, 0x01, 0, 0}},
        FilterCase{"e9_le_leaves_e8", 2, {0xE8, 0x05, 0x02, 0, 0}, {0xE8, 0x05, 0x02, 0, 0}},
        FilterCase{"both_le",
                   3,
                   {0xE8, 0x05, 0x02, 0xE9, 0x10, 0x03, 0, 0},
                   {0xE8, 0x04, 0x01, 0xE9, 0x0C, 0x02, 0, 0}},
        FilterCase{"e8_be", 4, {0xE8, 0x02, 0x05, 0, 0}, {0xE8, 0x04, 0x01, 0, 0}},
        FilterCase{"e9_be", 5, {0xE9, 0x02, 0x05, 0, 0}, {0xE9, 0x04, 0x01, 0, 0}},
        FilterCase{"both_be",
                   6,
                   {0xE8, 0x02, 0x05, 0xE9, 0x03, 0x10, 0, 0},
                   {0xE8, 0x04, 0x01, 0xE9, 0x0C, 0x02, 0, 0}},
        // The operand is skipped: an opcode byte inside it is data.
        FilterCase{"operand_not_rescanned", 1, {0xE8, 0xE8, 0x05, 0, 0}, {0xE8, 0xE7, 0x04, 0, 0}},
        FilterCase{"operand_holds_the_other_opcode",
                   3,
                   {0xE8, 0xE9, 0x05, 0xE9, 0x10, 0x03, 0, 0},
                   {0xE8, 0xE8, 0x04, 0xE9, 0x0C, 0x02, 0, 0}},
        FilterCase{"wraps_mod_65536", 1, {0xE8, 0, 0, 0, 0}, {0xE8, 0xFF, 0xFE, 0, 0}},
        // Positions from len - 3 on are never opcodes.
        FilterCase{"last_opcode_position", 1, {0xE8, 0x05, 0x02, 0}, {0xE8, 0x04, 0x01, 0}},
        FilterCase{"too_close_to_end", 1, {0, 0xE8, 0x05, 0x02}, {0, 0xE8, 0x05, 0x02}}),
    [](const auto& info) { return std::string(info.param.what); });

// The scan as the packer's format describes it, a byte at a time.
void undoCallFilterByteByByte(uint8_t* buf, size_t len, uint8_t id) {
    // Holds for ids 1 to 6. An id of 0 would be treated like 3 here, so the caller must not pass
    // it.
    const bool e8 = id != 2 && id != 5, e9 = id != 1 && id != 4, bigEndian = id >= 4;
    // Written as p + 3 < len because len - 3 would wrap around for buffers shorter than 3 bytes.
    // With 4 bytes, position 0 is the only one examined.
    for (size_t p = 0; p + 3 < len;) {
        if ((e8 && buf[p] == 0xE8) || (e9 && buf[p] == 0xE9)) {
            const size_t q = p + 1;
            const uint16_t v =
                bigEndian ? uint16_t(buf[q] << 8 | buf[q + 1]) : uint16_t(buf[q] | buf[q + 1] << 8);
            // The subtraction may wrap, and the cast keeps the low 16 bits: operand 0 with q = 1
            // gives 0xFEFF, stored as FF FE.
            const uint16_t r = uint16_t(v - q - 0x100);
            buf[q] = uint8_t(r);
            buf[q + 1] = uint8_t(r >> 8);
            // Jumps over the two operand bytes just written, so a 0xE8 or 0xE9 among them is not
            // taken for an opcode.
            p = q + 2;
        } else {
            ++p;
        }
    }
}

TEST(CallFilter, SameAsAByteByByteScanOnInputDenseWithOpcodes) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Two of the five values are opcodes, so calls back to back and opcodes inside operands turn
    // up often. 0x00, 0x01 and 0xFF make for borrows and wraps in the subtraction.
    const uint8_t alphabet[] = {0xE8, 0xE9, 0x00, 0x01, 0xFF};
    for (uint8_t id = 1; id <= 6; id++)
        for (size_t len : {0, 1, 3, 4, 5, 64, 4099}) {
            // The lengths sit around the scan's limit: 0, 1 and 3 are too short for any opcode, 4
            // has room for one, and 4099 gives a long run of mixed positions.
            std::vector<uint8_t> in(len);
            for (uint8_t& b : in)
                b = alphabet[rng() % sizeof alphabet];
            auto want = in, got = in;
            undoCallFilterByteByByte(want.data(), want.size(), id);
            ASSERT_TRUE(undoCallFilter(got.data(), got.size(), id));
            ASSERT_EQ(got, want) << "filter " << int(id) << ", " << len << " bytes";
        }
}

// 7 is the first id past the known range. The refusal has to show in the return value, since
// unpackCpx reports an unknown filter as damage.
TEST(CallFilter, RefusesUnknownIds) {
    uint8_t buf[4] = {0xE8, 1, 2, 3};
    EXPECT_FALSE(undoCallFilter(buf, sizeof buf, 7));
    EXPECT_FALSE(undoCallFilter(buf, sizeof buf, 0x26));
}

// --- files built here, for what no real file shows -------------------------------------------

std::vector<uint8_t> bytesOf(const char* s, size_t n) { return {s, s + n}; }

// The contents to pack and the status expected. pack() makes every length and checksum right, so a
// refusal can come only from what the unpacked bytes are.
struct BuiltCase {
    const char* what;
    std::vector<uint8_t> plain;
    int status;
};

void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.what; }

class BuiltFiles : public testing::TestWithParam<BuiltCase> {};

TEST_P(BuiltFiles, AcceptOnlyFontFiles) {
    const BuiltCase& c = GetParam();
    auto file = pack(c.plain);
    std::vector<uint8_t> plain;
    std::string reason;
    // The status is checked first because it decides what plain should hold: the full contents on
    // success, nothing on refusal, although unpacking itself went well.
    ASSERT_EQ(unpackCpx(file.data(), file.size(), plain, reason), c.status) << reason;
    if (c.status == cpxOk)
        EXPECT_EQ(plain, c.plain);
    else
        EXPECT_TRUE(plain.empty());
}

// Each literal is split after "\xff" because a hex escape takes every hex digit that follows, and
// the F of FONT is one. The lengths are given by hand because the contents include zero bytes: 1 +
// 7 + 8 + 3 = 19 for the whole fonts.
INSTANTIATE_TEST_SUITE_P(
    Cpx, BuiltFiles,
    testing::Values(BuiltCase{"font",
                              bytesOf("\xff"
                                      "FONT   \0\0\0\0\0\0\0\0\1\0\1",
                                      19),
                              cpxOk},
                    BuiltCase{"font_nt",
                              bytesOf("\xff"
                                      "FONT.NT\0\0\0\0\0\0\0\0\1\0\1",
                                      19),
                              cpxOk},
                    // Intact by every checksum, yet not a font file: a packed program, say.
                    BuiltCase{"program", bytesOf("\xb4\x09\xba\x09\x01\xcd\x21\xc3hello$", 14),
                              cpxDamaged},
                    BuiltCase{"font_id_without_ff",
                              bytesOf("\xfe"
                                      "FONT   \0\0\0\0",
                                      12),
                              cpxDamaged},
                    BuiltCase{"shorter_than_an_id",
                              bytesOf("\xff"
                                      "FON",
                                      4),
                              cpxDamaged}),
    [](const auto& info) { return std::string(info.param.what); });

// --- a stream at the very end of what may be read ------------------------------------------

// Two pages, the second unmapped: bytes placed at the end of the first fault when read past.
class PageEnd : public testing::Test {
  protected:
    // Protection works on whole pages, so the size is asked of the system.
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Stays null until the mapping has succeeded. GoogleTest runs TearDown even after a failed
    // assertion in SetUp, and the null tells it that there is nothing to unmap.
    uint8_t* base = nullptr;
    void SetUp() override {
        void* p =
            mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, which is not null, so base is set only after this
        // check.
        ASSERT_NE(p, MAP_FAILED);
        base = static_cast<uint8_t*>(p);
        ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    }
    void TearDown() override {
        if (base) munmap(base, 2 * page);
    }
    // Puts the last byte right before the protected page: a file of 42 bytes starts at base + page
    // - 42. The bytes must fit in one page. The pointer is valid until TearDown, and a second call
    // overwrites what the first one placed.
    const uint8_t* place(const std::vector<uint8_t>& bytes) {
        uint8_t* at = base + page - bytes.size();
        std::memcpy(at, bytes.data(), bytes.size());
        return at;
    }
};

// A compressed file whose packed stream is these bytes, every checksum matching, and nothing
// after them.
std::vector<uint8_t> withStream(const std::vector<uint8_t>& stream) {
    // A packed font supplies a valid stub and header; its stream is then dropped and replaced. The
    // unpacked length and checksum still describe the font, but these streams are refused before
    // those matter.
    std::vector<uint8_t> f = pack(bytesOf("\xff"
                                          "FONT   \0\0\0\0\0\0\0\0\1\0\1",
                                          19));
    const size_t hdr = findCpxHeader(f.data(), f.size());
    f.resize(hdr + cpxHeaderSize);
    f[hdr + 18] = uint8_t(stream.size());
    f[hdr + 19] = uint8_t(stream.size() >> 8);
    // The sum starts at 1, which is also the value stored for an empty stream.
    const uint32_t sum = ucl_adler32(1, stream.data(), ucl_uint(stream.size()));
    for (int i = 0; i < 4; ++i)
        f[hdr + 12 + i] = uint8_t(sum >> 8 * i);
    // Must follow the new length and stream checksum, or the header would be refused before the
    // stream is looked at.
    f[hdr + 21] = cpxHeaderChecksum(f.data() + hdr);
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

// A stream too small to decode and part of the reason expected. "too short" means that it was
// refused by its length, "unpack" that the decoder ran and gave up.
struct ShortStreamCase {
    const char* what;
    std::vector<uint8_t> stream;
    const char* reason;
};

void PrintTo(const ShortStreamCase& c, std::ostream* os) { *os << c.what; }

// The decoder fetches two bytes at a time: with 0 or 1 byte it reads past at once; three
// zero bytes keep it reading bits until its second fetch overruns.
const ShortStreamCase shortStreamCases[] = {
    {"empty", {}, "too short"},
    {"one_00", {0x00}, "too short"},
    {"one_ff", {0xFF}, "too short"},
    {"three_00", {0x00, 0x00, 0x00}, "unpack"},
    {"three_ff", {0xFF, 0xFF, 0xFF}, "unpack"},
};

// Takes the fenced memory from PageEnd and the case from GoogleTest's parameter interface;
// TestWithParam would bring in a second Test base.
class ShortStreamAtPageEnd : public PageEnd, public testing::WithParamInterface<ShortStreamCase> {};

TEST_P(ShortStreamAtPageEnd, IsRefusedWithoutAReadPastIt) {
    const ShortStreamCase& c = GetParam();
    const std::vector<uint8_t> file = withStream(c.stream);
    std::vector<uint8_t> plain;
    std::string reason;
    // The fenced copy is passed and not file.data(), because a small overrun of a heap buffer
    // might go unnoticed.
    EXPECT_EQ(unpackCpx(place(file), file.size(), plain, reason), cpxDamaged);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(plain.empty());
}

INSTANTIATE_TEST_SUITE_P(Cpx, ShortStreamAtPageEnd, testing::ValuesIn(shortStreamCases),
                         [](const auto& info) { return std::string(info.param.what); });

// The same place holds a whole file that unpacks: the fence itself takes nothing away.
TEST_F(PageEnd, AGoodFileThereStillUnpacks) {
    const std::vector<uint8_t> font = bytesOf("\xff"
                                              "FONT   \0\0\0\0\0\0\0\0\1\0\1",
                                              19);
    const std::vector<uint8_t> file = pack(font);
    std::vector<uint8_t> plain;
    std::string reason;
    // If this failed, the refusals above could be due to the placement and not to the short
    // streams.
    ASSERT_EQ(unpackCpx(place(file), file.size(), plain, reason), cpxOk) << reason;
    EXPECT_EQ(plain, font);
}

} // namespace
