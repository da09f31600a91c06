// Shared by the command tests: a clean editor per test, small font sets, and a reading of
// saved files that does not go through the program's own loader.
#pragma once

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "test_support.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Every test starts with an empty font set, the initial editor state and an open screen,
// and must end without a leaked block.
class CommandTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path tempDir(); // made on first use, removed after the test

  private:
    std::optional<ScratchFolder> temp_;
};

// The heights of code page cp in slot order, read from the font headers.
std::vector<int> slotHeights(int cp);
std::vector<uint16_t> codepageNumbers();

// The screen shows exactly what the given redraw paints on top of it, i.e. nothing of a
// dialog is left over.
bool screenIsRedrawn(void (*redraw)());
void fullRedraw();    // redrawScreen
void partialRedraw(); // drawTitle, drawMenu, selectCodePage

// How many pixels of colour c lie in the rectangle (both corners inclusive).
int countColour(int x1, int y1, int x2, int y2, uint8_t c);

// A font file read straight from its bytes.
struct FileFont {
    int height = 0;
    std::vector<uint8_t> header; // the six SFH bytes
    std::vector<uint8_t> bitmap;
};
struct FilePage {
    uint16_t number = 0;
    std::vector<uint8_t> entryRest; // CPEH bytes other than the offsets
    std::vector<FileFont> fonts;
};
struct FontFile {
    std::vector<FilePage> pages;
    bool compact = true; // offsets and sizes as the compact layout gives them
    std::string trailer; // what follows the last bitmap
};
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
FontFile readFontFile(const std::filesystem::path& path);
// The held font set in the same shape, for comparing with a file.
FontFile heldFontSet();
