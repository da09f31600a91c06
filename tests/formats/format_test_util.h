// Scratch folders, the fixture fonts and running the converter, for the format tests.
#pragma once

#include "font_bytes.h"

#include "../fileio/cpi_file.h"
#include "run_program.h"
#include "scratch_folder.h"
#include "test_support.h"

#include "convert/convert_files.h"
#include "fileio/loader.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace fonttest {

namespace fs = std::filesystem;

// One font of a fixture file: its code page and height, and its glyphs as the file holds them.
struct FixtureFont {
    std::string file; // the name in the fixture folder
    uint16_t codepage;
    int height;
    Bytes glyphs;
};
inline void PrintTo(const FixtureFont& f, std::ostream* os) {
    *os << f.file << "/" << f.codepage << "/" << f.height;
}
inline std::string nameOf(const FixtureFont& f) {
    std::string n = f.file.substr(0, f.file.find('.')) + "_" + std::to_string(f.codepage) + "_" +
                    std::to_string(f.height);
    return n;
}

// Every font of every plain fixture file, read by the tests' own reader. None when the folder
// is absent: the tests that take them then fail.
inline std::vector<FixtureFont> fixtureFonts() {
    std::vector<FixtureFont> fonts;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VORLA_FIXTURES, ec))
        if (e.path().extension() == ".CPI") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files)
        for (const ReadCodepage& cp : readChain(readFile(p.string())))
            for (const ReadFont& f : cp.fonts)
                fonts.push_back({p.filename().string(), uint16_t(cp.codepage), f.height, f.bitmap});
    return fonts;
}

using Outcome = ProgramOutcome;

// The built vorla-convert with these arguments.
inline Outcome run(const std::vector<std::string>& args) {
    return runProgramCapturing(VORLA_CONVERT, "vorla-convert", args);
}

class ScratchTest : public ::testing::Test {
  protected:
    ScratchFolder scratch{"vorla-formats"};
    const std::string dir = scratch.path.string();
    void SetUp() override { resetEverything(); }
    void TearDown() override {
        freeFontSet(freeEverything, 0, 0);
        EXPECT_EQ(liveAllocations(), 0);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string put(const std::string& name, const Bytes& bytes) const {
        writeFile(path(name), bytes);
        return path(name);
    }

    ConvertReport convert(std::vector<std::string> inputs, const std::string& output,
                          std::vector<uint16_t> codepages = {}, std::vector<int> heights = {}) {
        ConvertRequest r;
        r.inputs = std::move(inputs);
        r.output = output;
        r.codepages = std::move(codepages);
        r.heights = std::move(heights);
        return convertFonts(r, convertFiles);
    }

    // The fonts of a FONT file written by the converter, through the editor's loader.
    std::vector<ReadCodepage> loaded(const std::string& file) {
        std::snprintf(fileName, nameSize, "%s", file.c_str());
        EXPECT_EQ(loadFontFile(), 0) << message;
        std::vector<ReadCodepage> out;
        if (!fontSet.fih) return out;
        for (int i = 0; i < fontSet.fih->numCodepages; i++) {
            ReadCodepage cp{fontSet.cpeh[i]->codepage, 0, {}};
            for (int s = 0; s < fontSet.cpih[i]->numFonts; s++) {
                const int h = fontSet.sfh[i][s]->height;
                cp.fonts.push_back({h, Bytes(bitmapOf(i, h), bitmapOf(i, h) + 256 * h)});
            }
            out.push_back(cp);
        }
        freeFontSet(freeEverything, 0, 0);
        return out;
    }
};

} // namespace fonttest
