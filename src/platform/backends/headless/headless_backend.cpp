// The headless backend: the shared in-memory picture, and input from a script.
#include <csignal>
#include <cstring>
#include <deque>
#include <png.h>

#include "platform/backend.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {

struct Step {
    int signal; // raised when the script gets here; the step holds nothing else
    bool close; // the close button, pressed when the script gets here
    bool isKey;
    bool typedAhead; // pressed while the key before it was being handled
    KeyEvent key;
    int16_t x, y;
    uint16_t buttons;
};

std::deque<Step> script;
bool displayAvailable = true;
bool mouseAvailable = false;
bool pointerShown = false;
int16_t lastX, lastY;
uint16_t lastButtons;
// A key that was just read hides the next one from the following key test, as a key pressed
// later would be; so the editor's discarding of type-ahead keeps scripted keys apart.
bool justRead = false;
std::string consoleLog, stdoutLog;
std::string title;
std::string clipboard;
bool clipboardReadable = true;

// Signals and the close button are taken wherever the script is read, as the window
// backend's waits see them whatever they wait for.
void takeInterruptions() {
    while (!script.empty() && (script.front().signal || script.front().close)) {
        const Step s = script.front();
        script.pop_front();
        if (s.close) {
            platformCloseRequested();
        } else {
            std::raise(s.signal);
            checkEndSignal();
        }
    }
}
std::vector<MouseWait> waits; // how long each mouse reading was allowed to wait

// What the drawing calls wrote, counted here so that the editor's own surface only draws.
// A generation number per pixel avoids clearing 1.2 MB for every new count.
long writes, distinct;
uint32_t touched[480][640];
uint32_t generation = 1;

void countWrite(int y, int x1, int x2, uint8_t pattern) {
    uint32_t* seen = touched[y];
    for (int x = x1; x <= x2; x++) {
        if (!(pattern & (0x80 >> (x & 7)))) continue;
        writes++;
        if (seen[x] != generation) {
            seen[x] = generation;
            distinct++;
        }
    }
}

void applyMouse(const Step& s) {
    lastX = s.x;
    lastY = s.y;
    lastButtons = s.buttons;
}

// Calls of the four mouse operations (reset, show, hide, read) since reset().
long mouseCalls;

bool backendOpen() { return displayAvailable; }
void backendClose() {}

bool backendKeyWaiting() {
    takeInterruptions();
    if (!script.empty() && script.front().isKey) {
        if (justRead && !script.front().typedAhead) {
            justRead = false;
            return false;
        }
        return true;
    }
    if (script.empty() && !justRead) throw headless::ScriptEnd();
    justRead = false;
    return false;
}

KeyEvent backendReadKey() {
    for (takeInterruptions(); !script.empty() && !script.front().isKey; takeInterruptions()) {
        applyMouse(script.front());
        script.pop_front();
    }
    if (script.empty()) throw headless::ScriptEnd();
    KeyEvent k = script.front().key;
    script.pop_front();
    justRead = true;
    return k;
}

bool backendMouseReset() {
    mouseCalls++;
    if (!mouseAvailable) return false;
    pointerShown = false;
    return true;
}

void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait) {
    mouseCalls++;
    waits.push_back(wait);
    takeInterruptions();
    if (!script.empty() && !script.front().isKey) {
        applyMouse(script.front());
        script.pop_front();
    } else if (script.empty()) {
        throw headless::ScriptEnd();
    }
    *x = lastX;
    *y = lastY;
    *buttons = lastButtons;
}

void backendPointerVisible(bool visible) {
    mouseCalls++;
    pointerShown = visible;
}

void backendWait(unsigned) {}

void backendTextOut(const char* text, bool onScreen) {
    (onScreen ? consoleLog : stdoutLog) += text;
}

void backendExit(int status) { throw headless::Exit(status); }
void backendEndBySignal(int signal) { throw headless::EndedBySignal(signal); }

void backendSetTitle(const char* text) { title = text; }

void backendSetClipboard(const char* text) {
    clipboard = text;
    clipboardReadable = true;
}
DesktopText backendClipboard() { return {clipboardReadable, clipboardReadable ? clipboard : ""}; }

