// What a FONT file holds after its data (another program's notice) is written back after the
// data; the editor's trailer goes where the file had nothing there.
#include "case_names.h"
#include "file_test_util.h"

#include "fileio/writer.h"

namespace {

const std::string notice = "\r\nThis font file was made by another tool. (C) Someone";

// Two code pages, their records spread out with gaps, the later entries at the end in reverse.
FileSpec spreadOut() {
    FileSpec s;
    s.cps = {CpSpec{437, {FontSpec{16}, FontSpec{8}}}, CpSpec{850, {FontSpec{14}}}};
    s.spread = true;
    return s;
}

struct EndingCase {
    const char* name;
    FileSpec layout;
    std::string after; // appended to the built file
    long cut = 0;      // bytes taken off its end
    std::string saved; // what the save writes after the data
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

const std::vector<EndingCase> endingCases = {
    {"nothing_after_the_data", FileSpec{}, "", 0, trailerText},
    {"a_notice", FileSpec{}, notice, 0, notice},
    {"the_editors_trailer", FileSpec{}, trailerText, 0, trailerText},
    {"cut_off", FileSpec{}, "", 100, trailerText},
    // Records spread out with gaps and out of order: the save lays them out again, and what lay
    // after the furthest of them follows the new data.
    {"spread_out_with_a_notice", spreadOut(), notice, 0, notice},
};

class FileEnding : public FileTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(FileEnding, IsWrittenBackAfterTheData) {
    const EndingCase& c = GetParam();
    const FileSpec& layout = c.layout;
    Bytes file = buildFile(layout);
    file.insert(file.end(), c.after.begin(), c.after.end());
    file.resize(file.size() - std::size_t(c.cut));
    ASSERT_EQ(loadBytes(file), 0) << message;
    ASSERT_EQ(saveFontFileTo(path("saved.cpi").c_str()), 0) << message;
    const Bytes saved = readFile(path("saved.cpi"));
    const FontFile read = readFontFileChain(saved);
    EXPECT_TRUE(read.compact);
    EXPECT_EQ(read.trailer, c.saved);
    std::string why;
    EXPECT_TRUE(sameAsFontSet(readChain(saved), &why)) << why;
}

INSTANTIATE_TEST_SUITE_P(Files, FileEnding, ::testing::ValuesIn(endingCases), caseName);

} // namespace
