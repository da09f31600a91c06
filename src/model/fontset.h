// The font set: every record of a font file, held byte for byte as it lies on disk.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "records are held in the file's little-endian byte layout");

#pragma pack(push, 1)
struct FFH {
    uint8_t id0;
    char id[7];
    uint8_t reserved[8];
    uint16_t pnum;
    uint8_t ptyp;
    uint32_t fihOffset;
};
struct FIH {
    uint16_t numCodepages;
};
struct CPEH {
    uint16_t cpehSize;
    uint32_t nextCpehOffset;
    uint16_t deviceType;
    char deviceName[8];
    uint16_t codepage;
    uint8_t reserved[6];
    uint32_t cpihOffset;
};
struct CPIH {
    uint16_t version;
    uint16_t numFonts;
    uint16_t fontsSize;
};
struct SFH {
    uint8_t height;
    uint8_t width;
    uint8_t yAspect;
    uint8_t xAspect;
    uint16_t numChars;
};
#pragma pack(pop)

static_assert(sizeof(FFH) == 23 && offsetof(FFH, fihOffset) == 19);
static_assert(sizeof(FIH) == 2);
static_assert(sizeof(CPEH) == 28 && offsetof(CPEH, codepage) == 16 &&
              offsetof(CPEH, cpihOffset) == 24);
static_assert(sizeof(CPIH) == 6);
static_assert(sizeof(SFH) == 6);

constexpr int maxCodepages = 16;
constexpr int maxFonts = 3;

// Every record and bitmap is its own heap block; a null entry is empty. A plain record of
// pointers: whoever builds one releases it (freeFontSet), or hands it to an OwnedFontSet.
struct FontSet {
    FFH* ffh;
    FIH* fih;
    CPEH* cpeh[maxCodepages];
    CPIH* cpih[maxCodepages];
    SFH* sfh[maxCodepages][maxFonts];
    uint8_t* sfb8[maxCodepages];
    uint8_t* sfb14[maxCodepages];
    uint8_t* sfb16[maxCodepages];
    uint16_t has8[maxCodepages];
    uint16_t has14[maxCodepages];
    uint16_t has16[maxCodepages];
};

// Empties entry i of every per-code-page table without releasing anything.
void emptyCodePageEntry(FontSet& set, int i);
void layoutOffsets(FontSet& set);
// How much freeFontSet releases. The stages nest: each releases what the ones below it do,
// plus its own record of code page cp (and font slot), and every code page before cp.
enum FreeStage : int16_t {
    freeHeader = 0,     // the FFH
    freeInfo = 1,       // and the FIH
    freeEntry = 2,      // and CPEH[cp]
    freeCpInfo = 3,     // and CPIH[cp]
    freeFontHeader = 4, // and SFH[cp][slot] with the fonts before it
    freeBitmap = 5,     // and the bitmap SFH[cp][slot] names
    freeEverything = 6, // the whole set, whatever cp and slot say
};
void freeFontSet(FontSet& set, int16_t stage, int16_t cp, int16_t slot);

// The bitmap table entry and the presence flag of a height (8, 14 or 16) of code page cp;
// nullptr for any other height.
uint8_t** bitmapSlot(FontSet& set, int cp, int height);
uint16_t* heightFlag(FontSet& set, int cp, int height);
// The bitmap of that height, or nullptr when the code page has none.
inline const uint8_t* bitmapOf(const FontSet& set, int cp, int height) {
    uint8_t** slot = bitmapSlot(const_cast<FontSet&>(set), cp, height);
    return slot ? *slot : nullptr;
}
inline bool hasHeight(const FontSet& set, int cp, int height) {
    const uint16_t* flag = heightFlag(const_cast<FontSet&>(set), cp, height);
    return flag && *flag;
}
// The height a freshly opened code page shows first: 8, then 16, then 14; 0 when it has none.
uint16_t firstHeight(const FontSet& set, int cp);
// The height code page cp shows when this one is asked for: it, when the code page has it;
// otherwise from 8 to 14, else 16; from 14 to 16, else 8; from 16 to 8, else 14.
uint16_t heightShown(const FontSet& set, int cp, uint16_t height);

// A font set as a value: it owns its blocks and releases them when it goes, and moves but is
// never copied. What a reader returns, and what the open document holds.
class OwnedFontSet {
  public:
    OwnedFontSet() = default;
    // Takes the blocks of a whole set (or of none) over.
    explicit OwnedFontSet(const FontSet& whole) : records(whole) {}
    OwnedFontSet(OwnedFontSet&& other) noexcept : records(other.records) { other.records = {}; }
    OwnedFontSet& operator=(OwnedFontSet&& other) noexcept;
    OwnedFontSet(const OwnedFontSet&) = delete;
    OwnedFontSet& operator=(const OwnedFontSet&) = delete;
    ~OwnedFontSet() { release(); }

    constexpr FontSet& operator*() noexcept { return records; }
    constexpr const FontSet& operator*() const noexcept { return records; }
    constexpr FontSet* operator->() noexcept { return &records; }
    constexpr const FontSet* operator->() const noexcept { return &records; }
    // Whether a font set is held (its FIH is there).
    bool held() const { return records.fih != nullptr; }

  private:
    void release() noexcept;
    FontSet records{};
};
