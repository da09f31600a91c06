// A file name that holds a terminal's control sequences, through every line that prints a
// name: the programs' messages on standard error and output, the start-up notice and the
// recovery copy's lines. Each prints the name escaped, and no raw control byte at all.
#include "support.h"

#include "case_names.h"

#include "app/app.h"
#include "files/printed_name.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {
namespace {

// It would set the terminal's title, ring it and clear it.
const std::string hostile = "esc\x1b]0;pwned\x07\x1b[2J";
const std::string escaped = "esc\\e]0;pwned\\x07\\e[2J";

// "$H" stands for the hostile name in the case's folder, "$E" for it escaped, "$F" for the
// fixtures.
std::string expandNames(std::string s, const fs::path& dir) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"$H", hostile}, {"$E", escaped}}) {
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;)
            s.replace(at, mark.size(), (dir / value).string());
    }
    return expand(s, dir.string());
}

// The first control byte of text other than the line feeds that end its lines; "" for none.
std::string rawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool c1 =
            c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if ((c < 0x20 && c != '\n') || c == 0x7F || c1)
            return "byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    return "";
}

enum Stream { toOut, toErr };

struct NameCase {
    const char* name;
    void (*setup)(const fs::path& dir);
    const char* program;
    std::vector<std::string> args;
    Stream stream;
    std::string line; // a line the stream holds whole
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

void copyOf(const fs::path& dir, const char* fixture, const std::string& to, long size = -1) {
    fs::copy_file(fs::path(VORLA_FIXTURES) / fixture, dir / (hostile + to));
    if (size >= 0) fs::resize_file(dir / (hostile + to), std::uintmax_t(size));
}

const NameCase nameCases[] = {
    {"editor_start_up_notice",
     [](const fs::path& d) { copyOf(d, "EGA.CPI", ".cpi", 58605); },
     "vorla",
     {"$H.cpi"},
     toErr,
     "vorla: $E.cpi ends early: 100 bytes missing, shown blank"},
    {"convert_done",
     [](const fs::path& d) { copyOf(d, "EGA.CPI", ".cpi"); },
     "vorla-convert",
     {"--codepage", "437", "--height", "16", "$H.cpi", "$H.psf"},
     toOut,
     "vorla-convert: $E.cpi -> $E.psf (PSF 2, code page 437, 8x16)"},
    {"convert_warning",
     [](const fs::path& d) { copyOf(d, "EGA.CPI", ".cpi", 58605); },
     "vorla-convert",
     {"$H.cpi", "$D/out.cpi"},
     toErr,
     "vorla-convert: warning: $E.cpi ends early: 100 bytes missing, shown blank"},
    {"convert_cannot_read",
     [](const fs::path&) {},
     "vorla-convert",
     {"$H.psf", "$D/out.cpi"},
     toErr,
     "vorla-convert: $E.psf: cannot read: No such file or directory"},
    {"converter_cannot_read",
     [](const fs::path&) {},
     "cpx2cpi",
     {"$H.cpx", "$D/out.cpi"},
     toErr,
     "cpx2cpi: $E.cpx: cannot read: No such file or directory"},
    {"converter_done",
     [](const fs::path&) {},
     "cpx2cpi",
     {"$F/EGA.CPX", "$H.cpi"},
     toOut,
     "cpx2cpi: $F/EGA.CPX -> $E.cpi (58880 bytes)"},
    {"mode_prepared",
     [](const fs::path& d) { copyOf(d, "EGA.CPI", ".cpi"); },
     "vorla-mode",
     {"con:cp", "prep=((437)", "$H.cpi)"},
     toOut,
     "vorla-mode: code page 437 prepared from $E.cpi: fonts 8x16, 8x14 and 8x8"},
    {"mode_not_prepared",
     [](const fs::path& d) { copyOf(d, "EGA.CPI", ".cpi"); },
     "vorla-mode",
     {"con:cp", "prep=((999)", "$H.cpi)"},
     toErr,
     "vorla-mode: code page 999 not prepared: $E.cpi holds only 437, 850, 852, 853, 857, 858"},
};

class PrintedNames : public testing::TestWithParam<NameCase> {};

TEST_P(PrintedNames, AreEscapedWithNoRawControlByte) {
    const NameCase& c = GetParam();
    Scratch dir;
    c.setup(dir.path);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expandNames(a, dir.path));
    RunOptions options;
    options.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                   "XDG_STATE_HOME=" + (dir / "state").string(), "HOME=" + dir.path.string()};
    const Outcome r = runProgram(builtProgram(c.program), args, options);
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(rawControl(r.out), "") << r.out;
    EXPECT_EQ(rawControl(r.err), "") << r.err;
    const std::string& text = c.stream == toOut ? r.out : r.err;
    const std::string line = expandNames(c.line, dir.path) + "\n";
    EXPECT_NE(text.find(line), std::string::npos) << "wanted " << line << "got " << text;
}

