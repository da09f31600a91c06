#include "formats/pack_characters.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Control characters are no shape of their own: what a font draws there is its own choice.
bool isControl(char32_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0); }

bool sameRows(const uint8_t* a, const uint8_t* b, int height) {
    return std::memcmp(a, b, std::size_t(height)) == 0;
}

} // namespace

bool showsNothingByItself(char32_t u) {
    return isControl(u) || u == 0x20 || u == 0xA0 || u == 0xAD;
}

char32_t heldCharacter(uint16_t codepage, uint8_t byte) {
    char32_t u = controlPicture(codepage, byte);
    if (u == noCharacter) u = codePageCharacter(codepage, byte);
    if (u == noCharacter || isControl(u)) return noCharacter;
    // A second place of a character holds nothing: its first place is where the pages meet.
    return codePageByte(codepage, u) == byte ? u : noCharacter;
}

int holdingByte(uint16_t codepage, char32_t ch) {
    if (ch == noCharacter || isControl(ch)) return -1;
    const int byte = codePageByte(codepage, ch);
    return byte >= 0 && heldCharacter(codepage, uint8_t(byte)) == ch ? byte : -1;
}

std::vector<Holder> holdersOf(const FontSet& set, int height, char32_t ch) {
    std::vector<Holder> holders;
    if (!set.fih) return holders;
    for (int cp = 0; cp < set.fih->numCodepages; cp++) {
        if (!bitmapOf(set, cp, height)) continue;
        const int byte = holdingByte(set.cpeh[cp]->codepage, ch);
        if (byte >= 0) holders.push_back({cp, uint8_t(byte)});
    }
    return holders;
}

const uint8_t* heldGlyph(const FontSet& set, int height, const Holder& holder) {
    return bitmapOf(set, holder.cp, height) + std::size_t(holder.byte) * std::size_t(height);
}

std::vector<std::vector<Holder>> glyphVariants(const FontSet& set, int height, char32_t ch) {
    std::vector<std::vector<Holder>> groups;
    for (const Holder& h : holdersOf(set, height, ch)) {
        const uint8_t* rows = heldGlyph(set, height, h);
        auto same = std::find_if(groups.begin(), groups.end(), [&](const std::vector<Holder>& g) {
            return sameRows(heldGlyph(set, height, g.front()), rows, height);
        });
        if (same == groups.end())
            groups.push_back({h});
        else
            same->push_back(h);
    }
    return groups;
}

std::vector<char32_t> heldCharacters(const FontSet& set, int height) {
    std::set<char32_t> chars;
    if (!set.fih) return {};
    for (int cp = 0; cp < set.fih->numCodepages; cp++) {
        if (!bitmapOf(set, cp, height)) continue;
        for (int b = 0; b < 256; b++) {
            const char32_t u = heldCharacter(set.cpeh[cp]->codepage, uint8_t(b));
            if (u != noCharacter) chars.insert(u);
        }
    }
    return {chars.begin(), chars.end()};
}
