// Real font files through the commands: what is saved is exactly what was edited.
#include "support.h"

#include "edit/edit.h"
#include "fileio/commands.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <string>

namespace fs = std::filesystem;

namespace {

using RoundTripTest = CommandTest;

const std::string trailer = "\r\nThis file was created with the VORLA editor version 1.3a";

void expectSameFonts(const FontFile& actual, const FontFile& expected) {
    ASSERT_EQ(actual.pages.size(), expected.pages.size());
    for (std::size_t i = 0; i < expected.pages.size(); i++) {
        const FilePage& a = actual.pages[i];
        const FilePage& e = expected.pages[i];
        SCOPED_TRACE("code page " + std::to_string(i));
        EXPECT_EQ(a.number, e.number);
        EXPECT_EQ(a.entryRest, e.entryRest);
        ASSERT_EQ(a.fonts.size(), e.fonts.size());
        for (std::size_t s = 0; s < e.fonts.size(); s++) {
            SCOPED_TRACE("slot " + std::to_string(s));
            EXPECT_EQ(a.fonts[s].header, e.fonts[s].header);
            ASSERT_EQ(a.fonts[s].height, e.fonts[s].height);
            const int h = e.fonts[s].height;
            ASSERT_EQ(a.fonts[s].bitmap.size(), 256u * h);
            for (int ch = 0; ch < 256; ch++) {
                const auto first = [&](const FileFont& f) { return f.bitmap.begin() + ch * h; };
                EXPECT_TRUE(std::equal(first(a.fonts[s]), first(a.fonts[s]) + h, first(e.fonts[s])))
                    << "glyph " << ch << " of height " << h;
            }
        }
    }
}

void type(const std::string& text, void (*command)()) {
    headless::queueText(text);
    ASSERT_NO_THROW(command());
    ASSERT_EQ(headless::pendingKeys(), 0);
    ASSERT_EQ(lastError, 0) << message;
}

FileFont blankFont(int height) {
    FileFont f;
    f.height = height;
    f.header = {static_cast<uint8_t>(height), 8, 0, 0, 0x00, 0x01};
    f.bitmap.assign(256u * height, 0);
    return f;
}

std::vector<uint8_t> newEntryRest(uint16_t number) {
    std::vector<uint8_t> r = {28, 0, 1, 0};
    for (char c : std::string("EGA     "))
        r.push_back(static_cast<uint8_t>(c));
    r.push_back(number & 0xFF);
    r.push_back(number >> 8);
    r.insert(r.end(), 6, 0);
    return r;
}

FileFont& fontOf(FilePage& page, int height) {
    for (FileFont& f : page.fonts)
        if (f.height == height) return f;
    throw std::runtime_error("no such font");
}

TEST_F(RoundTripTest, EditedFixtureSavesExactlyTheEdits) {
    const std::string source = fixture("EGA.CPI");
    FontFile expected = readFontFile(source);
    ASSERT_EQ(expected.pages.size(), 6u);

    type(source + "\n", cmdLoad);
    expectSameFonts(heldFontSet(), expected);

    // Renumber 850.
    editorState.curCp = 1;
    type("851\n", cmdNumber);
    expected.pages[1].number = 851;
    expected.pages[1].entryRest[12] = 851 & 0xFF;
    expected.pages[1].entryRest[13] = 851 >> 8;

    // Drop the 14-row font of 852, then make it again: blank, in the last slot.
    editorState.curCp = 2;
    editorState.curHeight = 14;
    type("", cmdDelF);
    std::erase_if(expected.pages[2].fonts, [](const FileFont& f) { return f.height == 14; });
    type("14\n", cmdNewF);
    expected.pages[2].fonts.push_back(blankFont(14));

    // Remove 853; append 999 with one font.
    editorState.curCp = 3;
    type("", cmdDelCP);
    expected.pages.erase(expected.pages.begin() + 3);
    type("999 8\n", cmdNewCP);
    ASSERT_EQ(editorState.curCp, 5);
    FilePage added;
    added.number = 999;
    added.entryRest = newEntryRest(999);
    added.fonts.push_back(blankFont(8));
    expected.pages.push_back(added);

    // Pixels in an old font, a new font and a new code page.
    fontSet.sfb16[0]['A' * 16 + 3] ^= 0x81;
    fontOf(expected.pages[0], 16).bitmap['A' * 16 + 3] ^= 0x81;
    fontSet.sfb14[2][255 * 14 + 13] |= 0x01;
    fontOf(expected.pages[2], 14).bitmap[255 * 14 + 13] |= 0x01;
    fontSet.sfb8[5][0] |= 0x80;
    expected.pages[5].fonts[0].bitmap[0] |= 0x80;

    const fs::path first = tempDir() / "edited.cpi";
    type(first.string() + "\n", cmdSave);
    const FontFile saved = readFontFile(first);
    EXPECT_TRUE(saved.compact);
    EXPECT_EQ(saved.trailer, expected.trailer); // the file's own notice, after the new data
    expectSameFonts(saved, expected);

    // Saving again, and saving what was loaded back, give the same bytes.
    const fs::path second = tempDir() / "again.cpi";
    type(second.string() + "\n", cmdSave);
    EXPECT_EQ(readBytes(second), readBytes(first));
    type(first.string() + "\n", cmdLoad);
    expectSameFonts(heldFontSet(), expected);
    const fs::path third = tempDir() / "reloaded.cpi";
    type(third.string() + "\n", cmdSave);
    EXPECT_EQ(readBytes(third), readBytes(first));
}

struct EveryFixture : CommandTest, ::testing::WithParamInterface<const char*> {};

// Loaded and saved unchanged, a file is the same file, its own notice after its data.
TEST_P(EveryFixture, SavesUnchanged) {
    const std::string source = fixture(GetParam());
    type(source + "\n", cmdLoad);
    const fs::path out = tempDir() / GetParam();
    type(out.string() + "\n", cmdSave);
    const FontFile saved = readFontFile(out);
    EXPECT_TRUE(saved.compact);
    EXPECT_EQ(saved.trailer, readFontFile(source).trailer);
    expectSameFonts(saved, readFontFile(source));
    EXPECT_EQ(readBytes(out), readBytes(source));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryFixture,
                         ::testing::Values("EGA.CPI", "EGA2.CPI", "EGA17.CPI", "EGA18.CPI",
                                           "EGA2KOI.CPI", "EGA5ISO.CPI"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

struct NewSetCase {
    const char* name;
    const char* typed;
    std::vector<int> heights;
};

void PrintTo(const NewSetCase& c, std::ostream* os) { *os << c.name; }

const NewSetCase newSetCases[] = {{"h8", "437 8\n", {8}}, {"all", "437 all\n", {16, 14, 8}}};

class ANewFontSet : public RoundTripTest, public ::testing::WithParamInterface<NewSetCase> {};

TEST_P(ANewFontSet, SavesAtOnce) {
    const NewSetCase& c = GetParam();
    type(c.typed, cmdNew);
    const fs::path out = tempDir() / "new.cpi";
    type(out.string() + "\n", cmdSave);
    const std::vector<uint8_t> bytes = readBytes(out);
    unsigned size = 0;
    for (int h : c.heights)
        size += 6 + 256 * h;
    ASSERT_EQ(bytes.size(), 59 + size + trailer.size());
    // fihOffset 23, cpihOffset 53, nextCpehOffset 0, fontsSize.
    EXPECT_EQ(bytes[19] | bytes[20] << 8, 23);
    EXPECT_EQ(bytes[25 + 24] | bytes[25 + 25] << 8, 53);
    EXPECT_EQ(bytes[25 + 2] | bytes[25 + 3] << 8 | bytes[25 + 4] << 16 | bytes[25 + 5] << 24, 0);
    EXPECT_EQ(unsigned(bytes[53 + 4] | bytes[53 + 5] << 8), size);
    FontFile expected;
    FilePage page;
    page.number = 437;
    page.entryRest = newEntryRest(437);
    for (int h : c.heights)
        page.fonts.push_back(blankFont(h));
    expected.pages.push_back(page);
    expectSameFonts(readFontFile(out), expected);
}

INSTANTIATE_TEST_SUITE_P(Heights, ANewFontSet, ::testing::ValuesIn(newSetCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
