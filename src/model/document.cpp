#include "model/document.h"

OpenDocument openDocument;

// Bound once to the parts of the one record, which a new document replaces in place.
constinit FontSet& fontSet = *openDocument.set;
constinit ConsoleFont& heldConsoleFont = openDocument.consoleFont;
constinit std::vector<std::string>& heldLeftOut = openDocument.leftOut;
constinit FontKind& heldReadKind = openDocument.readKind;
constinit long& loadMissingBytes = openDocument.missingBytes;
constinit bool& fileNamed = openDocument.named;

void forgetConsoleFont() { heldConsoleFont = ConsoleFont{}; }

void clearFontSet() { fontSet = FontSet{}; }
void layoutOffsets() { layoutOffsets(fontSet); }
void freeFontSet(int16_t stage, int16_t cp, int16_t slot) { freeFontSet(fontSet, stage, cp, slot); }
void emptyCodePageEntry(int i) { emptyCodePageEntry(fontSet, i); }
