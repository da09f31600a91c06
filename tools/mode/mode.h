// vorla-mode: the two console code-page commands the editor runs, for the Linux console.
//   vorla-mode con:cp prep=((N) FILE)   keeps the fonts of code page N of FILE
//   vorla-mode con:cp sel=N             puts prepared code page N on the virtual console
#pragma once

#include "formats/codepage_map.h" // the Unicode map of a code page

#include <cstdint>
#include <string>
#include <vector>

// The program's own names, apart from the rooms' it is built on (the screen's selectCodePage, the
// console font of formats).
namespace vorla_mode {

// ---- Command line.
enum class ModeVerb { invalid, prepare, select };
struct ModeCommand {
    ModeVerb verb = ModeVerb::invalid;
    uint16_t codepage = 0;
    std::string file; // prepare only
};
// Reads the words after the program name. The editor splits its line at blanks, so
// "prep=((850) FONTS.CPI)" arrives as two words; they are read as one text again.
ModeCommand parseModeCommand(const std::vector<std::string>& words);
extern const char* const modeUsage;

// ---- Prepared code pages: one file per code page in the per-user state folder.
// $XDG_STATE_HOME/vorla/prepared, else ~/.local/state/vorla/prepared; "" when neither is known.
std::string preparedDir();
std::string preparedPath(uint16_t codepage);

struct PreparedFont {
    int height;                  // 8, 14 or 16
    std::vector<uint8_t> glyphs; // 256 x height bytes, one byte per row
};

// Each returns a process status (0 done) and leaves one line for the user in `line`.
int prepareCodePage(uint16_t codepage, const std::string& file, std::string& line);
int selectCodePage(uint16_t codepage, std::string& line, std::string& warning);

// Reads a prepared code page; false with the reason in `why`.
bool readPrepared(uint16_t codepage, std::vector<PreparedFont>& fonts, std::string& why);
// The font for a console whose current font has `height` rows: the same height, else the
// nearest (the taller one on a tie); nullptr when there is none.
const PreparedFont* chooseFont(const std::vector<PreparedFont>& fonts, int height);

// ---- The console, behind a seam so that tests can record what would reach the kernel.
// Fonts cross it in the kernel's layout: every glyph in 32 rows of (width + 7) / 8 bytes.
struct KernelFont {
    unsigned width = 0, height = 0, charcount = 0;
    std::vector<uint8_t> data;
};
struct ConsoleOps {
    // A handle on the current virtual console, or -errno (ENOTTY: not a virtual console).
    int (*open)();
    int (*getFont)(int handle, KernelFont& font);       // 0 or errno
    int (*setFont)(int handle, const KernelFont& font); // 0 or errno
    int (*setUnicodeMap)(int handle, const std::vector<UniPair>& map);
    void (*close)(int handle);
};
extern const ConsoleOps kernelConsole;
extern ConsoleOps consoleOps; // kernelConsole unless a test swapped it

} // namespace vorla_mode
