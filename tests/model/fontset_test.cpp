#include "model/alloc.h"
#include "model/document.h"
#include "test_support.h"

#include "model/alloc.h"
#include "model/document.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t size8 = 6 + 2048;
constexpr uint16_t size14 = 6 + 3584;
constexpr uint16_t size16 = 6 + 4096;

class FontSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clearFontSet();
        failAllocationAt(0);
        ASSERT_EQ(liveAllocations(), 0);
    }
    void TearDown() override {
        freeFontSet(freeEverything, 0, 0);
        EXPECT_TRUE(fontSetEmpty());
        EXPECT_EQ(liveAllocations(), 0);
    }
};

TEST_F(FontSetTest, OneFontOfHeight8) {
    buildFontSet(numberedPages({{8}}));
    EXPECT_EQ(+fontSet.ffh->fihOffset, 23u);
    EXPECT_EQ(+fontSet.cpeh[0]->cpihOffset, 53u);
    EXPECT_EQ(+fontSet.cpih[0]->fontsSize, size8);
    EXPECT_EQ(+fontSet.cpeh[0]->nextCpehOffset, 0u);
}

TEST_F(FontSetTest, SecondCodepageFollowsAllFontsOfTheFirst) {
    buildFontSet(numberedPages({{8, 14, 16}, {16}}));
    const uint32_t s = size8 + size14 + size16;
    EXPECT_EQ(+fontSet.cpih[0]->fontsSize, s);
    EXPECT_EQ(+fontSet.cpeh[0]->nextCpehOffset, 59 + s);
    EXPECT_EQ(+fontSet.cpeh[1]->cpihOffset, 87 + s);
    EXPECT_EQ(+fontSet.cpih[1]->fontsSize, size16);
    EXPECT_EQ(+fontSet.cpeh[1]->nextCpehOffset, 0u);
}

// Offsets pass 65535 long before the last code page, while each size still fits 16 bits.
TEST_F(FontSetTest, LargestSetNeeds32BitOffsets) {
    buildFontSet(numberedPages(std::vector<std::vector<int>>(16, {16, 14, 8})));
    const uint32_t s = size8 + size14 + size16;
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        const uint32_t e = 25 + uint32_t(i) * (34 + s);
        EXPECT_EQ(+fontSet.cpih[i]->fontsSize, s);
        EXPECT_EQ(+fontSet.cpeh[i]->cpihOffset, e + 28);
        EXPECT_EQ(+fontSet.cpeh[i]->nextCpehOffset, i == 15 ? 0 : e + 34 + s);
    }
    EXPECT_GT(+fontSet.cpeh[14]->nextCpehOffset, 65535u);
}

// Only offsets and sizes change; stale values from a file are overwritten.
TEST_F(FontSetTest, LayoutRewritesStaleOffsetsOnly) {
    buildFontSet(numberedPages({{14}, {8}}));
    fontSet.ffh->fihOffset = 999;
    fontSet.cpeh[0]->nextCpehOffset = 7;
    fontSet.cpeh[1]->nextCpehOffset = 12345;
    fontSet.cpeh[1]->cpihOffset = 1;
    fontSet.cpih[0]->fontsSize = 3;
    fontSet.cpeh[1]->reserved[2] = 0x5A;
    layoutOffsets();
    EXPECT_EQ(+fontSet.ffh->fihOffset, 23u);
    EXPECT_EQ(+fontSet.cpeh[0]->nextCpehOffset, 59u + size14);
    EXPECT_EQ(+fontSet.cpeh[1]->cpihOffset, 87u + size14);
    EXPECT_EQ(+fontSet.cpeh[1]->nextCpehOffset, 0u);
    EXPECT_EQ(+fontSet.cpih[0]->fontsSize, size14);
    EXPECT_EQ(fontSet.cpeh[1]->reserved[2], 0x5A);
    EXPECT_EQ(+fontSet.cpeh[1]->codepage, 438);
}

