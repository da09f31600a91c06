#include "support.h"

#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "edit/reference_glyphs.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

void CommandTest::SetUp() {
    resetEverything();
    ASSERT_EQ(liveAllocations(), 0);
    ASSERT_NE(setVideoMode(videoGraphics), 0);
}

void CommandTest::TearDown() {
    failAllocationAt(0);
    clearHistory(); // it holds what the commands took out of the font set
    freeFontSet(freeEverything, 0, 0);
    letReferenceGo();
    EXPECT_EQ(liveAllocations(), 0) << "a block of the font set was not released";
    resetEverything();
    temp_.reset();
}

fs::path CommandTest::tempDir() {
    if (!temp_) temp_.emplace("vorla-cmd");
    return temp_->path;
}

std::vector<int> slotHeights(int cp) {
    std::vector<int> out;
    for (int s = 0; s < fontSet.cpih[cp]->numFonts; s++)
        out.push_back(fontSet.sfh[cp][s]->height);
    return out;
}

std::vector<uint16_t> codepageNumbers() {
    std::vector<uint16_t> out;
    if (!fontSet.fih) return out;
    for (int i = 0; i < fontSet.fih->numCodepages; i++)
        out.push_back(fontSet.cpeh[i]->codepage);
    return out;
}

bool screenIsRedrawn(void (*redraw)()) {
    std::vector<uint8_t> before(headless::pixels(),
                                headless::pixels() + screenWidth * screenHeight);
    const EditorState saved = editorState;
    redraw();
    editorState = saved;
    return std::memcmp(before.data(), headless::pixels(), before.size()) == 0;
}

void fullRedraw() { redrawScreen(); }
void partialRedraw() {
    drawTitle();
    drawMenu();
    selectCodePage();
}

int countColour(int x1, int y1, int x2, int y2, uint8_t c) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            n += headless::pixel(x, y) == c;
    return n;
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

std::vector<uint8_t> entryRest(const uint8_t* cpeh) {
    // cpehSize, deviceType, deviceName, codepage, reserved: everything but the two offsets.
    std::vector<uint8_t> out(cpeh, cpeh + 2);
    out.insert(out.end(), cpeh + 6, cpeh + 24);
    return out;
}

} // namespace

FontFile readFontFile(const fs::path& path) {
    const std::vector<uint8_t> b = readBytes(path);
    if (b.size() < 25 || b[0] != 0xFF || std::memcmp(&b[1], "FONT   ", 7) != 0)
        throw std::runtime_error("not a FONT file: " + path.string());
    return readFontFileChain(b);
}

FontFile heldFontSet() {
    FontFile file;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        FilePage page;
        page.number = fontSet.cpeh[i]->codepage;
        page.entryRest = entryRest(reinterpret_cast<const uint8_t*>(fontSet.cpeh[i]));
        for (int s = 0; s < fontSet.cpih[i]->numFonts; s++) {
            const SFH* h = fontSet.sfh[i][s];
            FileFont font;
            font.height = h->height;
            const auto* raw = reinterpret_cast<const uint8_t*>(h);
            font.header.assign(raw, raw + sizeof(SFH));
            const uint8_t* bits = bitmapOf(i, h->height);
            font.bitmap.assign(bits, bits + 256u * h->height);
            page.fonts.push_back(font);
        }
        file.pages.push_back(page);
    }
    return file;
}
