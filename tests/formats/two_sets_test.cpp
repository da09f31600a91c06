// Two font files held at once as two sets, beside the editor's own, and told apart.
#include "format_test_util.h"

#include "formats/font_file.h"
#include "formats/held_fonts.h"

namespace fonttest {
namespace {

// Each place where two sets differ: a code page's number, or a glyph, by code page index,
// height and character.
std::vector<std::string> differences(const FontSet& a, const FontSet& b) {
    std::vector<std::string> found;
    const std::vector<CodePageFonts> left = codePagesOf(a), right = codePagesOf(b);
    if (left.size() != right.size())
        return {"code pages " + std::to_string(left.size()) + " and " +
                std::to_string(right.size())};
    for (std::size_t i = 0; i < left.size(); i++) {
        const std::string page = "code page " + std::to_string(i);
        if (left[i].codepage != right[i].codepage)
            found.push_back(page + " numbered " + std::to_string(left[i].codepage) + " and " +
                            std::to_string(right[i].codepage));
        for (const BitmapFont& font : left[i].fonts) {
            const std::size_t h = std::size_t(font.height);
            const uint8_t* other = bitmapOf(b, int(i), font.height);
            if (!other) {
                found.push_back(page + " 8x" + std::to_string(h) + " in one only");
                continue;
            }
            for (std::size_t c = 0; c < 256; c++)
                if (!std::equal(font.glyphs.begin() + long(c * h),
                                font.glyphs.begin() + long((c + 1) * h), other + c * h))
                    found.push_back(page + " 8x" + std::to_string(h) + " glyph " +
                                    std::to_string(c));
        }
    }
    return found;
}

FontFileRead readBytes(const Bytes& bytes) {
    return readFontFileBytes(bytes, [](Bytes&) { return false; });
}

TEST(TwoSets, HeldAtOnceAndToldApartWhereTheyDiffer) {
    resetEverything();
    const Bytes ega = readFile(fixture("EGA.CPI"));
    // The same file with code page 2 renumbered and one row of glyph 0x41 of its 14-row font
    // changed, at the places the file's compact layout gives them.
    Bytes changed = ega;
    const FontFileRead first = readBytes(ega);
    ASSERT_EQ(first.result.code, 0) << first.result.text;
    const FontSet& a = *first.set;
    const uint32_t entry = a.cpeh[1]->nextCpehOffset;
    ASSERT_EQ(+a.cpeh[2]->codepage, 852);
    changed[entry + offsetof(CPEH, codepage)] = 0x56; // 852 = 0x354 becomes 0x356, 854
    std::size_t at = a.cpeh[2]->cpihOffset + sizeof(CPIH);
    for (int s = 0; a.sfh[2][s]->height != 14; s++)
        at += sizeof(SFH) + 256u * a.sfh[2][s]->height;
    changed[at + sizeof(SFH) + 0x41 * 14 + 3] ^= 0x18;

    const FontFileRead second = readBytes(changed);
    const FontFileRead again = readBytes(ega);
    ASSERT_EQ(second.result.code, 0) << second.result.text;
    ASSERT_EQ(again.result.code, 0) << again.result.text;
    EXPECT_TRUE(fontSetEmpty()); // the editor's set is none of them

    EXPECT_EQ(differences(a, *again.set), std::vector<std::string>{});
    EXPECT_EQ(differences(a, *second.set),
              (std::vector<std::string>{"code page 2 numbered 852 and 854",
                                        "code page 2 8x14 glyph 65"}));
}

TEST(TwoSets, ReleaseTheirBlocksWhenTheyGo) {
    resetEverything();
    const long before = liveAllocations();
    {
        const FontFileRead one = readBytes(readFile(fixture("EGA.CPI")));
        const FontFileRead two = readBytes(readFile(fixture("EGA2KOI.CPI")));
        ASSERT_TRUE(one.set.held() && two.set.held());
        // FFH, FIH, and per code page its CPEH, CPIH and three fonts of header and bitmap.
        EXPECT_EQ(liveAllocations() - before, (2 + 6 * 8) + (2 + 2 * 8));
    }
    EXPECT_EQ(liveAllocations(), before);
}

} // namespace
} // namespace fonttest