TEST_F(FontSetTest, BitmapsAreFoundByHeightNotSlot) {
    buildFontSet(numberedPages({{16, 8}}));
    EXPECT_EQ(fontSet.sfh[0][0]->height, 16);
    EXPECT_EQ(fontSet.sfh[0][1]->height, 8);
    EXPECT_NE(fontSet.sfb16[0], nullptr);
    EXPECT_NE(fontSet.sfb8[0], nullptr);
    EXPECT_EQ(fontSet.sfb14[0], nullptr);
    EXPECT_EQ(fontSet.has14[0], 0);
    EXPECT_EQ(fontSet.sfh[0][2], nullptr);
    EXPECT_EQ(+fontSet.cpih[0]->fontsSize, size16 + size8);
    EXPECT_EQ(bitmapOf(0, 14), nullptr);
    EXPECT_EQ(bitmapOf(0, 9), nullptr);
    EXPECT_TRUE(hasHeight(0, 16));
    EXPECT_FALSE(hasHeight(0, 14));
}

TEST_F(FontSetTest, Stage6WithoutFontSetTouchesNothing) {
    fontSet.has8[3] = 1;
    fontSet.has16[0] = 1;
    freeFontSet(freeEverything, 0, 0);
    EXPECT_EQ(fontSet.has8[3], 1);
    EXPECT_EQ(fontSet.has16[0], 1);
    fontSet.has8[3] = 0;
    fontSet.has16[0] = 0;
}

TEST_F(FontSetTest, Stage6ReleasesEverything) {
    buildFontSet(numberedPages({{8, 14, 16}, {16, 8}, {14}}));
    ASSERT_EQ(liveAllocations(), 2 + 2 + 6 + 2 + 4 + 2 + 2);
    freeFontSet(freeEverything, 0, 0);
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
}

// A load that failed inside code page 1 leaves code page 0 whole and code page 1 partial:
// each stage must release exactly that much.
struct PartialCase {
    const char* name;
    int16_t stage;
    int built;    // what of code page 1 exists: 0 CPEH, 1 +CPIH, 2 +SFH[1][0], 3 +its bitmap
    bool flagSet; // the height check of SFH[1][0] had already set its flag
};

template <typename T> void drop(T*& block) {
    fontRelease(block);
    block = nullptr;
}

class PartialRelease : public FontSetTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialRelease, LeavesNothing) {
    buildFontSet(numberedPages({{8, 14}, {16}}));
    const PartialCase& c = GetParam();
    if (c.built < 3) {
        drop(fontSet.sfb16[1]);
        fontSet.has16[1] = c.flagSet;
    }
    if (c.built < 2) drop(fontSet.sfh[1][0]);
    if (c.built < 1) drop(fontSet.cpih[1]);
    freeFontSet(c.stage, 1, 0);
    EXPECT_TRUE(fontSetEmpty());
    EXPECT_EQ(liveAllocations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, PartialRelease,
                         ::testing::Values(PartialCase{"cpehOnly", 2, 0, false},
                                           PartialCase{"cpihToo", 3, 1, false},
                                           PartialCase{"headerNoFlag", 4, 2, false},
                                           PartialCase{"headerAndFlag", 5, 2, true},
                                           PartialCase{"wholeFont", 5, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Alloc, SeamFailsExactlyTheKthCall) {
    failAllocationAt(3);
    void* a = fontAlloc(4);
    void* b = fontAlloc(4);
    void* c = fontAlloc(4);
    void* d = fontAlloc(4);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(d, nullptr);
    EXPECT_EQ(liveAllocations(), 3);
    EXPECT_EQ(static_cast<uint8_t*>(d)[3], 0);
    fontRelease(a);
    fontRelease(b);
    fontRelease(d);
    fontRelease(nullptr);
    EXPECT_EQ(liveAllocations(), 0);
}

} // namespace
