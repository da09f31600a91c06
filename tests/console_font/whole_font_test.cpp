// vorla-convert's PSF and BDF output of a console font: every glyph with its characters, as the
// editor's save writes it, over Debian's console fonts; a code page asked for still places it.
// kbd's psfxtable reads each font's table, so that the program's own reader is not the judge.
#include "../app/session.h"
#include "run_program.h"
#include "scratch_folder.h"

#include "convert/convert.h"
#include "convert/convert_files.h"
#include "edit/edit.h"
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "formats/gzip.h"
#include "model/document.h"
#include "model/shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path consoleFonts = "/usr/share/consolefonts";

Bytes bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PSF of either version as its header says: where its glyphs are, how many, how tall.
struct PsfLayout {
    std::size_t at = 0, count = 0, height = 0, width = 0;
};
PsfLayout layoutOf(const Bytes& b) {
    const auto u32 = [&](std::size_t i) {
        return std::size_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | std::size_t(b[i + 3]) << 24);
    };
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) return {4, b[2] & 1 ? 512u : 256u, b[3], 8};
    if (b.size() >= 32 && u32(0) == 0x864AB572) return {u32(8), u32(16), u32(24), u32(28)};
    return {};
}

// Each glyph's characters as psfxtable lists them (sequences left out); nothing where it
// refuses the file.
std::optional<std::vector<std::set<long>>> tableOf(const fs::path& plain, const fs::path& scratch) {
    const fs::path text = scratch / "table.txt";
    fs::remove(text);
    const ProgramOutcome r =
        runProgramCapturing("/usr/bin/psfxtable", "psfxtable", {"-i", plain, "-ot", text});
    if (r.status != 0) return {};
    std::vector<std::set<long>> table;
    std::ifstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string glyph, ch;
        words >> glyph;
        const std::size_t g = std::stoul(glyph, nullptr, 16);
        if (table.size() <= g) table.resize(g + 1);
        while (words >> ch)
            if (ch.rfind("U+", 0) == 0 && ch.find(',') == std::string::npos)
                table[g].insert(std::stol(ch.substr(2), nullptr, 16));
    }
    return table;
}

// A BDF glyph: its encoding and its rows.
struct BdfGlyph {
    long encoding = -1;
    Bytes rows;
};
std::vector<BdfGlyph> bdfGlyphs(const Bytes& b) {
    std::vector<BdfGlyph> glyphs;
    std::istringstream in(std::string(b.begin(), b.end()));
    bool bitmap = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("STARTCHAR", 0) == 0) {
            glyphs.emplace_back();
        } else if (line.rfind("ENCODING ", 0) == 0) {
            glyphs.back().encoding = std::stol(line.substr(9));
        } else if (line == "BITMAP") {
            bitmap = true;
        } else if (line == "ENDCHAR") {
            bitmap = false;
        } else if (bitmap) {
            glyphs.back().rows.push_back(uint8_t(std::stoul(line, nullptr, 16)));
        }
    }
    return glyphs;
}

ConvertReport convert(const std::vector<std::string>& args, const fs::path& output,
                      std::vector<uint16_t> codepages = {}) {
    ConvertRequest r;
    r.inputs = args;
    r.output = output.string();
    r.codepages = std::move(codepages);
    return convertFonts(r, convertFiles);
}

