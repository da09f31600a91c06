// The platform layer: graphics surface, console, keyboard, mouse, processes and waiting.
// Everything above it is the same code on each backend: the window (SDL2), the Linux console
// (DRM or the framebuffer) and the headless screen of the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Graphics surface: 640 x 480 pixels, 16 colours, (0, 0) at the top left.
constexpr int screenWidth = 640;
constexpr int screenHeight = 480;

// The standard 16-colour palette.
enum Colour : uint8_t {
    colourBlack = 0,
    colourBlue = 1,
    colourGreen = 2,
    colourCyan = 3,
    colourRed = 4,
    colourMagenta = 5,
    colourBrown = 6,
    colourLightGrey = 7,
    colourDarkGrey = 8,
    colourLightBlue = 9,
    colourLightGreen = 10,
    colourLightCyan = 11,
    colourLightRed = 12,
    colourLightMagenta = 13,
    colourYellow = 14,
    colourWhite = 15,
};

// What setVideoMode is asked for, by the numbers the PC gave its modes, which callers may pass
// as they are. Drawing always replaces: a drawn pixel takes the current colour.
enum VideoMode : int {
    videoGraphics = 18, // the picture shown: the window opened, or the console's screen taken
    videoRestore = -1,  // the display back as it was at start: the window closed, the console's
                        // text back
};
// videoGraphics: non-zero on success, 0 on failure (no display, or no console screen to take).
int setVideoMode(int mode);
// Why the last setVideoMode(videoGraphics) failed, in words for the user; "" where the backend
// does not say.
std::string graphicsRefusal();
void clearScreen();
void setColor(int colour); // a Colour
// Eight rows of eight bits, repeating on the screen's own 8 x 8 grid: a filled rectangle
// paints the pixels whose bit is set.
void setFillMask(const uint8_t mask[8]);
inline constexpr uint8_t solidFill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
enum RectKind { rectBorder, rectFilled };
void drawRect(RectKind kind, int x1, int y1, int x2, int y2); // both corners inclusive
void setPixel(int x, int y);
// An 8-pixel-wide bitmap of count rows, one byte per row with bit 7 leftmost, its top-left
// pixel at (x, y): set bits take the current colour, clear bits the background colour, or
// stay as they are when background is negative.
void drawBitmap(int x, int y, const uint8_t* rows, int count, int background);
// n such bitmaps side by side from x, each starting stride bytes after the one before: a row
// of a font's glyphs.
void drawBitmaps(int x, int y, const uint8_t* rows, int count, int n, int stride, int background);
// The bitmap magnified: each bit a square of scale x scale pixels, in the current colour when
// set and in the background colour when clear.
void drawBitmapScaled(int x, int y, const uint8_t* rows, int count, int scale, int background);
void moveTo(int x, int y);
// 8 x 8 font, transparent, advances the position. Text is UTF-8 where it forms valid UTF-8
// (typed text and file names), each character shown through its code page 437 glyph; any
// other byte is a code page 437 character itself (the shades 0xB0, 0xB1 of the menus).
void drawText(const char* text);
// Characters that drawText shows for this text (UTF-8 sequences count once).
std::size_t textLength(const char* text);
void setTextPosition(int row, int col); // console cell of the 80 x 30 grid, both from 1
void getTextPosition(int* row, int* col);
// A rectangle of the picture (corners inclusive), kept so that a box drawn over it can be
// taken away again.
struct SavedArea {
    int x1, y1, x2, y2;
    std::vector<uint8_t> pixels;
};
SavedArea saveArea(int x1, int y1, int x2, int y2);
void restoreArea(const SavedArea& area);

