// Fonts that FreeType reads, opened from bytes held in memory: the kind told by the file's own
// header, the face opened by the one FreeType driver for that kind, and FreeType's errors by
// name.
#pragma once

#include "formats/bitmap_font.h"

#include <memory>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// What an sfnt file (TrueType, OpenType, a collection of them) or a PCF file holds, known by
// the first bytes and, for sfnt, the names of its tables (of the first face in a collection).
enum class FreeTypeKind {
    none,
    outlines, // TrueType or OpenType glyph outlines, perhaps with bitmaps beside them
    strikes,  // an sfnt of bitmaps alone (.otb)
    pcf,      // X11's compiled bitmap fonts
};
FreeTypeKind freeTypeKindOf(ByteView data);

// A FreeType library and one face of `data`, which must outlive it.
class FreeTypeFace {
  public:
    FreeTypeFace() = default;
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // Face `index` of `data`, of the kind given; false with FreeType's error in `error`.
    bool open(ByteView data, FreeTypeKind kind, long index, FontError& error);
    FT_FaceRec_* operator->() const { return face; }
    FT_FaceRec_* get() const { return face; }

  private:
    FT_LibraryRec_* library = nullptr;
    FT_FaceRec_* face = nullptr;
};

// FreeType's error as a refusal: where (by default "FreeType"), what it was doing and its text
// ("opening the font: broken table"), its name ("FT_Err_Invalid_Table").
FontError freeTypeError(int error, const std::string& doing, const std::string& where = "FreeType");
