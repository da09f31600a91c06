#include "model/editor_state.h"

EditorState editorState;

void resetEditorState() {
    editorState = EditorState{};
    editorState.curHeight = 8;
    editorState.curChar = 0x42;
    editorState.pixCol = 2;
    editorState.pixRow = 2;
    editorState.pointerShown = 1;
}

namespace {
struct InitialState {
    InitialState() { resetEditorState(); }
} initialState;
} // namespace
