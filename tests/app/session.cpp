#include "session.h"

#include "app/app.h"
#include "edit/history.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

void openEditor(bool withMouse) {
    headless::setMousePresent(withMouse);
    editorState.fileOpen = fontSet.fih ? 1 : 0;
    setVideoMode(videoGraphics);
    if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
    redrawScreen();
    showWindowTitle();
    editorState.mousePresent = mouseReset();
    if (editorState.mousePresent) mouseShow();
}

Input key(uint16_t code, uint8_t mods) { return {true, code, 0, 0, 0, mods}; }
Input ctrl(char letter, uint8_t more) {
    const uint8_t scans[] = {scanA, scanB, scanC, scanD, scanE, scanF, scanG, scanH, scanI,
                             scanJ, scanK, scanL, scanM, scanN, scanO, scanP, scanQ, scanR,
                             scanS, scanT, scanU, scanV, scanW, scanX, scanY, scanZ};
    return key(keyCode(scans[letter - 'A'], ctrlChar(letter)), modCtrl | more);
}
Input mouse(int x, int y, uint16_t buttons) { return {false, 0, x, y, buttons, 0}; }

int runSession(const std::vector<Input>& inputs) {
    for (const Input& in : inputs) {
        if (in.isKey) {
            headless::queueKey(in.key, in.mods);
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