// ---- Console. Before graphics it is the real standard output; in graphics mode the text
// appears on the screen at the text position in 8 x 16 cells.
void consoleWrite(const char* text);
// One word from standard input (typed keys with echo at the text position), at most
// size - 1 bytes and a terminating zero; white space is skipped across lines, and what
// follows the word on its line stays for the next read. False when the word was longer than
// that, or than a typed line may be: the buffer then holds its first bytes. Esc ends the
// read with nothing in the buffer: false as well.
bool consoleReadWord(char* buffer, std::size_t size);
// What Tab adds to a typed line where a question gives it a meaning: handed the line typed so
// far and how many Tabs in a row this one makes, the text to add at its end ("" for none).
// Without one Tab types a blank.
using TabKey = std::string (*)(const std::string& line, int tabsInARow);
enum WordRead : uint8_t {
    wordWhole,
    wordCut,     // the word did not fit: the buffer holds its first bytes
    wordEscaped, // Esc: nothing read, the buffer empty, the line typed so far dropped
};
// consoleReadWord, telling a word that did not fit from an Esc, with Tab as tab says.
WordRead consoleReadAnswer(char* buffer, std::size_t size, TabKey tab);
// The same for the rest of the typed line as one answer (a file name): blanks inside it belong
// to it, those at either end are dropped. A line of blanks alone is skipped, as for a word.
WordRead consoleReadLine(char* buffer, std::size_t size, TabKey tab);
// Forgets typed input that no word was read from yet.
void consoleReset();

// ---- Keyboard: 16-bit codes, PC scan code in the high byte, character in the low byte.
bool keyWaiting();
uint16_t readKey(); // waits for a key
// The KeyModifier bits that were held with the key readKey returned last.
uint8_t keyModifiers();
// The UTF-8 text that key typed, as the keyboard layout made it; "" for none.
const char* keyText();

// ---- Mouse, with the meaning of the PC mouse driver's functions 0 to 3.
uint16_t mouseReset(); // 0xFFFF when a pointing device is there, else 0; pointer hidden
void mouseShow();
void mouseHide();
void mouseRead(int16_t* x, int16_t* y, uint16_t* buttons); // bits 0 left, 1 right, 2 middle

// ---- Processes and time.
// The folder of the running program, where its helpers are installed; "" when it cannot be
// told.
std::string programFolder();
// The folders a search of PATH tries, in order; an empty entry of PATH is the current folder.
std::vector<std::string> searchPathFolders();
// Runs a program found beside the running program or on PATH with this argument list (argv[0]
// included), never through a shell, and waits for it: its exit status, or -1 when it cannot be
// started. The program is ended with the editor, should the editor end first.
int runProgram(const std::vector<std::string>& argv);
// The same, with what it prints on standard output and standard error handed to show piece by
// piece, and /dev/null as its standard input.
int runProgramWithOutput(const std::vector<std::string>& argv, void (*show)(const char* text));
// runProgramWithOutput onto the console.
int runProgramToConsole(const std::vector<std::string>& argv);
void waitMs(unsigned ms);

// Ends the program. Tests replace it, so that an ending can be observed.
[[noreturn]] void programExit(int status);

// ---- The signals that end a session: SIGTERM, SIGHUP, SIGINT. Their handler only notes the
// signal; the main loop and every wait (keys, mouse, time, a child process) hand a noted one
// to this handler, outside the signal handler. nullptr puts the default actions back.
void setEndSignalHandler(void (*handler)(int signal));
int endSignalNoted();  // the signal noted, or 0
void checkEndSignal(); // calls the handler when a signal is noted; the handler does not return
// Ends the program the way the signal does by its default action.
[[noreturn]] void endBySignal(int signal);

// The window's title, where the backend has a window.
void setWindowTitle(const char* title);

// The desktop's clipboard, as UTF-8 text. Read with its length: it may hold any byte, a zero
// byte too. Not readable when the desktop has text the program could not get (its owner does
// not answer or cannot give it as UTF-8, or it is larger than desktopTextLimit): text is there,
// but what it says is not known. Readable and empty when it holds none or there is no desktop.
struct DesktopText {
    bool readable = true;
    std::string text;
};
constexpr std::size_t desktopTextLimit = std::size_t(16) << 20;
void setClipboardText(const std::string& text);
DesktopText clipboardText();

// The window's close button: the editor sets what it means.
void setCloseHandler(void (*handler)());

// Which backend the editor would run on here and why, one line ("backend: console (standard
// input is the virtual terminal /dev/tty1)").
std::string backendChoiceText();

// Programs that change the console itself (its font, as "use" runs them) need it as a text
// console while they run. On the Linux console the editor lends it to them for that time, its
// picture staying in memory; elsewhere this does nothing. Whether the console is lent so.
bool lendConsole(bool lent);