INSTANTIATE_TEST_SUITE_P(Lines, PrintedNames, testing::ValuesIn(nameCases), caseName);

// What is escaped, byte for byte.
struct EscapeCase {
    const char* name;
    std::string in, out;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

const EscapeCase escapeCases[] = {
    {"plain", "EGA.CPI", "EGA.CPI"},
    {"utf8_kept", "Schrift-\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 1.psf",
     "Schrift-\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 1.psf"},
    {"escape", "\x1b[2J", "\\e[2J"},
    {"bell_tab_newline", "a\x07\t\nb", "a\\x07\\x09\\x0ab"},
    {"delete", "\x7f", "\\x7f"},
    {"c1_control",
     "\xc2\x9b"
     "2J",
     "\\xc2\\x9b2J"},
    {"no_break_space_kept",
     "a\xc2\xa0"
     "b",
     "a\xc2\xa0"
     "b"},
    {"backslash", "C:\\FONTS\\x07", "C:\\\\FONTS\\\\x07"},
    {"latin1", "caf\xe9.cpi", "caf\\xe9.cpi"},
    {"lone_continuation", "\x80", "\\x80"},
    {"cut_off",
     "a\xe2\x82"
     "A",
     "a\\xe2\\x82"
     "A"},
    {"overlong", "\xc0\xaf", "\\xc0\\xaf"},
    {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"beyond_unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"zero_byte", std::string("a\0b", 3), "a\\x00b"},
};

class PrintedName : public testing::TestWithParam<EscapeCase> {};

TEST_P(PrintedName, EscapesControlBytesAndWhatIsNotUtf8) {
    EXPECT_EQ(printedName(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Bytes, PrintedName, testing::ValuesIn(escapeCases), caseName);

// The editor ended by SIGTERM with an edit: the lines of its recovery copy, into a state folder
// under a hostile name, and beside the file after passing over such folders that others may
// write.
TEST(PrintedNames, TheRecoveryCopysLinesAreEscaped) {
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside the file" : "in the state folder");
        Scratch dir;
        copyOf(dir.path, "EGA.CPI", ".cpi");
        const fs::path state = dir / (hostile + "state"), home = dir / (hostile + "home");
        if (beside)
            for (const fs::path& base : {state, home / ".local/state"}) {
                fs::create_directories(base / "vorla/recovery");
                ASSERT_EQ(chmod((base / "vorla/recovery").c_str(), 0777), 0);
            }
        const std::string said = (dir / "said").string();
        const Outcome r = inChild([&] {
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_RUNTIME_DIR");
            const int err = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            headless::reset();
            resetShared();
            clearFontSet();
            headless::queueKey(keyCode(scanSpace, ' '));
            headless::queueSignal(SIGTERM);
            std::string file = (dir / (hostile + ".cpi")).string();
            char program[] = "vorla";
            char* argv[] = {program, file.data(), nullptr};
            try {
                vorlaMain(2, argv);
            } catch (const headless::EndedBySignal& e) {
                return e.signal == SIGTERM ? 0 : 1;
            } catch (...) {
            }
            return 2;
        });
        ASSERT_EQ(r.status, 0) << "not ended by SIGTERM";
        const std::vector<uint8_t> bytes = readBytes(said);
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(rawControl(text), "") << text;
        const std::string in = dir.path.string() + "/";
        const std::string copy =
            beside ? "vorla: unsaved changes written beside the file, to " + in + escaped +
                         ".cpi.recovered, since no state folder is the user's alone\n"
                   : "vorla: unsaved changes written to " + in + escaped + "state/vorla/recovery/" +
                         escaped + ".cpi-";
        EXPECT_NE(text.find(copy), std::string::npos) << text;
        if (beside) {
            const std::string passed = "vorla: not used for the copy: " + in + escaped +
                                       "state/vorla/recovery: others may write to it\n";
            EXPECT_EQ(text.rfind(passed, 0), 0u) << text;
        }
    }
}

} // namespace
} // namespace safety
