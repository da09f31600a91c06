// PC keyboard codes: a key code is the set-1 scan code in the high byte and the character
// it types in the low byte. The editor acts by the scan code, so a key keeps its meaning
// whatever the layout or the lock keys make it type.
#pragma once

#include <cstdint>

enum Scan : uint8_t {
    scanNone = 0x00,
    scanEsc = 0x01,
    scan1 = 0x02, // the digits 1 to 9 follow in order, then 0
    scan0 = 0x0B,
    scanMinus = 0x0C,
    scanEquals = 0x0D,
    scanBackspace = 0x0E,
    scanTab = 0x0F,
    scanQ = 0x10,
    scanW = 0x11,
    scanE = 0x12,
    scanR = 0x13,
    scanT = 0x14,
    scanY = 0x15,
    scanU = 0x16,
    scanI = 0x17,
    scanO = 0x18,
    scanP = 0x19,
    scanLeftBracket = 0x1A,
    scanRightBracket = 0x1B,
    scanEnter = 0x1C,
    scanA = 0x1E,
    scanS = 0x1F,
    scanD = 0x20,
    scanF = 0x21,
    scanG = 0x22,
    scanH = 0x23,
    scanJ = 0x24,
    scanK = 0x25,
    scanL = 0x26,
    scanSemicolon = 0x27,
    scanApostrophe = 0x28,
    scanGrave = 0x29,
    scanBackslash = 0x2B,
    scanZ = 0x2C,
    scanX = 0x2D,
    scanC = 0x2E,
    scanV = 0x2F,
    scanB = 0x30,
    scanN = 0x31,
    scanM = 0x32,
    scanComma = 0x33,
    scanPeriod = 0x34,
    scanSlash = 0x35,
    scanKeypadStar = 0x37,
    scanSpace = 0x39,
    scanF1 = 0x3B, // F1 to F10 follow in order
    scanF2 = 0x3C,
    scanF3 = 0x3D,
    scanF4 = 0x3E,
    scanF5 = 0x3F,
    scanF6 = 0x40,
    scanF7 = 0x41,
    scanF8 = 0x42,
    scanF9 = 0x43,
    scanF10 = 0x44,
    scanHome = 0x47,
    scanUp = 0x48,
    scanPgUp = 0x49,
    scanKeypadMinus = 0x4A,
    scanLeft = 0x4B,
    scanKeypad5 = 0x4C,
    scanRight = 0x4D,
    scanKeypadPlus = 0x4E,
    scanEnd = 0x4F,
    scanDown = 0x50,
    scanPgDn = 0x51,
    scanIns = 0x52,
    scanDel = 0x53,
    scanShiftF1 = 0x54,  // the PC's own codes for F1 to F10 with Shift, Ctrl and Alt
    scanExtraKey = 0x56, // beside the left Shift on non-US keyboards
    scanCtrlF1 = 0x5E,
    scanAltF1 = 0x68,
    scanCtrlLeft = 0x73,
    scanCtrlRight = 0x74,
    scanCtrlEnd = 0x75,
    scanCtrlPgDn = 0x76,
    scanCtrlHome = 0x77,
    scanCtrlPgUp = 0x84,
    scanF11 = 0x85,
    scanF12 = 0x86,
    scanShiftF11 = 0x87,
    scanCtrlF11 = 0x89,
    scanAltF11 = 0x8B,
    scanCtrlUp = 0x8D,
    scanCtrlKeypad5 = 0x8F,
    scanCtrlDown = 0x91,
    scanCtrlIns = 0x92,
    scanCtrlDel = 0x93,
    scanCtrlTab = 0x94,
    scanAltHome = 0x97,
    scanAltUp = 0x98,
    scanAltPgUp = 0x99,
    scanAltLeft = 0x9B,
    scanAltRight = 0x9D,
    scanAltEnd = 0x9F,
    scanAltDown = 0xA0,
    scanAltPgDn = 0xA1,
    scanAltIns = 0xA2,
    scanAltDel = 0xA3,
    scanAltTab = 0xA5,
};

// What the keys scan1 to scanSlash type on the US layout, unshifted and shifted; 0 where a key
// types nothing (Ctrl, the left Shift).
inline constexpr char usPlainKeys[] = "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./";
inline constexpr char usShiftedKeys[] =
    "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?";
static_assert(sizeof usPlainKeys == scanSlash - scan1 + 2 &&
              sizeof usShiftedKeys == sizeof usPlainKeys);
// The character of that key on the US layout; 0 for none and for any other scan code.
constexpr uint8_t usCharacter(uint8_t scan, bool shifted) {
    if (scan < scan1 || scan > scanSlash) return 0;
    return static_cast<uint8_t>((shifted ? usShiftedKeys : usPlainKeys)[scan - scan1]);
}

// The modifier keys held with a key. The PC's key code drops Shift once Ctrl is down, so
// the keys that tell Ctrl+Shift+letter from Ctrl+letter read these beside it.
enum KeyModifier : uint8_t { modShift = 1, modCtrl = 2, modAlt = 4 };

// The character that Ctrl with this letter types: Ctrl+Z is 0x1A.
inline constexpr uint8_t ctrlChar(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

inline constexpr uint8_t scanOf(uint16_t keyCode) { return static_cast<uint8_t>(keyCode >> 8); }
inline constexpr uint8_t charOf(uint16_t keyCode) { return static_cast<uint8_t>(keyCode & 0xFF); }
inline constexpr uint16_t keyCode(uint8_t scan, uint8_t ch = 0) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

// The grey navigation keys and the keypad's without Num Lock: the scan code alone, or with
// Ctrl or Alt held the PC keyboard's own code for that combination.
inline constexpr uint16_t navigationKeyCode(uint8_t scan, bool ctrl, bool alt) {
    struct Combo {
        uint8_t scan, ctrl, alt;
    };
    constexpr Combo combos[] = {
        {scanHome, scanCtrlHome, scanAltHome},    {scanUp, scanCtrlUp, scanAltUp},
        {scanPgUp, scanCtrlPgUp, scanAltPgUp},    {scanLeft, scanCtrlLeft, scanAltLeft},
        {scanKeypad5, scanCtrlKeypad5, scanNone}, {scanRight, scanCtrlRight, scanAltRight},
        {scanEnd, scanCtrlEnd, scanAltEnd},       {scanDown, scanCtrlDown, scanAltDown},
        {scanPgDn, scanCtrlPgDn, scanAltPgDn},    {scanIns, scanCtrlIns, scanAltIns},
        {scanDel, scanCtrlDel, scanAltDel}};
    for (const Combo& c : combos) {
        if (c.scan != scan) continue;
        if (alt) return keyCode(c.alt);
        if (ctrl) return keyCode(c.ctrl);
        break;
    }
    return keyCode(scan);
}

// F1 to F12 (index 0 to 11) with the modifiers held: each combination has a code of its own.
inline constexpr uint16_t functionKeyCode(int index, bool shift, bool ctrl, bool alt) {
    if (index >= 10) {
        const int i = index - 10;
        return keyCode(static_cast<uint8_t>(alt     ? scanAltF11 + i
                                            : ctrl  ? scanCtrlF11 + i
                                            : shift ? scanShiftF11 + i
                                                    : scanF11 + i));
    }
    return keyCode(static_cast<uint8_t>(alt     ? scanAltF1 + index
                                        : ctrl  ? scanCtrlF1 + index
                                        : shift ? scanShiftF1 + index
                                                : scanF1 + index));
}
