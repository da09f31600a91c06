#include "app/app.h"
#include "edit/history.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/platform.h"

#include <cstring>

// As desktop editors do: "EGA.CPI* - VORLA" while changes are unsaved.
std::string windowTitle() {
    if (!editorState.fileOpen) return "VORLA";
    const char* slash = std::strrchr(fileName, '/');
    std::string title = slash ? slash + 1 : fileName;
    if (fontSetModified()) title += '*';
    return title + " - VORLA";
}

void showWindowTitle() { setWindowTitle(windowTitle().c_str()); }
