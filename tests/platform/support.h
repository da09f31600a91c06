// Shared set-up of the platform tests: a fresh headless screen in graphics mode.
#pragma once

#include <gtest/gtest.h>

#include "platform/backends/headless/headless.h"
#include "platform/fonts.h"
#include "platform/platform.h"

namespace platformtest {

struct Screen : ::testing::Test {
    void SetUp() override {
        headless::reset();
        ASSERT_NE(setVideoMode(18), 0);
        headless::resetWriteCount();
    }
    void TearDown() override { headless::reset(); }
};

inline bool glyphBit(const uint8_t* rows, int r, int c) { return rows[r] & (0x80 >> c); }

// Whether the 8 x 16 console cell at (row, col), both from 1, shows this glyph: set bits
// lit, the rest black.
inline ::testing::AssertionResult cellShows(int row, int col, uint8_t ch) {
    const int x0 = (col - 1) * 8, y0 = (row - 1) * 16;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 8; c++) {
            const bool lit = headless::pixel(x0 + c, y0 + r) != 0;
            if (lit != glyphBit(font8x16[ch], r, c))
                return ::testing::AssertionFailure()
                       << "cell (" << row << "," << col << ") differs from glyph 0x" << std::hex
                       << int(ch) << " at pixel (" << std::dec << x0 + c << "," << y0 + r << ")";
        }
    return ::testing::AssertionSuccess();
}

} // namespace platformtest
