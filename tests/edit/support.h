// Shared by the command tests: a clean editor per test, small font sets, and a reading of
// saved files that does not go through the program's own loader.
#pragma once

#include <gtest/gtest.h>

#include "font_file_reader.h"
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

// A font file read straight from its bytes, by the tests' own reader.
std::vector<uint8_t> readBytes(const std::filesystem::path& path);
FontFile readFontFile(const std::filesystem::path& path);
// The held font set in the same shape, for comparing with a file.
FontFile heldFontSet();
