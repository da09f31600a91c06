#include "edit/edit.h"
#include "model/fontset.h"

void dropFontSet() { freeFontSet(freeEverything, 0, 0); }
