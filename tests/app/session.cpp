#include "session.h"

#include "app/app.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

void resetAll() {
    headless::reset();
    freeFontSet(6, 0, 0);
    clearFontSet();
    resetShared();
    resetEditorState();
    installCommands();
}

uint8_t patternByte(int cp, int h, int i) { return uint8_t(i * 37 + cp * 11 + h * 5 + (i >> 5)); }

void buildFontSet(const std::vector<PageSpec>& pages) {
    auto* ffh = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    ffh->id0 = 0xFF;
    std::memcpy(ffh->id, "FONT   ", 7);
    ffh->pnum = 1;
    ffh->ptyp = 1;
    fontSet.ffh = ffh;
    fontSet.fih = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    fontSet.fih->numCodepages = uint16_t(pages.size());
    for (std::size_t cp = 0; cp < pages.size(); cp++) {
        auto* e = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
        e->cpehSize = sizeof(CPEH);
        e->deviceType = 1;
        std::memcpy(e->deviceName, "EGA     ", 8);
        e->codepage = pages[cp].codepage;
        fontSet.cpeh[cp] = e;
        auto* info = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
        info->version = 1;
        info->numFonts = uint16_t(pages[cp].heights.size());
        fontSet.cpih[cp] = info;
        int slot = 0;
        for (int h : pages[cp].heights) {
            auto* f = static_cast<SFH*>(fontAlloc(sizeof(SFH)));
            f->height = uint8_t(h);
            f->width = 8;
            f->numChars = 256;
            fontSet.sfh[cp][slot++] = f;
            auto* bits = static_cast<uint8_t*>(fontAlloc(256 * h));
            for (int i = 0; i < 256 * h; i++)
                bits[i] = patternByte(int(cp), h, i);
            *bitmapSlot(int(cp), h) = bits;
            *heightFlag(int(cp), h) = 1;
        }
    }
    layoutOffsets();
}

void openEditor(bool withMouse) {
    headless::setMousePresent(withMouse);
    editorState.fileOpen = fontSet.fih ? 1 : 0;
    setVideoMode(18);
    setPlotAction(3);
    if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
    redrawScreen();
    editorState.mousePresent = mouseReset();
    if (editorState.mousePresent) mouseShow();
}

Input key(uint16_t code) { return {true, code, 0, 0, 0}; }
Input mouse(int x, int y, uint16_t buttons) { return {false, 0, x, y, buttons}; }

int runSession(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
        if (in.isKey) {
            headless::queueKey(in.key);
        } else if (!editorState.mousePresent) {
            // The loop would never read it, and never see the script end.
            ADD_FAILURE() << "mouse input queued for a session without a mouse";
            return -1;
        } else {
            headless::queueMouse(in.x, in.y, in.buttons);
        }
    }
    try {
        runEditor();
    } catch (const headless::ScriptEnd&) {
        return -1;
    } catch (const headless::Exit& e) {
        return e.status;
    }
}

std::string diffFromFullRedraw() {
    const std::vector<uint8_t> shown(headless::pixels(),
                                     headless::pixels() + screenWidth * screenHeight);
    // The full redraw without its reduction of pixRow, which would move the cursor.
    drawTitle();
    drawMenu();
    drawCodePageList(0);
    for (int h : {8, 14, 16})
        drawFrames(h);
    for (int h : {8, 14, 16})
        drawTable(h, 0);
    for (int h : {8, 14, 16})
        drawGrid(h, 0);
    const uint8_t* full = headless::pixels();
    long count = 0;
    std::string first;
    for (int i = 0; i < screenWidth * screenHeight; i++) {
        if (shown[i] == full[i]) continue;
        if (count++ == 0) {
            first = "at (" + std::to_string(i % screenWidth) + ", " +
                    std::to_string(i / screenWidth) + ") shown " + std::to_string(shown[i]) +
                    ", full redraw " + std::to_string(full[i]);
        }
    }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, first " + first;
}
