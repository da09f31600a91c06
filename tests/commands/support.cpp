#include "support.h"

#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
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

uint32_t u32(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("read past the end");
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("read past the end");
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, std::size_t at, std::size_t n) {
    if (at + n > b.size()) throw std::runtime_error("read past the end");
    return {b.begin() + at, b.begin() + at + n};
}
std::vector<uint8_t> entryRest(const uint8_t* cpeh) {
    // cpehSize, deviceType, deviceName, codepage, reserved: everything but the two offsets.
    std::vector<uint8_t> out(cpeh, cpeh + 2);
    out.insert(out.end(), cpeh + 6, cpeh + 24);
    return out;
}

} // namespace

FontFile readFontFile(const fs::path& path) {
    const std::vector<uint8_t> b = readBytes(path);
    FontFile file;
    if (b.size() < 25 || b[0] != 0xFF || std::memcmp(&b[1], "FONT   ", 7) != 0)
        throw std::runtime_error("not a FONT file: " + path.string());
    const uint32_t fih = u32(b, 19);
    file.compact = fih == 23;
    const int n = u16(b, fih);
    std::size_t entry = fih + 2;
    std::size_t end = 0;
    for (int i = 0; i < n; i++) {
        FilePage page;
        page.entryRest = entryRest(&slice(b, entry, 28)[0]);
        page.number = u16(b, entry + 16);
        const uint32_t next = u32(b, entry + 2);
        const uint32_t info = u32(b, entry + 24);
        const int fonts = u16(b, info + 2);
        const uint16_t fontsSize = u16(b, info + 4);
        std::size_t at = info + 6;
        for (int s = 0; s < fonts; s++) {
            FileFont font;
            font.header = slice(b, at, 6);
            font.height = b[at];
            at += 6;
            font.bitmap = slice(b, at, 256u * font.height);
            at += font.bitmap.size();
            page.fonts.push_back(font);
        }
        const bool last = i == n - 1;
        if (info != entry + 28 || fontsSize != at - (info + 6) || (last ? next != 0 : next != at))
            file.compact = false;
        end = at;
        entry = next;
        file.pages.push_back(page);
    }
    file.trailer.assign(b.begin() + static_cast<long>(end), b.end());
    return file;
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
