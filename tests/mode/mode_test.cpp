#include "case_names.h"
#include "mode.h"
#include "scratch_folder.h"

#include "fileio/loader.h"
#include "font_file_reader.h"
#include "formats/code_page_font.h"
#include "formats/psf.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorla_mode;

namespace fs = std::filesystem;

extern char** environ;

namespace {

const std::string fixtures = VORLA_FIXTURES;
const std::string binDir = VORLA_BIN_DIR;

using Glyphs = std::map<int, std::vector<uint8_t>>; // height -> 256 x height bytes

// The fonts of one code page as the project's loader reads them.
Glyphs loaderGlyphs(const std::string& path, uint16_t codepage) {
    Glyphs out;
    clearFontSet();
    std::strcpy(fileName, path.c_str());
    EXPECT_EQ(loadFontFile(), 0) << message;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        if (fontSet.cpeh[i]->codepage != codepage) continue;
        for (int h : {8, 14, 16})
            if (hasHeight(i, h)) out[h].assign(bitmapOf(i, h), bitmapOf(i, h) + 256 * h);
    }
    freeFontSet(freeEverything, 0, 0);
    return out;
}

uint16_t le16(const std::vector<uint8_t>& d, size_t at) {
    return uint16_t(d.at(at) | d.at(at + 1) << 8);
}

// A font file read by the tests' own reader, without the project's records: code page number ->
// fonts.
std::map<uint16_t, Glyphs> readFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), {});
    std::map<uint16_t, Glyphs> out;
    EXPECT_GE(d.size(), 25u);
    EXPECT_EQ(d[0], 0xFF);
    EXPECT_EQ(std::string(d.begin() + 1, d.begin() + 8), "FONT   ");
    const std::vector<FilePage> pages = readFontFileChain(d).pages;
    for (std::size_t n = pages.size(); n > 0; n--) {
        const FilePage& page = pages[pages.size() - n];
        for (const FileFont& font : page.fonts) {
            const size_t at = font.at;
            EXPECT_EQ(le16(d, at + 4), 256);
            out[page.number][font.height] = font.bitmap;
        }
        const size_t cpeh = page.next;
        if (n > 1) {
            EXPECT_NE(cpeh, 0u);
        }
    }
    return out;
}

