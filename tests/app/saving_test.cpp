// Saving as it is done every day, in scripted sessions: Ctrl+S, the Filename prompt's Tab and
// ~, a name that changes only with a file written, and the status row's mark of unsaved work.
#include "case_names.h"
#include "scratch_folder.h"
#include "session.h"

#include "app/app.h"
#include "edit/history.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

EditorState& st = editorState;

const Input ctrlS = ctrl('S');
const Input ctrlZ = ctrl('Z');
const Input ctrlY = ctrl('Y');
const Input ctrlI = ctrl('I');

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::map<std::string, std::vector<uint8_t>> filesIn(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = bytesOf(e.path());
    return files;
}

// The text at (x, y) in the 8 x 8 font and this colour, other pixels of its cells black.
::testing::AssertionResult textAt(int x, int y, const std::string& cp437, int colour) {
    for (std::size_t k = 0; k < cp437.size(); k++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++) {
                const int px = x + 8 * static_cast<int>(k) + b;
                const bool set = font8x8[static_cast<uint8_t>(cp437[k])][r] & (0x80 >> b);
                if (headless::pixel(px, y + r) != (set ? colour : colourBlack))
                    return ::testing::AssertionFailure() << "character " << k << " of \"" << cp437
                                                         << "\" at (" << px << ", " << y + r << ")";
            }
    return ::testing::AssertionSuccess();
}

// Typed characters, and Tab and Backspace, as keys.
std::vector<Input> typed(const std::string& text) {
    std::vector<Input> keys;
    for (const char c : text)
        keys.push_back(key(c == '	' ? kTab
                           : c == ''     ? kBackspace
                                          : keyCodeForChar(static_cast<unsigned char>(c))));
    return keys;
}

// One folder for every file of a session: the open font set's EGA.CPI, a home folder with
// fonts/ in it, and names for Tab to find.
class Saving : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEverything();
        if (const char* h = std::getenv("HOME")) home = h;
        setenv("HOME", (dir / "home").c_str(), 1);
        fs::create_directories(dir / "home" / "fonts");
        buildFontSet({{437, {16, 8}}, {850, {8}}}, randomGlyphs);
        for (const char* name : {"alpha.cpi", "beta.cpi", "betamax.cpi", "home/fonts/in.cpi"}) {
            std::snprintf(fileName, nameSize, "%s", (dir / name).c_str());
            ASSERT_EQ(saveFontFile(), 0);
        }
        path = (dir / "EGA.CPI").string();
        std::snprintf(fileName, nameSize, "%s", path.c_str());
        ASSERT_EQ(saveFontFile(), 0);
        fileNamed = true;
        openEditor(false);
    }
    void TearDown() override {
        if (home)
            setenv("HOME", home->c_str(), 1);
        else
            unsetenv("HOME");
        resetEverything();
    }
    ScratchFolder dir{"vorla-save"};
    std::string path; // of the file the font set came from
    std::optional<std::string> home;
};

