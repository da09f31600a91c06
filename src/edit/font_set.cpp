#include "edit/edit.h"
#include "edit/history.h"
#include "model/fontset.h"
#include "screen/dialog.h"

void dropFontSet() {
    freeFontSet(freeEverything, 0, 0);
    clearHistory();
}

bool mayDropFontSet() { return !fontSetModified() || askDropChanges(); }
