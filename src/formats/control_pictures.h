// What the fonts of the DOS code pages draw at the control codes, where a code page's own table
// knows only control characters: a smiling face at 0x01, a house at 0x7F.
#pragma once

#include <cstdint>

constexpr uint8_t deleteCode = 0x7F;

// The picture of a control code, 0x01 to 0x1F and 0x7F; 0 for any other byte, NUL included.
constexpr char32_t controlCodePicture(uint8_t byte) {
    constexpr char32_t pictures[32] = {
        0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    if (byte < 0x20) return pictures[byte];
    return byte == deleteCode ? 0x2302 : 0;
}
