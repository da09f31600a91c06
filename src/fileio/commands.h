// The load, save and use commands.
#pragma once

#include <cstdint>
#include <string>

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
