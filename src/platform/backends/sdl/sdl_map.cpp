#include "platform/backends/sdl/sdl_map.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {

// Set-1 scan codes by SDL's physical key (USB usage) number.
uint8_t scanOf(SDL_Scancode sc) {
    static const uint8_t letters[26] = {
        scanA, scanB, scanC, scanD, scanE, scanF, scanG, scanH, scanI, scanJ, scanK, scanL, scanM,
        scanN, scanO, scanP, scanQ, scanR, scanS, scanT, scanU, scanV, scanW, scanX, scanY, scanZ};
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return letters[sc - SDL_SCANCODE_A];
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0)
        return static_cast<uint8_t>(scan1 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return static_cast<uint8_t>(scanF1 + (sc - SDL_SCANCODE_F1));
    switch (sc) {
    case SDL_SCANCODE_RETURN:
        return scanEnter;
    case SDL_SCANCODE_ESCAPE:
        return scanEsc;
    case SDL_SCANCODE_BACKSPACE:
        return scanBackspace;
    case SDL_SCANCODE_TAB:
        return scanTab;
    case SDL_SCANCODE_SPACE:
        return scanSpace;
    case SDL_SCANCODE_MINUS:
        return scanMinus;
    case SDL_SCANCODE_EQUALS:
        return scanEquals;
    case SDL_SCANCODE_LEFTBRACKET:
        return scanLeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
        return scanRightBracket;
    case SDL_SCANCODE_BACKSLASH:
        return scanBackslash;
    case SDL_SCANCODE_NONUSHASH:
        return scanBackslash;
    case SDL_SCANCODE_SEMICOLON:
        return scanSemicolon;
    case SDL_SCANCODE_APOSTROPHE:
        return scanApostrophe;
    case SDL_SCANCODE_GRAVE:
        return scanGrave;
    case SDL_SCANCODE_COMMA:
        return scanComma;
    case SDL_SCANCODE_PERIOD:
        return scanPeriod;
    case SDL_SCANCODE_SLASH:
        return scanSlash;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return scanExtraKey;
    case SDL_SCANCODE_F11:
        return scanF11;
    case SDL_SCANCODE_F12:
        return scanF12;
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_KP_0:
        return scanIns;
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_KP_7:
        return scanHome;
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_KP_9:
        return scanPgUp;
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_KP_PERIOD:
        return scanDel;
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_KP_1:
        return scanEnd;
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_KP_3:
        return scanPgDn;
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_KP_6:
        return scanRight;
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_KP_4:
        return scanLeft;
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_2:
        return scanDown;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_KP_8:
        return scanUp;
    case SDL_SCANCODE_KP_5:
        return scanKeypad5;
    case SDL_SCANCODE_KP_DIVIDE:
        return scanSlash;
    case SDL_SCANCODE_KP_MULTIPLY:
        return scanKeypadStar;
    case SDL_SCANCODE_KP_MINUS:
        return scanKeypadMinus;
    case SDL_SCANCODE_KP_PLUS:
        return scanKeypadPlus;
    case SDL_SCANCODE_KP_ENTER:
        return scanEnter;
    default:
        return 0;
    }
}

bool isKeypadDigit(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) || sc == SDL_SCANCODE_KP_PERIOD;
}

} // namespace

uint16_t pcKeyCode(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod) {
    const uint8_t scan = scanOf(sc);
    if (!scan) return 0;
    const bool shift = mod & KMOD_SHIFT;
    const bool ctrl = mod & KMOD_CTRL;
    const bool alt = mod & KMOD_LALT; // right Alt is AltGr on many layouts, and types text

    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return functionKeyCode(scan - scanF1, shift, ctrl, alt);
    if (sc == SDL_SCANCODE_F11 || sc == SDL_SCANCODE_F12)
        return functionKeyCode(10 + scan - scanF11, shift, ctrl, alt);
    if (isKeypadDigit(sc) || sc == SDL_SCANCODE_KP_5) {
        // Shift inverts Num Lock for the keypad, as on the PC.
        const bool digits = static_cast<bool>(mod & KMOD_NUM) != shift;
        if (digits && !ctrl && !alt) {
            static const char kp[] = "1234567890.";
            return keyCode(scan, static_cast<uint8_t>(kp[sc - SDL_SCANCODE_KP_1]));
        }
        return navigationKeyCode(scan, ctrl, alt);
    }
    switch (sc) {
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
        return navigationKeyCode(scan, ctrl, alt);
    case SDL_SCANCODE_ESCAPE:
        return keyCode(scan, 0x1B);
    case SDL_SCANCODE_SPACE:
        return keyCode(scan, ' ');
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return keyCode(scan, alt ? 0 : ctrl ? 0x0A : 0x0D);
    case SDL_SCANCODE_BACKSPACE:
        return keyCode(scan, alt ? 0 : ctrl ? 0x7F : 0x08);
    case SDL_SCANCODE_TAB:
        if (alt) return keyCode(scanAltTab);
        if (ctrl) return keyCode(scanCtrlTab);
        return keyCode(scan, shift ? 0 : 0x09);
    case SDL_SCANCODE_KP_DIVIDE:
        return keyCode(scan, alt || ctrl ? 0 : '/');
    case SDL_SCANCODE_KP_MULTIPLY:
        return keyCode(scan, alt || ctrl ? 0 : '*');
    case SDL_SCANCODE_KP_MINUS:
        return keyCode(scan, alt || ctrl ? 0 : '-');
    case SDL_SCANCODE_KP_PLUS:
        return keyCode(scan, alt || ctrl ? 0 : '+');
    default:
        break;
    }
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        if (alt) return keyCode(scan, 0);
        // The layout names the letter; the scan code stays the key's place.
        char letter = sym >= 'a' && sym <= 'z' ? static_cast<char>(sym)
                                               : static_cast<char>(usCharacter(scan, false));
        if (ctrl) return keyCode(scan, static_cast<uint8_t>(letter & 0x1F));
        if (shift != static_cast<bool>(mod & KMOD_CAPS))
            letter = static_cast<char>(letter - 'a' + 'A');
        return keyCode(scan, static_cast<uint8_t>(letter));
    }
    if (alt || ctrl) return keyCode(scan, 0);
    if (scan >= scan1 && scan <= scanSlash) {
        if (shift) return keyCode(scan, usCharacter(scan, true));
        const uint8_t plain =
            sym > 0x20 && sym < 0x7F ? static_cast<uint8_t>(sym) : usCharacter(scan, false);
        return keyCode(scan, plain);
    }
    return keyCode(scan, shift ? '|' : '\\'); // the extra key beside the left Shift
}

