// The table of kinds: the names that ask for each kind, each kind's writer read back by its
// reader and known by its content, and the completion script's endings and --format words.
#include "case_names.h"
#include "format_test_util.h"

#include "formats/code_page_font.h"
#include "formats/kind_table.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace fonttest {
namespace {

struct NameCase {
    const char* name;
    OutputFormat asked;      // by vorla-convert's output
    const char* editorSaves; // the family of the editor's save the name asks for, or nullptr
    const char* ending;      // the kind its ending names, asked for or only read, or nullptr
};

const NameCase nameCases[] = {
    {"x.cpi", OutputFormat::cpi, "FONT file", "FONT file"},
    {"X.CPI", OutputFormat::cpi, "FONT file", "FONT file"},
    {"x.psf", OutputFormat::psf, "PSF", "PSF 2"},
    {"x.psfu", OutputFormat::psf, "PSF", "PSF 2"},
    {"x.PSF.GZ", OutputFormat::psf, "PSF", "PSF 2"},
    {"x.psf1", OutputFormat::psf1, "PSF", "PSF 1"},
    {"x.psf1.gz", OutputFormat::psf1, "PSF", "PSF 1"},
    {"x.bdf.gz", OutputFormat::bdf, "BDF", "BDF"},
    {"x.png", OutputFormat::png, "PNG", "PNG"},
    {"x.F14", OutputFormat::raw, "raw font", "raw font"},
    {"x.f16.gz", OutputFormat::raw, "raw font", "raw font"},
    {"x.hex", OutputFormat::hex, "Unifont hex", "Unifont hex"},
    {"x.yaff", OutputFormat::yaff, "yaff", "yaff"},
    {"X.YAFF", OutputFormat::yaff, "yaff", "yaff"},
    // Read as their kinds, never asked for.
    {"x.fnt", OutputFormat::byName, nullptr, "raw font"},
    {"x.CPX", OutputFormat::byName, nullptr, "compressed FONT file"},
    {"x.ttf", OutputFormat::byName, nullptr, "TrueType or OpenType font"},
    {"x.pcf.gz", OutputFormat::byName, nullptr, "PCF or OpenType bitmap font"},
    {"x.gz", OutputFormat::byName, nullptr, nullptr},
    {"psf", OutputFormat::byName, nullptr, nullptr},
};

TEST(KindTable, ANameAsksForTheKindOfItsEnding) {
    for (const NameCase& c : nameCases) {
        EXPECT_EQ(formatOfName(c.name), c.asked) << c.name;
        const FontKindRow* saved = rowOfName(c.name, true);
        EXPECT_STREQ(saved ? saved->family : nullptr, c.editorSaves) << c.name;
        const FontKindRow* named = rowOfEnding(c.name);
        EXPECT_STREQ(named ? named->name : nullptr, c.ending) << c.name;
        // What a name offered in place of this one keeps: all before the ending.
        if (named) {
            const std::size_t cut = endingLength(*named, c.name);
            EXPECT_EQ(std::string(c.name).substr(1, std::strlen(c.name) - cut - 1), "") << c.name;
        }
    }
}

// Glyph g of a code page's font: rows that differ from every other glyph's; glyph 0 blank, as
// NUL has no character to carry it.
BitmapFont numberedGlyphs(int height) {
    BitmapFont font;
    font.height = height;
    font.glyphs.assign(std::size_t(256 * height), 0);
    for (int g = 1; g < 256; g++) {
        font.glyphs[std::size_t(g * height + 1)] = uint8_t(g);
        font.glyphs[std::size_t(g * height + height - 2)] = uint8_t(~g);
    }
    return font;
}

class KindRows : public ::testing::TestWithParam<const FontKindRow*> {};

TEST_P(KindRows, WhatItsWriterWritesIsKnownAsItAndReadBack) {
    const FontKindRow& row = *GetParam();
    const int height = row.output == OutputFormat::hex ? 16 : 14;
    const BitmapFont font = numberedGlyphs(height);
    std::vector<std::string> notes;
    const Bytes bytes = codePageFontBytes(row.output, {font, 437}, notes);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(notes, std::vector<std::string>{});
    EXPECT_EQ(fontKindOf(bytes), row.content);
    BitmapFont read;
    FontError error;
    ASSERT_TRUE(row.readFont(bytes, read, error)) << error.where << ": " << error.what;
    int missing = 0;
    EXPECT_EQ(placeOnCodePage(read, 437, missing).glyphs, font.glyphs);
}

std::vector<const FontKindRow*> oneFontRows() {
    std::vector<const FontKindRow*> rows;
    for (const FontKindRow& row : fontKindRows())
        if (row.writeFont && row.readFont) rows.push_back(&row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Written, KindRows, ::testing::ValuesIn(oneFontRows()),
                         [](const auto& info) { return testName(info.param->name); });

// The value of `name='...'` in the script, or of the words of compgen -W after `marker`.
std::string scriptValue(const std::string& script, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(script, m, std::regex(pattern)) ? m[1].str() : "";
}

TEST(KindTable, TheCompletionOffersItsEndingsAndWords) {
    std::ifstream in(VORLA_COMPLETION);
    std::stringstream text;
    text << in.rdbuf();
    const std::string script = text.str();
    ASSERT_FALSE(script.empty()) << VORLA_COMPLETION;
    EXPECT_EQ(scriptValue(script, "_vorla_editor_fonts='([^']*)'"), completionEndings(true));
    EXPECT_EQ(scriptValue(script, "_vorla_convert_fonts='([^']*)'"), completionEndings(false));
    std::string words;
    for (const FontKindRow& row : fontKindRows())
        if (row.word && row.convertWrites)
            words += (words.empty() ? "" : " ") + std::string(row.word);
    EXPECT_EQ(scriptValue(script, "--format\\)\\s*COMPREPLY=\\(\\$\\(compgen -W '([^']*)'"), words);
}

} // namespace
} // namespace fonttest
