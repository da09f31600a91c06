// Code pages and Unicode, by the C library's character tables (iconv), built once per code page.
// A code page without one is still ASCII from 0x20 to 0x7E, as every DOS code page is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr char32_t noCharacter = 0xFFFFFFFF;

// Whether the C library has a character table for the code page.
bool codePageKnown(uint16_t codepage);

// The code page's own character at a byte, control codes as control characters;
// noCharacter when the table leaves the byte undefined, or when there is no table and the byte
// is not printable ASCII.
char32_t codePageCharacter(uint16_t codepage, uint8_t byte);

// What a code page's fonts draw at a control code (a smiling face at 0x01, a house at 0x7F),
// unless the code page has that character at a place of its own; noCharacter elsewhere.
char32_t controlPicture(uint16_t codepage, uint8_t byte);

// The byte that shows a character: its own place, else the control code whose picture it is;
// -1 when the code page has neither.
int codePageByte(uint16_t codepage, char32_t ch);

// The Linux console's Unicode map of a code page: every character in the 16-bit range that
// has a place, the control codes by their pictures. False when there is no table.
struct UniPair {
    uint16_t unicode;
    uint16_t fontpos;
};
bool buildUnicodeMap(uint16_t codepage, std::vector<UniPair>& map);

// UTF-8 text and code points; false on a malformed sequence (an overlong form, a surrogate, a
// cut-off one). Encoding gives "" for anything that is no character.
bool decodeUtf8(std::string_view text, std::u32string& out);
std::string encodeUtf8(std::u32string_view text);
