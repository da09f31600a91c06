// A private scratch directory per test, and a clean font set around it.
#pragma once

#include "cpi_file.h"
#include "scratch_folder.h"

#include "fileio/loader.h"
#include "formats/console_font.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

inline void setFileName(const std::string& name) {
    ASSERT_LT(name.size(), std::size_t(nameSize));
    std::strcpy(fileName, name.c_str());
}

class FileTest : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    const std::string dir = scratch.path.string();

    void SetUp() override {
        clearFontSet();
        forgetConsoleFont();
        resetShared();
        failAllocationAt(0);
        ASSERT_EQ(liveAllocations(), 0);
    }
    void TearDown() override {
        failAllocationAt(0);
        freeFontSet(freeEverything, 0, 0);
        forgetConsoleFont();
        EXPECT_EQ(liveAllocations(), 0);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Writes the bytes under name and makes it the file to load.
    void prepare(const std::string& name, const Bytes& bytes) {
        writeFile(path(name), bytes);
        setFileName(path(name));
    }
    int16_t loadBytes(const Bytes& bytes) {
        prepare("in.cpi", bytes);
        return loadFontFile();
    }
};

inline std::vector<std::string> fixtureFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VORLA_FIXTURES, ec))
        if (e.path().extension() == ".CPI") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}
