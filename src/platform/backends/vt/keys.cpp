#include "platform/backends/vt/keys.h"

#include <cstring>
#include <linux/input-event-codes.h>
#include <linux/keyboard.h>

#include "platform/keys.h"
#include "platform/surface.h"

namespace {

// The main block's key numbers are the set-1 scan codes themselves.
static_assert(KEY_ESC == scanEsc && KEY_ENTER == scanEnter && KEY_SPACE == scanSpace &&
              KEY_F1 == scanF1 && KEY_F10 == scanF10 && KEY_KP7 == scanHome &&
              KEY_KPDOT == scanDel && KEY_102ND == scanExtraKey);

constexpr int typeOf(uint16_t entry) { return KTYP(entry); }
constexpr int valueOf(uint16_t entry) { return KVAL(entry); }
constexpr bool isUnicode(uint16_t entry) { return entry >= 0xF000; }

uint8_t scanFor(int keycode) {
    switch (keycode) {
    case KEY_LEFTCTRL:
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT:
    case KEY_LEFTALT:
    case KEY_CAPSLOCK:
    case KEY_NUMLOCK:
    case KEY_SCROLLLOCK:
        return scanNone;
    case KEY_F11:
        return scanF11;
    case KEY_F12:
        return scanF12;
    case KEY_KPENTER:
        return scanEnter;
    case KEY_KPSLASH:
        return scanSlash;
    case KEY_HOME:
        return scanHome;
    case KEY_UP:
        return scanUp;
    case KEY_PAGEUP:
        return scanPgUp;
    case KEY_LEFT:
        return scanLeft;
    case KEY_RIGHT:
        return scanRight;
    case KEY_END:
        return scanEnd;
    case KEY_DOWN:
        return scanDown;
    case KEY_PAGEDOWN:
        return scanPgDn;
    case KEY_INSERT:
        return scanIns;
    case KEY_DELETE:
        return scanDel;
    default:
        if (keycode == KEY_102ND || (keycode >= KEY_ESC && keycode <= KEY_KPDOT))
            return static_cast<uint8_t>(keycode);
        return scanNone;
    }
}

bool isLetter(uint8_t scan) {
    return (scan >= scanQ && scan <= scanP) || (scan >= scanA && scan <= scanL) ||
           (scan >= scanZ && scan <= scanM);
}

// The letter a US keyboard has on this key.
char usLetter(uint8_t scan) {
    if (scan >= scanQ && scan <= scanP) return "qwertyuiop"[scan - scanQ];
    if (scan >= scanA && scan <= scanL) return "asdfghjkl"[scan - scanA];
    return "zxcvbnm"[scan - scanZ];
}

bool isKeypadDigit(int keycode) {
    switch (keycode) {
    case KEY_KP0:
    case KEY_KP1:
    case KEY_KP2:
    case KEY_KP3:
    case KEY_KP4:
    case KEY_KP5:
    case KEY_KP6:
    case KEY_KP7:
    case KEY_KP8:
    case KEY_KP9:
    case KEY_KPDOT:
        return true;
    default:
        return false;
    }
}

char keypadChar(int keycode) {
    switch (keycode) {
    case KEY_KP0:
        return '0';
    case KEY_KP1:
        return '1';
    case KEY_KP2:
        return '2';
    case KEY_KP3:
        return '3';
    case KEY_KP4:
        return '4';
    case KEY_KP5:
        return '5';
    case KEY_KP6:
        return '6';
    case KEY_KP7:
        return '7';
    case KEY_KP8:
        return '8';
    case KEY_KP9:
        return '9';
    default:
        return '.';
    }
}

// The modifiers held, as the bits that number the keymap's tables (1 << KG_SHIFT and so on);
// the left and right variants count as the modifier itself.
int heldTable(const ConsoleKeymap& map, const ConsoleKeyState& state) {
    int bits = 0;
    for (int k = 0; k < keymapKeys; k++) {
        const uint16_t e = map.entry[0][k];
        if (!state.down[k] || isUnicode(e) || typeOf(e) != KT_SHIFT) continue;
        switch (valueOf(e)) {
        case KG_SHIFT:
        case KG_SHIFTL:
        case KG_SHIFTR:
            bits |= 1 << KG_SHIFT;
            break;
        case KG_CTRL:
        case KG_CTRLL:
        case KG_CTRLR:
            bits |= 1 << KG_CTRL;
            break;
        case KG_ALT:
            bits |= 1 << KG_ALT;
            break;
        case KG_ALTGR:
            bits |= 1 << KG_ALTGR;
            break;
        default:
            break;
        }
    }
    return bits & (keymapTables - 1);
}

// The character an entry types: Unicode, or Latin-1 for the 8-bit kinds; 0 for none.
uint32_t typedChar(const ConsoleKeymap& map, int table, int keycode, bool capsLock) {
    uint16_t e = map.entry[table][keycode];
    if (isUnicode(e)) return e ^ 0xF000u;
    if (typeOf(e) == KT_LETTER && capsLock) {
        e = map.entry[table ^ (1 << KG_SHIFT)][keycode];
        if (isUnicode(e)) return e ^ 0xF000u;
    }
    if (typeOf(e) == KT_LATIN || typeOf(e) == KT_LETTER) return static_cast<uint32_t>(valueOf(e));
    return 0;
}

// The accents of KT_DEAD's values, as the kernel types them.
constexpr char deadAccents[] = "`'^~\",_U.*=cki#o!?+-)(:n;$@";

// The console's handling of a character after a dead key: the table's pair, the accent itself
// before a space or the accent again, else the accent typed first (in *before) and then ch.
uint32_t withAccent(const ConsoleKeymap& map, uint32_t accent, uint32_t ch, uint32_t* before) {
    for (int i = 0; i < map.accentCount && i < 256; i++)
        if (map.accents[i].accent == accent && map.accents[i].base == ch)
            return map.accents[i].result;
    if (ch == ' ' || ch == accent) return accent;
    *before = accent;
    return ch;
}

void putUtf8(char* out, uint32_t u) {
    if (u < 0x80) {
        out[0] = static_cast<char>(u);
    } else if (u < 0x800) {
        out[0] = static_cast<char>(0xC0 | u >> 6);
        out[1] = static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out[0] = static_cast<char>(0xE0 | u >> 12);
        out[1] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out[0] = static_cast<char>(0xF0 | u >> 18);
        out[1] = static_cast<char>(0x80 | (u >> 12 & 0x3F));
        out[2] = static_cast<char>(0x80 | (u >> 6 & 0x3F));
        out[3] = static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool printable(uint32_t u) {
    return u >= 0x20 && u != 0x7F && (u < 0x80 || u >= 0xA0) && u <= 0x10FFFF;
}

// A character as a key event of its own, with no key's place: an accent typed by itself.
KeyEvent charEvent(uint32_t u) {
    KeyEvent k{};
    putUtf8(k.text, u);
    const int c = unicodeToCp437(u);
    k.code = static_cast<uint16_t>(c < 0 ? 0 : c);
    return k;
}

// The character typed through a pending dead key or Compose: what to type now (0 for nothing
// yet), with an accent that goes first where the two do not combine.
uint32_t compose(const ConsoleKeymap& map, ConsoleKeyState& state, ConsoleKeyResult& r,
                 uint32_t u) {
    uint32_t before = 0;
    if (state.dead) {
        u = withAccent(map, state.dead, u, &before);
        state.dead = 0;
    }
    if (before && printable(before)) {
        r.hasAccent = true;
        r.accent = charEvent(before);
    }
    if (state.composeNext) {
        state.composeNext = false;
        state.dead = u;
        return 0;
    }
    return u;
}

// A key's typed text into the event: the character of the code page 437 byte beside the scan
// code, and the text itself. A function key's text counts when it is plain text that fits.
bool typeInto(KeyEvent& k, const ConsoleKeymap& map, int table, int keycode, bool capsLock,
              ConsoleKeyState& state, ConsoleKeyResult& r) {
    const uint16_t e = map.entry[table][keycode];
    if (!isUnicode(e) && typeOf(e) == KT_FN) {
        const std::string& s = map.strings[valueOf(e)];
        if (s.empty() || s.size() >= sizeof k.text) return false;
        for (const char c : s)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
        std::memcpy(k.text, s.data(), s.size());
        const char* p = k.text;
        k.code = static_cast<uint16_t>((k.code & 0xFF00) | nextCp437(p));
        return true;
    }
    uint32_t u = typedChar(map, table, keycode, capsLock);
    if (!printable(u)) return false;
    if (state.dead || state.composeNext) {
        u = compose(map, state, r, u);
        // Composed, the key no longer types what its place says.
        if (!printable(u)) {
            r.action = consoleKeyNone;
            return true;
        }
        k.code &= 0xFF00;
        if (u != typedChar(map, table, keycode, capsLock)) k.code = 0;
    }
    putUtf8(k.text, u);
    const int c = unicodeToCp437(u);
    k.code = static_cast<uint16_t>((k.code & 0xFF00) | (c < 0 ? 0 : c));
    return true;
}

} // namespace

ConsoleKeyResult consoleKey(const ConsoleKeymap& map, ConsoleKeyState& state, int keycode,
                            bool down) {
    ConsoleKeyResult r{};
    if (keycode <= 0 || keycode >= keymapKeys) return r;
    const bool repeat = down && state.down[keycode];
    state.down[keycode] = down;
    if (!down) return r;

    const uint16_t plain = map.entry[0][keycode];
    if (!isUnicode(plain) && typeOf(plain) == KT_SHIFT) return r;
    if (!isUnicode(plain) && !repeat) {
        if (plain == K_CAPS || plain == K_CAPSON) {
            state.capsLock = plain == K_CAPS ? !state.capsLock : true;
            r.locksChanged = true;
            return r;
        }
        if (plain == K_NUM || plain == K_BARENUMLOCK) {
            state.numLock = !state.numLock;
            r.locksChanged = true;
            return r;
        }
    }

    const int table = heldTable(map, state);
    const uint16_t e = map.entry[table][keycode];
    if (!isUnicode(e) && (typeOf(e) == KT_DEAD || typeOf(e) == KT_DEAD2)) {
        // Types nothing yet: the accent waits for the next character.
        const uint32_t accent = typeOf(e) == KT_DEAD2 ? static_cast<uint32_t>(valueOf(e))
                                : valueOf(e) < static_cast<int>(sizeof deadAccents - 1)
                                    ? static_cast<unsigned char>(deadAccents[valueOf(e)])
                                    : 0;
        if (!accent) return r;
        if (!state.dead) {
            state.dead = accent;
            return r;
        }
        uint32_t before = 0;
        state.dead = withAccent(map, state.dead, accent, &before);
        if (before && printable(before)) {
            r.hasAccent = true;
            r.accent = charEvent(before);
        }
        return r;
    }
    if (e == K_COMPOSE) {
        state.composeNext = true;
        return r;
    }
    if (!isUnicode(e) && (typeOf(e) == KT_CONS || e == K_DECRCONSOLE || e == K_INCRCONSOLE)) {
        // A held switch key does not go on switching.
        if (repeat) return r;
        r.action = typeOf(e) == KT_CONS ? consoleSwitchTo : consoleSwitchBy;
        r.console = typeOf(e) == KT_CONS ? valueOf(e) + 1 : e == K_INCRCONSOLE ? 1 : -1;
        return r;
    }

    const uint8_t scan = scanFor(keycode);
    if (scan == scanNone) return r;
    const bool shift = table & (1 << KG_SHIFT);
    const bool ctrl = table & (1 << KG_CTRL);
    const bool alt = table & (1 << KG_ALT);
    r.action = consoleKeyPressed;
    KeyEvent& k = r.key;
    k.mods =
        static_cast<uint8_t>((shift ? modShift : 0) | (ctrl ? modCtrl : 0) | (alt ? modAlt : 0));
    const auto set = [&](uint8_t ch) { k.code = keyCode(scan, ch); };
    // The control keys that the console types as characters (Enter, Esc, Backspace, Tab)
    // type a waiting accent first.
    if (keycode == KEY_ESC || keycode == KEY_ENTER || keycode == KEY_KPENTER ||
        keycode == KEY_BACKSPACE || keycode == KEY_TAB) {
        if (state.dead && printable(state.dead)) {
            r.hasAccent = true;
            r.accent = charEvent(state.dead);
        }
        state.dead = 0;
        state.composeNext = false;
    }

    if (keycode >= KEY_F1 && keycode <= KEY_F10) {
        k.code = functionKeyCode(keycode - KEY_F1, shift, ctrl, alt);
    } else if (keycode == KEY_F11 || keycode == KEY_F12) {
        k.code = functionKeyCode(10 + (keycode - KEY_F11), shift, ctrl, alt);
    } else if (isKeypadDigit(keycode)) {
        // Shift turns Num Lock over for the keypad, as on the PC.
        if (state.numLock != shift && !ctrl && !alt) {
            set(static_cast<uint8_t>(keypadChar(keycode)));
            k.text[0] = keypadChar(keycode);
        } else {
            k.code = navigationKeyCode(scan, ctrl, alt);
        }
    } else if (keycode >= KEY_HOME && keycode <= KEY_DELETE) {
        k.code = navigationKeyCode(scan, ctrl, alt);
    } else if (keycode == KEY_ESC) {
        set(0x1B);
    } else if (keycode == KEY_SPACE) {
        set(' ');
        if (!ctrl && !alt) {
            // A space after a dead key types its accent, not a space.
            const uint32_t u = state.dead || state.composeNext ? compose(map, state, r, ' ') : ' ';
            if (u == ' ')
                k.text[0] = ' ';
            else if (printable(u))
                k = charEvent(u);
            else
                r.action = consoleKeyNone;
        }
    } else if (keycode == KEY_ENTER || keycode == KEY_KPENTER) {
        set(alt ? 0 : ctrl ? 0x0A : 0x0D);
    } else if (keycode == KEY_BACKSPACE) {
        set(alt ? 0 : ctrl ? 0x7F : 0x08);
    } else if (keycode == KEY_TAB) {
        k.code = alt    ? keyCode(scanAltTab)
                 : ctrl ? keyCode(scanCtrlTab)
                        : keyCode(scan, shift ? 0 : 9);
    } else if (keycode == KEY_KPSLASH || keycode == KEY_KPASTERISK || keycode == KEY_KPMINUS ||
               keycode == KEY_KPPLUS) {
        const char c = keycode == KEY_KPSLASH      ? '/'
                       : keycode == KEY_KPASTERISK ? '*'
                       : keycode == KEY_KPMINUS    ? '-'
                                                   : '+';
        set(alt || ctrl ? 0 : static_cast<uint8_t>(c));
        if (!alt && !ctrl) k.text[0] = c;
    } else if (isLetter(scan)) {
        // The layout names the letter; the scan code stays the key's place.
        const uint32_t own = typedChar(map, 0, keycode, false);
        const char letter = own >= 'a' && own <= 'z' ? static_cast<char>(own) : usLetter(scan);
        if (alt) {
            set(0);
        } else if (ctrl) {
            set(static_cast<uint8_t>(letter & 0x1F));
        } else {
            set(0);
            if (!typeInto(k, map, table, keycode, state.capsLock, state, r))
                set(static_cast<uint8_t>(shift != state.capsLock ? letter - 'a' + 'A' : letter));
        }
    } else {
        set(0);
        if (!alt && !ctrl) typeInto(k, map, table, keycode, state.capsLock, state, r);
    }
    return r;
}

bool rawKeyByte(RawKeyReader& r, uint8_t byte, int* keycode, bool* down) {
    if (r.have == 0 && byte != 0 && byte != 0x80) {
        *keycode = byte & 0x7F;
        *down = !(byte & 0x80);
        return true;
    }
    r.bytes[r.have++] = byte;
    if (r.have < 3) return false;
    r.have = 0;
    *keycode = (r.bytes[1] & 0x7F) << 7 | (r.bytes[2] & 0x7F);
    *down = r.bytes[0] == 0;
    return true;
}
