// The load, save and use commands.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string>

// The Filename prompt, or another of its kind: the name typed, ~ expanded, Tab completing it.
// A name too long for fileName is refused whole (false): its first bytes would name another
// file.
bool askFileName(WordRead& read, std::string& path, const char* title = "Filename");

// The Filename prompt, then the load or the save; promptEscaped for Esc. The file's name
// changes only when the file is read or written.
int16_t loadPrompt();
// "NAME ends early: N bytes missing, shown blank\n" for a load that found the file cut off;
// NAME is the file's name as given (fileName where none is).
std::string missingBytesNotice(const char* name = nullptr);
void cmdLoad();
int16_t savePrompt();
// The title of the box that shows a save's refusal: "CPI file not saved" for a FONT file, else
// the kind the last save was writing ("PSF file not saved"). The box reads it once the save is
// refused, so that it names the kind of the name that was tried.
const char* saveRefusalTitle();
void cmdSave();
// Ctrl+S: the save of "save" to the file's own name, without asking it; "save" itself while
// the font set has no file yet.
void cmdSaveAtOnce();
void cmdUse();

// Ctrl+R: asks for a font file of any kind the editor opens and holds it as the reference, which
// the character table of the current height is compared with; again, or Esc at the prompt, lets
// it go. A TrueType or OpenType font is drawn at the current height for the current code page.
void cmdReference();