struct SaveCase {
    const char* name;
    bool made;   // the font set comes from "new" instead, which gives it no file
    bool gone;   // the folder of the set's file has gone since it was read
    int command; // after an edit: 0 for Ctrl+S, else the F key
    // Then typed, Tab and Backspace as \t and \b; "{}" stands for the test's folder. The file
    // written with the font set ("" for none) and the file's name afterwards are in that
    // folder too.
    const char* typed;
    const char* written;
    const char* after;
    const char* shown; // the console text of the boxes
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

const char* const refused = "200:Cannot create file at this path\n";

const SaveCase saveCases[] = {
    {"Ctrl+S with a name", false, false, 0, "", "EGA.CPI", "EGA.CPI", ""},
    {"Ctrl+S without a name asks it", true, false, 0, "{}/n.cpi\n", "n.cpi", "n.cpi", ""},
    {"Ctrl+S refused then n", false, true, 0, "n", "", "gone/EGA.CPI", refused},
    {"Ctrl+S refused then another name", false, true, 0, "y{}/o.cpi\n", "o.cpi", "o.cpi", refused},
    {"F2 refused then n keeps the name", false, false, 2, "{}/gone/x.cpi\nn", "", "EGA.CPI",
     refused},
    {"Tab on an empty prompt brings the name", false, false, 2, "\t\n", "EGA.CPI", "EGA.CPI", ""},
    {"Tab then the name edited", false, false, 2, "\t\b\b\bBAK\n", "EGA.BAK", "EGA.BAK", ""},
    {"Tab on an empty prompt of a new set brings nothing", true, false, 2, "\t{}/n.cpi\n", "n.cpi",
     "n.cpi", ""},
    {"~/ is the home folder", false, false, 2, "~/fonts/x.cpi\n", "home/fonts/x.cpi",
     "home/fonts/x.cpi", ""},
    {"~ alone is the home folder, no file", false, false, 2, "~\nn", "", "EGA.CPI", refused},
    {"Tab with one match, a file", false, false, 2, "{}/al\t\n", "alpha.cpi", "alpha.cpi", ""},
    {"Tab with one match, a folder", false, false, 2, "~/fo\tx.cpi\n", "home/fonts/x.cpi",
     "home/fonts/x.cpi", ""},
    {"Tab with several, their common part", false, false, 2, "{}/b\t.cpi\n", "beta.cpi", "beta.cpi",
     ""},
    {"Tab with none adds nothing", false, false, 2, "{}/zz\t\n", "zz", "zz", ""},
};

struct SaveSession : Saving, ::testing::WithParamInterface<SaveCase> {
    std::string inFolder(const std::string& text) {
        std::string out = text;
        for (std::size_t at; (at = out.find("{}")) != std::string::npos;)
            out.replace(at, 2, dir.path.string());
        return out;
    }
};

TEST_P(SaveSession, WritesWhereItShouldAndNamesOnlyAWrittenFile) {
    const SaveCase& c = GetParam();
    if (c.made) {
        headless::queueKey(fKey(1));
        headless::queueText("437 8\n");
        ASSERT_EQ(runSession({}), -1);
        ASSERT_STREQ(fileName, "new CPI");
    }
    if (c.gone) std::snprintf(fileName, nameSize, "%s", (dir / "gone" / "EGA.CPI").c_str());
    runSession({key(kSpace)});
    ASSERT_TRUE(fontSetModified());
    auto files = filesIn(dir);

    std::vector<Input> keys = {c.command ? key(fKey(c.command)) : ctrlS};
    for (const Input& k : typed(inFolder(c.typed)))
        keys.push_back(k);
    EXPECT_EQ(runSession(keys), -1);
    EXPECT_EQ(headless::pendingKeys(), 0);
    EXPECT_EQ(headless::consoleText(), c.shown);

    EXPECT_EQ(fileName, (dir / c.after).string());
    EXPECT_EQ(fontSetModified(), !*c.written);
    if (*c.written) {
        const fs::path out = dir / c.written;
        EXPECT_EQ(bytesOf(out), fontFileBytes()) << out;
        files[out.string()] = fontFileBytes();
    }
    EXPECT_EQ(filesIn(dir), files) << "another file was written, or none";
    // The title and the status row name the same file as fileName, marked while unsaved.
    const std::string base = fs::path(fileName).filename().string();
    EXPECT_EQ(headless::windowTitle().rfind(base + (fontSetModified() ? "* - " : " - "), 0), 0u)
        << headless::windowTitle();
    EXPECT_EQ(diffFromFullRedraw(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveSession, ::testing::ValuesIn(saveCases), caseName);

// A name at the Filename prompt is the whole line: what Tab brings in is the name written, or
// Tab brings in nothing. Each case has a folder of its own with one name in it.
struct NameCase {
    const char* name;
    std::string inFolder; // the one name there ("" for none)
    std::string typed;    // after the folder's path and "/", Tab as \t
    std::string written;  // the name written in that folder
    std::string listed;   // what a second Tab lists in the box ("" for no list)
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

const NameCase nameCases[] = {
    {"a blank inside", "my font.cpi", "my\t", "my font.cpi", ""},
    {"blanks at its start", "  lead.cpi", "\t", "  lead.cpi", ""},
    {"blanks at its end", "trail.cpi  ", "tr\t", "tr", "trail.cpi\\x20\\x20"},
    {"a newline", "new\nline.cpi", "new\t", "new", "new\\nline.cpi"},
    {"a tab", "tab\there.cpi", "ta\t", "tab", "tab\\there.cpi"},
    {"an escape", "esc\x1b.cpi", "esc\t", "esc", "esc\\e.cpi"},
    {"bytes that are no UTF-8", "bad\xff\xfe.cpi", "ba\t", "bad", "bad\\xff\\xfe.cpi"},
    {"UTF-8",
     "gr\xc3\xbc\xc3\x9f"
     "e.cpi",
     "gr\t",
     "gr\xc3\xbc\xc3\x9f"
     "e.cpi",
     ""},
    {"a folder with a blank", "my dir/", "my\tx.cpi", "my dir/x.cpi", ""},
    {"typed with blanks inside", "", "a b  c.cpi", "a b  c.cpi", ""},
    {"typed with blanks after it", "", "x.cpi   ", "x.cpi", ""},
};

struct NameAtThePrompt : Saving, ::testing::WithParamInterface<NameCase> {};

TEST_P(NameAtThePrompt, IsWhatTabShowed) {
    const NameCase& c = GetParam();
    const fs::path names = dir / "names";
    fs::create_directories(names);
    if (!c.inFolder.empty()) {
        if (c.inFolder.back() == '/')
            fs::create_directories(names / c.inFolder);
        else
            std::ofstream(names / c.inFolder) << "old";
    }
    // A second Tab: a name the prompt cannot take is listed, escaped. The script ends while
    // the prompt waits.
    if (!c.listed.empty()) {
        std::vector<Input> keys = {key(fKey(2))};
        for (const Input& k : typed(names.string() + "/" + c.typed + "\t"))
            keys.push_back(k);
        runSession(keys);
        EXPECT_TRUE(textAt(160, 208, c.listed, colourLightGrey));
        EXPECT_TRUE(textAt(160 + 8 * static_cast<int>(c.listed.size()), 208, "  ", colourLightGrey))
            << "more than the one name listed";
    }

    runSession({key(kSpace)});
    auto files = filesIn(dir);
    // Blanks typed before the name are dropped too.
    std::vector<Input> keys = {key(fKey(2))};
    for (const Input& k : typed("  " + names.string() + "/" + c.typed + "\n"))
        keys.push_back(k);
    EXPECT_EQ(runSession(keys), -1);
    EXPECT_EQ(headless::consoleText(), "") << "the save was refused";
    const fs::path out = names / c.written;
    EXPECT_EQ(fileName, out.string());
    EXPECT_EQ(bytesOf(out), fontFileBytes());
    files[out.string()] = fontFileBytes();
    EXPECT_EQ(filesIn(dir), files) << "another file was written";
}

INSTANTIATE_TEST_SUITE_P(Names, NameAtThePrompt, ::testing::ValuesIn(nameCases), caseName);

// Tab on an empty prompt brings in the file's own name where the prompt can take it as it is.
TEST_F(Saving, TabBringsInTheNameOnlyWhereItCanBeTaken) {
    for (const std::string name : {"my font.cpi", "new\nline.cpi", "end .cpi ", "bad\xff.cpi"}) {
        SCOPED_TRACE(name);
        std::snprintf(fileName, nameSize, "%s", (dir / name).c_str());
        runSession({key(kSpace)});
        auto files = filesIn(dir);
        std::vector<Input> keys = {key(fKey(2)), key(kTab)};
        for (const Input& k : typed("\n"))
            keys.push_back(k);
        // Where Tab brings nothing, the empty line is no answer: the prompt still waits.
        const bool taken = name == "my font.cpi";
        if (!taken) keys.push_back(key(kEsc));
        EXPECT_EQ(runSession(keys), -1);
        if (taken) {
            EXPECT_EQ(bytesOf(dir / name), fontFileBytes());
            files[(dir / name).string()] = fontFileBytes();
        }
        EXPECT_EQ(filesIn(dir), files);
        EXPECT_EQ(fontSetModified(), !taken);
    }
}

// After a refused save the next Ctrl+S goes to the file the font set came from, not to the
// name that failed.
TEST_F(Saving, AfterARefusedSaveCtrlSWritesTheFileItCameFrom) {
    runSession({key(kSpace)});
    headless::queueKey(fKey(2));
    headless::queueText((dir / "gone" / "x.cpi").string() + "\nn");
    runSession({});
    ASSERT_FALSE(fs::exists(dir / "gone"));
    runSession({ctrlS});
    EXPECT_EQ(bytesOf(path), fontFileBytes());
    EXPECT_FALSE(fontSetModified());
}

// A second Tab on several matches lists them under the typed line, in the prompt's box, which
// goes again with the command. Each script ends while the prompt waits, the screen as it is
// then.
TEST_F(Saving, ASecondTabListsTheMatchesInTheBox) {
    const std::vector<uint8_t> before(headless::pixels(), headless::pixels() + 640 * 480);
    const auto asking = [&](const std::string& text) {
        std::vector<Input> keys = {key(fKey(2))};
        for (const Input& k : typed(dir.path.string() + text))
            keys.push_back(k);
        return keys;
    };
    // Down to the lower rule: the menu bar marks the running command.
    const auto belowTheBoxAsBefore = [&](int y) {
        return std::equal(before.begin() + 640 * y, before.begin() + 640 * 464,
                          headless::pixels() + 640 * y);
    };
    // One Tab: "beta" is all the matches have in common, and nothing is listed yet.
    runSession(asking("/beta\t"));
    EXPECT_TRUE(textAt(152, 208, std::string(42, '\xB1'), colourGreen));
    EXPECT_TRUE(belowTheBoxAsBefore(216));

    runSession(asking("/beta\t\t"));
    EXPECT_TRUE(textAt(160, 208, "beta.cpi  betamax.cpi", colourLightGrey));
    EXPECT_TRUE(textAt(152, 208, "\xB1", colourGreen));
    EXPECT_TRUE(textAt(480, 208, "\xB1", colourGreen));
    EXPECT_TRUE(textAt(152, 216, std::string(42, '\xB1'), colourGreen));
    EXPECT_TRUE(belowTheBoxAsBefore(224)) << "the box grew by more than the list's row";

    // Esc takes the grown box away with the command.
    std::vector<Input> keys = asking("/beta\t\t");
    keys.push_back(key(kEsc));
    runSession(keys);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), headless::pixels()));
}

// The list goes with the prompt it was shown at: the next box, after the screen has changed,
// covers only its own rows.
TEST_F(Saving, TheListGoesWithItsPrompt) {
    std::vector<Input> keys = {key(fKey(2))};
    for (const Input& k : typed(dir.path.string() + "/beta\t\t"))
        keys.push_back(k);
    keys.push_back(key(kEsc));
    keys.push_back(key(kPgDn)); // the next code page: other glyphs under the box
    runSession(keys);
    const std::vector<uint8_t> before(headless::pixels(), headless::pixels() + 640 * 480);
    runSession({key(fKey(2))});
    // Down to the lower rule: the menu bar marks the running command.
    EXPECT_TRUE(std::equal(before.begin() + 640 * 216, before.begin() + 640 * 464,
                           headless::pixels() + 640 * 216))
        << "the next prompt put back what lay under the list";
}

// A refused load or save says why under its message, in the box that asks whether to try
// again. Each script ends while that box waits.
struct RefusalCase {
    const char* name;
    int command; // the F key
    std::string typed;
    const char* message;
    const char* why;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const char* const notLoaded = "100:No valid file at this path\n";

const RefusalCase refusalCases[] = {
    {"save_in_a_folder_not_there", 2, "~/none/x.cpi", refused, "No such file or directory"},
    {"save_over_a_folder", 2, "~", refused, "not a regular file"},
    {"save_under_a_name_too_long", 2, "/" + std::string(255, 'n'), refused,
     "longer than 255 bytes"},
    {"load_of_a_file_not_there", 3, "~/fonts/none.cpi", notLoaded, "No such file or directory"},
    {"load_of_a_folder", 3, "~/fonts", notLoaded, "Is a directory"},
    {"load_under_a_name_too_long", 3, "/" + std::string(255, 'n'), notLoaded,
     "longer than 255 bytes"},
};

struct RefusalReason : Saving, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalReason, StandsUnderTheMessage) {
    const RefusalCase& c = GetParam();
    std::vector<Input> keys = {key(fKey(c.command))};
    for (const Input& k : typed(c.typed + "\n"))
        keys.push_back(k);
    runSession(keys);
    EXPECT_EQ(headless::consoleText(), c.message);
    EXPECT_TRUE(textAt(160, 208, c.why, colourLightGrey));
    EXPECT_TRUE(textAt(152, 216, std::string(30, '\xB1') + "again?(y/n)\xB1", colourBrown));
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalReason, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The mark after the name on the status row: it comes with the first change, goes with a save
// and with an undo back to the saved state, and comes again with a redo.
TEST_F(Saving, TheStatusRowMarksUnsavedChanges) {
    // "░░░cp437░8x08░" and the name: the mark stands in the cell after it.
    const int x = 120 + 8 * (14 + static_cast<int>(path.size()));
    const auto marked = [&] { return textAt(x, 0, "*", colourGreen); };
    const auto plain = [&] { return textAt(x, 0, "\xB0", colourGreen); };
    ASSERT_LT(path.size(), 51u);
    EXPECT_TRUE(plain());
    struct Step {
        const char* what;
        std::vector<Input> keys;
        bool mark;
    };
    const Step steps[] = {
        {"a pixel edit", {key(kSpace)}, true},
        {"Ctrl+S", {ctrlS}, false},
        {"an edit again", {key(kSpace)}, true},
        {"undo back to the saved state", {ctrlZ}, false},
        {"redo", {ctrlY}, true},
        {"F2 and Tab: saved under its own name", {key(fKey(2)), key(kTab), key(kEnter)}, false},
        {"a transform", {ctrlI}, true},
        {"undo", {ctrlZ}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        runSession(s.keys);
        EXPECT_EQ(fontSetModified(), s.mark);
        EXPECT_TRUE(s.mark ? marked() : plain());
        EXPECT_EQ(diffFromFullRedraw(), "");
    }
}

} // namespace