uint8_t pcModifiers(uint16_t mod) {
    uint8_t m = 0;
    if (mod & KMOD_SHIFT) m |= modShift;
    if (mod & KMOD_CTRL) m |= modCtrl;
    if (mod & KMOD_LALT) m |= modAlt;
    return m;
}

namespace sdlkeys {

namespace {

struct Pending {
    KeyEvent key;
    bool wantsText;
    uint32_t since;
};
std::deque<Pending> keys;

void settle() {
    for (Pending& p : keys)
        p.wantsText = false;
}

bool expired(const Pending& p, uint32_t now) { return now - p.since >= textWaitMs; }

// One character of typed text: the key that typed it takes it, or it stands alone.
void addText(const char* start, int len, uint32_t now) {
    const auto* b = reinterpret_cast<const unsigned char*>(start);
    uint32_t u = len == 1 ? b[0] : b[0] & (0x7F >> len);
    for (int i = 1; i < len; i++)
        u = u << 6 | (b[i] & 0x3F);
    const int c437 = unicodeToCp437(u);
    if (!keys.empty() && keys.back().wantsText) {
        Pending& p = keys.back();
        std::memcpy(p.key.text, start, static_cast<std::size_t>(len));
        p.key.text[len] = '\0';
        p.key.code = static_cast<uint16_t>((p.key.code & 0xFF00) | (c437 < 0 ? 0 : c437));
        p.wantsText = false;
        return;
    }
    Pending p{};
    p.key.code = keyCodeForChar(u);
    std::memcpy(p.key.text, start, static_cast<std::size_t>(len));
    p.since = now;
    keys.push_back(p);
}

int sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

} // namespace

void clear() { keys.clear(); }

void feed(const SDL_Event& e, uint32_t now) {
    if (e.type == SDL_KEYDOWN) {
        const SDL_Keysym& k = e.key.keysym;
        const uint16_t c = pcKeyCode(k.scancode, k.sym, k.mod);
        if (!c) return;
        settle(); // a new keystroke means the earlier ones typed all they will
        Pending p{};
        p.key.code = c;
        p.key.mods = pcModifiers(k.mod);
        const uint8_t ch = c & 0xFF;
        p.wantsText = ch >= 0x20 && ch < 0x7F && !(k.mod & (KMOD_CTRL | KMOD_LALT));
        p.since = now;
        keys.push_back(p);
    } else if (e.type == SDL_TEXTINPUT) {
        const char* s = e.text.text;
        while (*s) {
            int len = sequenceLength(static_cast<unsigned char>(*s));
            int have = 1;
            while (have < len && (static_cast<unsigned char>(s[have]) & 0xC0) == 0x80)
                have++;
            if (have < len) len = have; // cut short: take what is there as it stands
            if (static_cast<unsigned char>(*s) >= 0x20) addText(s, len, now);
            s += len;
        }
    }
}

bool ready(uint32_t now) {
    if (keys.empty()) return false;
    const Pending& p = keys.front();
    return !p.wantsText || expired(p, now);
}

int settleIn(uint32_t now) {
    if (keys.empty() || !keys.front().wantsText) return -1;
    const uint32_t waited = now - keys.front().since;
    return waited >= textWaitMs ? 0 : static_cast<int>(textWaitMs - waited);
}

KeyEvent take() {
    const KeyEvent k = keys.front().key;
    keys.pop_front();
    return k;
}

} // namespace sdlkeys

int initialScale(int w, int h) { return std::max(1, std::min(w / screenWidth, h / screenHeight)); }

void windowToPicture(const PictureFit& f, int wx, int wy, int16_t* px, int16_t* py) {
    auto axis = [&](int v, int origin, int limit) {
        const int d = v - origin;
        const int p = d < 0 ? -1 : d / f.scale;
        return static_cast<int16_t>(std::clamp(p, 0, limit - 1));
    };
    *px = axis(wx, f.x, screenWidth);
    *py = axis(wy, f.y, screenHeight);
}
