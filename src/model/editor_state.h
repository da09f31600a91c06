// The editor's selection, cursor and mode flags: one global record of words.
#pragma once

#include <cstdint>

struct EditorState {
    uint16_t curCp;
    uint16_t curHeight;
    uint16_t curChar;
    uint16_t pixCol;
    uint16_t pixRow;
    uint16_t tableMode;
    uint16_t fileOpen;
    uint16_t mousePresent;
    uint16_t prevChar;
    uint16_t prevCol;
    uint16_t prevRow;
    uint16_t lastKey;
    uint16_t savedHeight;
    uint16_t savedMode;
    uint16_t pointerShown;
    int16_t mouseX;
    int16_t mouseY;
    uint16_t mouseButtons;
    uint16_t prevButtons;
    // The pixel the held middle button last inverted; height 0 when the last mouse pass was
    // no middle-button grid hit.
    uint16_t invertedHeight;
    uint16_t invertedCol;
    uint16_t invertedRow;
};

extern EditorState editorState;

// The values a run starts with (also used between tests).
void resetEditorState();