const BackendTable headlessBackend = {
    backendOpen,
    backendClose,
    backendKeyWaiting,
    backendReadKey,
    backendMouseReset,
    backendMouseRead,
    backendPointerVisible,
    backendWait,
    backendTextOut,
    backendExit,
    backendEndBySignal,
    backendSetTitle,
    backendSetClipboard,
    backendClipboard,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

const BackendTable& programBackend() { return headlessBackend; }

namespace headless {

void reset() {
    surface::reset();
    surface::onWrite = countWrite;
    resetWriteCount();
    consoleReset();
    script.clear();
    displayAvailable = true;
    mouseAvailable = false;
    pointerShown = false;
    lastX = lastY = 0;
    lastButtons = 0;
    justRead = false;
    consoleLog.clear();
    stdoutLog.clear();
    title.clear();
    waits.clear();
    clipboard.clear();
    clipboardReadable = true;
    setCloseHandler(nullptr);
    setEndSignalHandler(nullptr);
    mouseCalls = 0;
}

void setDisplayAvailable(bool available) { displayAvailable = available; }
void setMousePresent(bool present) { mouseAvailable = present; }

void queueKey(uint16_t code, uint8_t mods) {
    Step s{};
    s.isKey = true;
    s.key.code = code;
    s.key.mods = mods;
    const uint8_t c = code & 0xFF;
    if (c >= 0x20 && c < 0x7F) s.key.text[0] = static_cast<char>(c);
    script.push_back(s);
}

void queueTypeAhead(uint16_t code) {
    queueKey(code);
    script.back().typedAhead = true;
}

void queueText(const std::string& text) {
    const char* p = text.c_str();
    while (*p) {
        const char* start = p;
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        uint32_t ch = u[0];
        int len = 1;
        if (ch >= 0xC0) {
            len = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : 2;
            ch &= 0xFF >> (len + 1);
            for (int i = 1; i < len && u[i]; i++)
                ch = ch << 6 | (u[i] & 0x3F);
        }
        p += len;
        Step s{};
        s.isKey = true;
        s.key.code = keyCodeForChar(ch);
        if (ch >= 0x20 && ch != 0x7F) std::memcpy(s.key.text, start, static_cast<size_t>(len));
        script.push_back(s);
    }
}

void queueSignal(int signal) {
    Step s{};
    s.signal = signal;
    script.push_back(s);
}

void queueClose() {
    Step s{};
    s.close = true;
    script.push_back(s);
}

void queueMouse(int x, int y, uint16_t buttons) {
    Step s{};
    s.isKey = false;
    s.x = static_cast<int16_t>(x);
    s.y = static_cast<int16_t>(y);
    s.buttons = buttons;
    script.push_back(s);
}

int pendingKeys() {
    int n = 0;
    for (const Step& s : script)
        n += s.isKey;
    return n;
}

int pendingMouse() {
    int n = 0;
    for (const Step& s : script)
        n += !s.isKey && !s.signal && !s.close;
    return n;
}

bool isOpen() { return surface::open; }
uint8_t pixel(int x, int y) { return surface::pixels[y][x]; }
const uint8_t* pixels() { return &surface::pixels[0][0]; }
bool mouseVisible() { return pointerShown; }
std::string windowTitle() { return title; }
std::string clipboardText() { return clipboard; }
void setClipboardText(const std::string& text) {
    clipboard = text;
    clipboardReadable = true;
}
void setClipboardUnreadable() {
    clipboard.clear();
    clipboardReadable = false;
}
long mouseCallCount() { return mouseCalls; }
std::vector<MouseWait> mouseWaits() { return waits; }

void savePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error("cannot write " + path);
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(screenWidth * 3);
    for (int y = 0; y < screenHeight; y++) {
        for (int x = 0; x < screenWidth; x++) {
            const uint32_t rgb = surface::palette[surface::pixels[y][x] & 15];
            row[x * 3] = static_cast<png_byte>(rgb >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(rgb);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

long writeCount() { return writes; }
void resetWriteCount() {
    writes = 0;
    distinct = 0;
    if (++generation == 0) {
        std::memset(touched, 0, sizeof touched);
        generation = 1;
    }
}
long distinctWrites() { return distinct; }
bool written(int x, int y) { return touched[y][x] == generation; }
void countWrites(bool on) { surface::onWrite = on ? countWrite : nullptr; }

std::string consoleText() { return consoleLog; }
std::string stdoutText() { return stdoutLog; }

} // namespace headless