// A private state folder and the converter on PATH, both undone afterwards.
class ModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        keep("XDG_STATE_HOME");
        keep("HOME");
        keep("PATH");
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        const char* path = std::getenv("PATH");
        setenv("PATH", (binDir + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        resetShared();
        headless::reset();
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        consoleOps = kernelConsole;
        EXPECT_EQ(fontSet.ffh, nullptr); // every load here is released again
    }
    void keep(const std::string& name) {
        const char* v = std::getenv(name.c_str());
        saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::string preparedFile(uint16_t cp) {
        return state + "/vorla/prepared/" + std::to_string(cp) + ".cpi";
    }

    ScratchFolder scratch{"vorla-mode-test"};
    const std::string root = scratch.path.string(), state = root + "/state";
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// ---- Command line

struct ParseCase {
    const char* name;
    std::vector<std::string> words;
    ModeVerb verb;
    uint16_t codepage;
    std::string file;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

const ParseCase parseCases[] = {
    // As the editor splits its lines.
    {"prep", {"con:cp", "prep=((850)", "FONTS.CPI)"}, ModeVerb::prepare, 850, "FONTS.CPI"},
    {"sel_850", {"con:cp", "sel=850"}, ModeVerb::select, 850, ""},
    {"sel_37", {"con:cp", "sel=37"}, ModeVerb::select, 37, ""},
    // The closing parenthesis is the last one; any other character belongs to the name.
    {"parenthesis_in_the_name", {"con:cp", "prep=((437)", "a)b)"}, ModeVerb::prepare, 437, "a)b"},
    {"parentheses_in_a_path",
     {"con:cp", "prep=((437)", "/x/(y)/f.cpi))"},
     ModeVerb::prepare,
     437,
     "/x/(y)/f.cpi)"},
    {"shell_characters_in_the_name",
     {"con:cp", "prep=((437)", "a;b$(x)`y`>z)"},
     ModeVerb::prepare,
     437,
     "a;b$(x)`y`>z"},
    // A name with a blank arrives as two words.
    {"name_with_a_blank",
     {"con:cp", "prep=((437)", "my", "font.cpi)"},
     ModeVerb::prepare,
     437,
     "my font.cpi"},
    // Typed by hand, in one word or another case.
    {"prepare_in_one_word_upper_case",
     {"CON:CP", "PREPARE=((852) EGA.CPI)"},
     ModeVerb::prepare,
     852,
     "EGA.CPI"},
    {"select_65535", {"con:cp", "select=65535"}, ModeVerb::select, 65535, ""},
    // Refusals.
    {"no_words", {}, ModeVerb::invalid, 0, ""},
    {"device_only", {"con:cp"}, ModeVerb::invalid, 0, ""},
    {"another_device", {"lpt1:cp", "sel=850"}, ModeVerb::invalid, 0, ""},
    {"sel_without_a_number", {"con:cp", "sel="}, ModeVerb::invalid, 0, ""},
    {"sel_number_with_a_tail", {"con:cp", "sel=850x"}, ModeVerb::invalid, 0, ""},
    {"sel_past_65535", {"con:cp", "sel=65536"}, ModeVerb::invalid, 0, ""},
    {"sel_with_another_word", {"con:cp", "sel=850", "extra"}, ModeVerb::invalid, 0, ""},
    {"prep_without_a_file", {"con:cp", "prep=((850)"}, ModeVerb::invalid, 0, ""},
    {"prep_with_an_empty_name", {"con:cp", "prep=((850)", ")"}, ModeVerb::invalid, 0, ""},
    {"prep_name_not_closed", {"con:cp", "prep=((850)", "FONTS.CPI"}, ModeVerb::invalid, 0, ""},
    {"prep_with_one_parenthesis", {"con:cp", "prep=(850)", "FONTS.CPI)"}, ModeVerb::invalid, 0, ""},
    {"prep_without_a_number", {"con:cp", "prep=((x)", "FONTS.CPI)"}, ModeVerb::invalid, 0, ""},
    {"unknown_command", {"con:cp", "refresh"}, ModeVerb::invalid, 0, ""},
};

class ModeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ModeParse, ReadsTheTwoCommandLinesAndNothingElse) {
    const ParseCase& c = GetParam();
    std::string shown;
    for (const std::string& w : c.words)
        shown += "[" + w + "]";
    const ModeCommand cmd = parseModeCommand(c.words);
    EXPECT_EQ(cmd.verb, c.verb) << shown;
    if (c.verb == ModeVerb::invalid) return;
    EXPECT_EQ(cmd.codepage, c.codepage) << shown;
    EXPECT_EQ(cmd.file, c.file) << shown;
}

INSTANTIATE_TEST_SUITE_P(Lines, ModeParse, ::testing::ValuesIn(parseCases), caseName);

// ---- State folder

struct StateCase {
    const char* name;
    const char* xdg; // nullptr: unset
    std::string expected;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

const StateCase stateCases[] = {
    {"xdg", "/s/x", "/s/x/vorla/prepared"},
    {"xdg_unset", nullptr, "/h/me/.local/state/vorla/prepared"},
    {"xdg_empty", "", "/h/me/.local/state/vorla/prepared"},
    {"xdg_relative", "relative/dir", "/h/me/.local/state/vorla/prepared"},
};

class StateFolder : public ModeTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateFolder, FollowsXdgElseHome) {
    const StateCase& c = GetParam();
    setenv("HOME", "/h/me", 1);
    if (c.xdg) {
        setenv("XDG_STATE_HOME", c.xdg, 1);
    } else {
        unsetenv("XDG_STATE_HOME");
    }
    EXPECT_EQ(preparedDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(Settings, StateFolder, ::testing::ValuesIn(stateCases), caseName);

TEST_F(ModeTest, PreparedPathIsInTheStateFolder) {
    setenv("HOME", "/h/me", 1);
    setenv("XDG_STATE_HOME", "relative/dir", 1);
    EXPECT_EQ(preparedPath(850), "/h/me/.local/state/vorla/prepared/850.cpi");
}

// ---- prep

TEST_F(ModeTest, PrepareKeepsExactlyTheCodePagesGlyphs) {
    struct Case {
        const char* file;
        uint16_t codepage;
    } cases[] = {
        {"EGA.CPI", 850},     {"EGA.CPI", 437}, // the first code page
        {"EGA2.CPI", 1119},                     // the last one
        {"EGA.CPX", 852},                       // compressed: through the converter
        {"EGA17.CPX", 30033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.codepage));
        const std::string path = fixtures + "/" + c.file;
        const Glyphs expected = loaderGlyphs(path, c.codepage);
        ASSERT_EQ(expected.size(), 3u);

        std::string line;
        ASSERT_EQ(prepareCodePage(c.codepage, path, line), 0) << line;
        EXPECT_EQ(line, "vorla-mode: code page " + std::to_string(c.codepage) + " prepared from " +
                            path + ": fonts 8x16, 8x14 and 8x8");

        const auto prepared = readFontFile(preparedFile(c.codepage));
        ASSERT_EQ(prepared.size(), 1u);
        ASSERT_EQ(prepared.begin()->first, c.codepage);
        EXPECT_TRUE(prepared.begin()->second == expected);

        std::vector<PreparedFont> fonts;
        std::string why;
        ASSERT_TRUE(readPrepared(c.codepage, fonts, why)) << why;
        ASSERT_EQ(fonts.size(), 3u);
        for (const PreparedFont& f : fonts)
            EXPECT_TRUE(f.glyphs == expected.at(f.height)) << f.height;
    }
    // Only the finished files are left: no temporary file beside them.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(state + "/vorla/prepared")) {
        EXPECT_EQ(e.path().extension(), ".cpi") << e.path();
        entries++;
    }
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(liveAllocations(), 0);
}

TEST_F(ModeTest, PrepareAgainReplacesTheEarlierFile) {
    std::string line;
    fs::create_directories(state + "/vorla/prepared");
    std::ofstream(preparedFile(437)) << "stale";
    ASSERT_EQ(prepareCodePage(437, fixtures + "/EGA.CPI", line), 0) << line;
    EXPECT_TRUE(readFontFile(preparedFile(437)).at(437) ==
                loaderGlyphs(fixtures + "/EGA.CPI", 437));
}

// "{root}" in a case's file and line stands for the test's own folder.
struct PrepareFailureCase {
    const char* name;
    std::string file;
    uint16_t codepage;
    std::string line;
};

void PrintTo(const PrepareFailureCase& c, std::ostream* os) { *os << c.name; }

const PrepareFailureCase prepareFailureCases[] = {
    {"missing_file", "{root}/missing.cpi", 850,
     "vorla-mode: code page 850 not prepared: {root}/missing.cpi: No valid file at this path "
     "(No such file or directory)"},
    {"code_page_not_in_the_file", fixtures + "/EGA.CPI", 866,
     "vorla-mode: code page 866 not prepared: " + fixtures +
         "/EGA.CPI holds only 437, 850, 852, 853, 857, 858"},
    {"not_a_font_file", fixtures + "/COPYING.TXT", 850,
     "vorla-mode: code page 850 not prepared: " + fixtures +
         "/COPYING.TXT: Unsupported format, id0=0x09"},
    {"name_too_long", std::string(300, 'x'), 850,
     "vorla-mode: code page 850 not prepared: " + std::string(300, 'x') + ": name too long"},
};

class PrepareFailure : public ModeTest, public ::testing::WithParamInterface<PrepareFailureCase> {
  protected:
    std::string inRoot(std::string text) {
        for (std::size_t at; (at = text.find("{root}")) != std::string::npos;)
            text.replace(at, 6, root);
        return text;
    }
};

TEST_P(PrepareFailure, PreparesNothing) {
    const PrepareFailureCase& c = GetParam();
    const std::string file = inRoot(c.file);
    std::string line;
    EXPECT_EQ(prepareCodePage(c.codepage, file, line), 1);
    EXPECT_EQ(line, inRoot(c.line));
    EXPECT_FALSE(fs::exists(state)) << "the state folder appeared for " << file;
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, PrepareFailure, ::testing::ValuesIn(prepareFailureCases), caseName);

// ---- sel, through a console that records what would reach the kernel

struct Recorder {
    int openResult = 3;
    unsigned height = 16;
    int getError = 0, setFontError = 0, mapError = 0;
    int opened = 0, closed = 0;
    std::vector<KernelFont> fonts;
    std::vector<std::vector<UniPair>> maps;
} rec;

const ConsoleOps recordingConsole = {
    [] { return ++rec.opened, rec.openResult; },
    [](int, KernelFont& f) {
        f.width = 8;
        f.height = rec.height;
        f.charcount = 256;
        f.data.assign(256 * 32, 0x5A); // whatever was there before
        return rec.getError;
    },
    [](int, const KernelFont& f) {
        rec.fonts.push_back(f);
        return rec.setFontError;
    },
    [](int, const std::vector<UniPair>& m) {
        rec.maps.push_back(m);
        return rec.mapError;
    },
    [](int) { rec.closed++; },
};

std::map<uint16_t, std::vector<uint16_t>> positionsOf(const std::vector<UniPair>& map) {
    std::map<uint16_t, std::vector<uint16_t>> out;
    for (const UniPair& p : map)
        out[p.unicode].push_back(p.fontpos);
    return out;
}

class SelectTest : public ModeTest {
  protected:
    void SetUp() override {
        ModeTest::SetUp();
        rec = Recorder{};
        consoleOps = recordingConsole;
        std::string line;
        ASSERT_EQ(prepareCodePage(850, fixtures + "/EGA.CPI", line), 0) << line;
        glyphs = loaderGlyphs(fixtures + "/EGA.CPI", 850);
    }
    Glyphs glyphs;
};

struct HeightCase {
    unsigned consoleHeight;
    unsigned chosen;
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << "console height " << c.consoleHeight; }

const HeightCase heightCases[] = {{16, 16}, {14, 14}, {8, 8},   {15, 16},
                                  {12, 14}, {10, 8},  {32, 16}, {6, 8}};

class SelectByHeight : public SelectTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(SelectByHeight, LoadsThePreparedFontOfTheConsolesHeight) {
    const HeightCase& c = GetParam();
    rec.height = c.consoleHeight;
    std::string line, warning;
    ASSERT_EQ(selectCodePage(850, line, warning), 0) << line;
    EXPECT_EQ(line, "vorla-mode: code page 850 selected: font 8x" + std::to_string(c.chosen));
    EXPECT_EQ(warning, "");
    ASSERT_EQ(rec.fonts.size(), 1u) << c.consoleHeight;
    const KernelFont& f = rec.fonts[0];
    EXPECT_EQ(f.width, 8u);
    EXPECT_EQ(f.height, c.chosen);
    EXPECT_EQ(f.charcount, 256u);
    ASSERT_EQ(f.data.size(), 256u * 32);
    // Each glyph's rows, then zero rows up to the kernel's 32.
    const std::vector<uint8_t>& want = glyphs.at(int(c.chosen));
    for (unsigned ch = 0; ch < 256; ch++)
        for (unsigned r = 0; r < 32; r++)
            ASSERT_EQ(f.data[ch * 32 + r], r < c.chosen ? want[ch * c.chosen + r] : 0)
                << "char " << ch << " row " << r;
    EXPECT_EQ(rec.opened, rec.closed);
}

INSTANTIATE_TEST_SUITE_P(Consoles, SelectByHeight, ::testing::ValuesIn(heightCases),
                         [](const auto& info) {
                             return "console_" + std::to_string(info.param.consoleHeight) +
                                    "_gets_" + std::to_string(info.param.chosen);
                         });

std::vector<PreparedFont> fontsOf(std::initializer_list<int> heights) {
    std::vector<PreparedFont> v;
    for (int h : heights)
        v.push_back({h, {}});
    return v;
}

struct ChoiceCase {
    const char* name;
    std::vector<PreparedFont> fonts;
    int console, chosen;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const ChoiceCase choiceCases[] = {
    {"8_16_for_14", fontsOf({8, 16}), 14, 16},        {"8_16_for_12", fontsOf({8, 16}), 12, 16},
    {"8_16_for_11", fontsOf({8, 16}), 11, 8},         {"14_for_8", fontsOf({14}), 8, 14},
    {"16_8_14_for_14", fontsOf({16, 8, 14}), 14, 14},
};

class ChooseFont : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseFont, NearestHeightWhenTheSameIsMissing) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(chooseFont(c.fonts, c.console)->height, c.chosen) << c.console;
}

INSTANTIATE_TEST_SUITE_P(Heights, ChooseFont, ::testing::ValuesIn(choiceCases), caseName);

TEST(ChooseFont, NoneFromNoFonts) { EXPECT_EQ(chooseFont({}, 16), nullptr); }

TEST_F(SelectTest, UnicodeMapComesFromTheCodePagesTable) {
    std::string line, warning;
    ASSERT_EQ(selectCodePage(850, line, warning), 0) << line;
    ASSERT_EQ(rec.maps.size(), 1u);
    const auto pos = positionsOf(rec.maps[0]);
    const std::pair<uint16_t, uint16_t> expected[] = {
        {0x00E9, 0x82}, // é
        {0x00F8, 0x9B}, // ø: 850's own, where 437 has ¢
        {0x0041, 0x41}, {0x2591, 0xB0},
        {0x00A0, 0xFF}, {0x263A, 0x01}, // the control codes show their pictures
        {0x2302, 0x7F},
    };
    for (auto [u, at] : expected)
        EXPECT_EQ(pos.count(u) ? pos.at(u) : std::vector<uint16_t>{}, std::vector<uint16_t>{at})
            << std::hex << u;
    // § is a character of 850 at 0xF5; the picture at 0x15 does not take it over.
    EXPECT_EQ(pos.at(0x00A7), std::vector<uint16_t>{0xF5});
    EXPECT_EQ(pos.count(0x0015), 0u);
}

TEST(UnicodeMap, KnownAndUnknownTables) {
    std::vector<UniPair> map;
    ASSERT_TRUE(buildUnicodeMap(437, map));
    EXPECT_EQ(positionsOf(map).at(0x00A2), std::vector<uint16_t>{0x9B});
    ASSERT_TRUE(buildUnicodeMap(878, map));                              // KOI8-R
    EXPECT_EQ(positionsOf(map).at(0x0416), std::vector<uint16_t>{0xF6}); // Ж
    EXPECT_FALSE(buildUnicodeMap(30033, map));
}

TEST_F(SelectTest, CodePageWithoutATableGetsTheGlyphsAndAWarning) {
    std::string line, warning;
    ASSERT_EQ(prepareCodePage(30033, fixtures + "/EGA17.CPI", line), 0) << line;
    ASSERT_EQ(selectCodePage(30033, line, warning), 0) << line;
    EXPECT_EQ(line, "vorla-mode: code page 30033 selected: font 8x16");
    EXPECT_EQ(warning, "vorla-mode: warning: no character table for code page 30033, the console's "
                       "Unicode map is unchanged");
    EXPECT_EQ(rec.fonts.size(), 1u);
    EXPECT_TRUE(rec.maps.empty());
}

struct SelectFailureCase {
    const char* what;
    uint16_t codepage;
    int openResult, setFontError, mapError;
    std::string line;
    size_t fontsSet, mapsSet;
    bool restored; // the last font handed over is the one that was there before
};

void PrintTo(const SelectFailureCase& c, std::ostream* os) { *os << c.what; }

const SelectFailureCase selectFailureCases[] = {
    {"not prepared", 437, 3, 0, 0,
     "vorla-mode: code page 437 not selected: code page 437 has not been prepared", 0, 0, false},
    {"no virtual console", 850, -ENOTTY, 0, 0,
     "vorla-mode: code page 850 not selected: not on a virtual console", 0, 0, false},
    {"console not opened", 850, -EACCES, 0, 0,
     "vorla-mode: code page 850 not selected: cannot open the console: Permission denied", 0, 0,
     false},
    {"font refused", 850, 3, EPERM, 0,
     "vorla-mode: code page 850 not selected: not allowed to change the console (Operation not "
     "permitted)",
     1, 0, false},
    {"map refused", 850, 3, 0, EPERM,
     "vorla-mode: code page 850 not selected: the console refused the Unicode map (Operation "
     "not permitted)",
     2, 1, true},
};

class SelectFailure : public SelectTest, public ::testing::WithParamInterface<SelectFailureCase> {};

TEST_P(SelectFailure, ChangesNothingAndSaysWhy) {
    const SelectFailureCase& c = GetParam();
    rec.openResult = c.openResult;
    rec.setFontError = c.setFontError;
    rec.mapError = c.mapError;
    std::string line, warning;
    EXPECT_EQ(selectCodePage(c.codepage, line, warning), 1) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    EXPECT_EQ(rec.fonts.size(), c.fontsSet) << c.what;
    EXPECT_EQ(rec.maps.size(), c.mapsSet) << c.what;
    if (c.restored) {
        EXPECT_EQ(rec.fonts.back().data, std::vector<uint8_t>(256 * 32, 0x5A)) << c.what;
    }
    // Whatever was opened is closed again.
    EXPECT_EQ(rec.closed, rec.openResult >= 0 ? rec.opened : 0) << c.what;
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Consoles, SelectFailure, ::testing::ValuesIn(selectFailureCases),
                         [](const auto& info) { return testName(info.param.what); });

// ---- The program itself, run the way the editor runs it

struct Outcome {
    int status;
    std::string out; // standard output and standard error together
};

// Runs vorla-mode in a session of its own, so that it has no controlling terminal.
Outcome runMode(const std::vector<std::string>& args) {
    std::vector<std::string> all = {binDir + "/vorla-mode"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid;
    const int err = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[1]);
    Outcome run{-1, ""};
    EXPECT_EQ(err, 0) << argv[0];
    if (err == 0) {
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            run.out.append(buf, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(fds[0]);
    return run;
}

// The same with a new pseudo-terminal as its controlling terminal and its output.
Outcome runModeOnPty(const std::vector<std::string>& args) {
    std::vector<std::string> all = {binDir + "/vorla-mode"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    Outcome run{-1, ""};
    EXPECT_GE(pid, 0) << std::strerror(errno);
    if (pid < 0) return run;
    char buf[256];
    ssize_t n;
    // Reading ends with EIO once the child has gone and closed its side.
    while ((n = read(master, buf, sizeof buf)) > 0)
        run.out.append(buf, size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
    return run;
}

TEST_F(ModeTest, ProgramPrintsOneLineForEachCommand) {
    const std::string file = fixtures + "/EGA.CPX";
    Outcome prep = runMode({"con:cp", "prep=((850)", file + ")"});
    EXPECT_EQ(prep.status, 0);
    EXPECT_EQ(prep.out,
              "vorla-mode: code page 850 prepared from " + file + ": fonts 8x16, 8x14 and 8x8\n");

    // No controlling terminal, so certainly no virtual console.
    Outcome sel = runMode({"con:cp", "sel=850"});
    EXPECT_EQ(sel.status, 1);
    EXPECT_EQ(sel.out, "vorla-mode: code page 850 not selected: not on a virtual console\n");

    // A terminal that is not a console: a pseudo-terminal as the controlling terminal.
    Outcome onPty = runModeOnPty({"con:cp", "sel=850"});
    EXPECT_EQ(onPty.status, 1);
    EXPECT_EQ(onPty.out, "vorla-mode: code page 850 not selected: not on a virtual console\r\n");

    Outcome usage = runMode({"con:cp", "sel=850", "now"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, std::string(modeUsage) + "\n");
}

// A PSF font becomes the code page its table covers, as the loader places it. The program is
// where two structs of one name once met, the kernel's font and the console font as read: it
// released the one it read by the other's layout.
TEST_F(ModeTest, ProgramPreparesTheCodePageOfAPsfFont) {
    BitmapFont font;
    font.height = 16;
    font.glyphs = loaderGlyphs(fixtures + "/EGA.CPI", 437).at(16);
    const std::string psf = root + "/cp437.psf";
    const Bytes bytes = writePsf2(withCodePageTable(font, 437));
    std::ofstream(psf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Outcome prep = runMode({"con:cp", "prep=((437)", psf + ")"});
    EXPECT_EQ(prep.status, 0);
    EXPECT_EQ(prep.out, "vorla-mode: code page 437 prepared from " + psf + ": fonts 8x16\n");
    EXPECT_TRUE(readFontFile(preparedFile(437)).at(437).at(16) == font.glyphs);
}

} // namespace
