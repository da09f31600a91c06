// Shared set-up of the screen tests: a clean state, small font sets, and expected pictures
// drawn from the built-in 8 x 8 font.
#pragma once

#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileio/loader.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

namespace screentest {

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEverything();
        setVideoMode(videoGraphics);
    }
    void TearDown() override { resetEverything(); }
};

inline uint8_t px(int x, int y) { return headless::pixel(x, y); }

// Paints the whole screen in colour 15, which the editor never uses, and restarts the
// counts: afterwards every pixel that is not 15 was written by what followed.
inline void sentinel() {
    setFillMask(solidFill);
    setColor(colourWhite);
    drawRect(rectFilled, 0, 0, 639, 479);
    headless::resetWriteCount();
}

// Text as code page 437 bytes at (x, y): every set bit of each glyph in colour, and, when
// background is not negative, every clear bit in background. Cells past x 639 are dropped.
inline ::testing::AssertionResult textAt(int x, int y, const std::string& cp437, int colour,
                                         int background = -1) {
    for (std::size_t k = 0; k < cp437.size(); k++) {
        const uint8_t c = static_cast<uint8_t>(cp437[k]);
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++) {
                const int px_ = x + 8 * static_cast<int>(k) + b, py = y + r;
                if (px_ >= screenWidth || py >= screenHeight) continue;
                const bool set = font8x8[c][r] & (0x80 >> b);
                if (!set && background < 0) continue;
                const int want = set ? colour : background;
                if (headless::pixel(px_, py) != want)
                    return ::testing::AssertionFailure()
                           << "character " << k << " (code " << int(c) << ") pixel (" << px_ << ", "
                           << py << ") is " << int(headless::pixel(px_, py)) << ", expected "
                           << want;
            }
    }
    return ::testing::AssertionSuccess();
}

// Every pixel of the rectangle (both corners inclusive) has this colour.
inline ::testing::AssertionResult areaIs(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            if (headless::pixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(headless::pixel(x, y))
                       << ", expected " << colour;
    return ::testing::AssertionSuccess();
}

// The 1-pixel outline of the rectangle has this colour.
inline ::testing::AssertionResult outlineIs(int x1, int y1, int x2, int y2, int colour) {
    for (int x = x1; x <= x2; x++)
        for (int y : {y1, y2})
            if (headless::pixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(headless::pixel(x, y));
    for (int y = y1; y <= y2; y++)
        for (int x : {x1, x2})
            if (headless::pixel(x, y) != colour)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(headless::pixel(x, y));
    return ::testing::AssertionSuccess();
}

inline std::string shades(int n, char c = '\xB0') {
    return std::string(static_cast<std::size_t>(n), c);
}

} // namespace screentest