class WholeFont : public ::testing::Test {
  protected:
    ScratchFolder dir{"vorla-whole-font"};
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// Every font of 8 pixels and 8, 14 or 16 rows (those the editor opens as they are) to BDF:
// each glyph in its place with its pixels, encoded by one of its own characters, none given
// twice; no glyph without an encoding that had a character left to give; and the very bytes the
// editor saves of it.
TEST_F(WholeFont, EveryConsoleFontToBdfKeepsEveryGlyphWithACharacter) {
    ASSERT_TRUE(fs::exists("/usr/bin/psfxtable")) << "run scripts/deps.sh test (it installs kbd)";
    std::vector<fs::path> fonts;
    for (const auto& e : fs::directory_iterator(consoleFonts))
        if (e.path().string().ends_with(".psf.gz")) fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    ASSERT_NE(std::find(fonts.begin(), fonts.end(), consoleFonts / "Lat15-Terminus16.psf.gz"),
              fonts.end())
        << "run scripts/deps.sh test (console-setup-linux)";
    std::size_t tried = 0, withTable = 0, shared = 0;
    std::vector<std::string> refused;
    for (const fs::path& font : fonts) {
        Bytes plain;
        FontError error;
        ASSERT_TRUE(gunzip(bytesOf(font), maxFontBytes, plain, error)) << font;
        const PsfLayout psf = layoutOf(plain);
        if (psf.width != 8 || (psf.height != 8 && psf.height != 14 && psf.height != 16)) continue;
        SCOPED_TRACE(font.filename().string());
        tried++;
        const fs::path plainPath = dir / "plain.psf", out = dir / "out.bdf";
        std::ofstream(plainPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
        const auto listed = tableOf(plainPath, dir.path);
        // kbd refuses a file with bytes after its table (lat5u-16): its table goes unjudged.
        if (!listed) refused.push_back(font.filename().string());
        std::vector<std::set<long>> table = listed ? *listed : std::vector<std::set<long>>{};
        // psfxtable lists every glyph of a font without a table, each with nothing.
        if (std::all_of(table.begin(), table.end(), [](const auto& c) { return c.empty(); }))
            table.clear();

        const ConvertReport report = convert({font.string()}, out);
        ASSERT_EQ(report.status, 0) << report.error;
        const Bytes written = bytesOf(out);
        const std::vector<BdfGlyph> glyphs = bdfGlyphs(written);
        ASSERT_EQ(glyphs.size(), psf.count);
        std::set<long> given;
        std::size_t mapped = 0, encoded = 0;
        for (std::size_t g = 0; g < psf.count; g++) {
            const auto from = plain.begin() + long(psf.at + g * psf.height);
            ASSERT_TRUE(std::equal(from, from + long(psf.height), glyphs[g].rows.begin(),
                                   glyphs[g].rows.end()))
                << "glyph " << g;
            const std::set<long> chars = g < table.size() ? table[g] : std::set<long>{};
            mapped += !chars.empty();
            if (table.empty()) continue; // encoded by its number
            const long e = glyphs[g].encoding;
            if (e >= 0) {
                encoded++;
                EXPECT_TRUE(chars.count(e)) << "glyph " << g << " encoded " << e;
                EXPECT_TRUE(given.insert(e).second) << "glyph " << g << " encoded " << e;
            } else {
                EXPECT_TRUE(std::includes(given.begin(), given.end(), chars.begin(), chars.end()))
                    << "glyph " << g << " has a character of its own and no encoding";
            }
        }
        if (!table.empty()) {
            withTable++;
            // Only where the table gives one character to two glyphs does a BDF fall short.
            shared += encoded != mapped;
            EXPECT_LE(encoded, mapped);
        }

        // The editor opens it and saves it as BDF: the same bytes.
        std::snprintf(fileName, nameSize, "%s", font.c_str());
        ASSERT_EQ(openFontSet(loadFontFile), 0) << message;
        EXPECT_EQ(planSave((dir / "x.bdf").c_str()).bytes, written);
    }
    EXPECT_GT(tried, 300u) << "fewer of Debian's fonts than expected";
    EXPECT_LE(refused.size(), 2u) << "kbd refuses more of Debian's fonts than it did";
    std::printf("%zu fonts to BDF, %zu with a table, %zu of them giving a character to two "
                "glyphs; psfxtable refused %zu\n",
                tried, withTable, shared, refused.size());
}

// The program itself on the font of the issue: every glyph with its characters, the ones a BDF
// has no place for said, and with --codepage the code page's glyphs as before.
TEST_F(WholeFont, Lat15Terminus16ThroughTheProgram) {
    const std::string font = (consoleFonts / "Lat15-Terminus16.psf.gz").string();
    ASSERT_TRUE(fs::exists(font));
    const std::string convert = VORLA_BIN_DIR "/vorla-convert";
    const std::string out = (dir / "t.bdf").string();
    ProgramOutcome r = runProgramCapturing(convert, "vorla-convert", {font, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "vorla-convert: " + font + " -> " + out +
                         " (BDF, 256 glyphs of 8x16 with their characters)\n");
    EXPECT_EQ(r.err, "vorla-convert: warning: " + font +
                         ": the BDF has no place for 273 Unicode mappings\n");
    const std::vector<BdfGlyph> glyphs = bdfGlyphs(bytesOf(out));
    EXPECT_EQ(glyphs.size(), 256u);
    EXPECT_EQ(std::count_if(glyphs.begin(), glyphs.end(),
                            [](const BdfGlyph& g) { return g.encoding >= 0; }),
              256);

    // PSF 2 and PSF 1 (as it was): every glyph, every character of the table.
    const std::string psf2 = (dir / "t.psf").string(), psf1 = (dir / "t.psf1").string();
    ASSERT_EQ(runProgramCapturing(convert, "vorla-convert", {font, psf2}).status, 0);
    ASSERT_EQ(runProgramCapturing(convert, "vorla-convert", {font, psf1}).status, 0);
    Bytes plain;
    FontError error;
    ASSERT_TRUE(gunzip(bytesOf(font), maxFontBytes, plain, error));
    EXPECT_EQ(bytesOf(psf1), plain) << "PSF 1 read is written back as it was";
    std::ofstream(dir / "plain.psf", std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
    const auto table = tableOf(dir / "plain.psf", dir.path);
    ASSERT_TRUE(table);
    EXPECT_EQ(tableOf(psf2, dir.path), table);
    EXPECT_EQ(layoutOf(bytesOf(psf2)).count, 256u);

    // Asked for code page 437, the glyphs go where 437 has their characters.
    r = runProgramCapturing(convert, "vorla-convert", {"-c", "437", font, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(BDF, code page 437, 8x16)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("42 of code page 437"), std::string::npos) << r.err;
}

} // namespace
