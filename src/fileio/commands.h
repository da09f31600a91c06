// The load, save and use commands.
#pragma once

#include <cstdint>
#include <string>

int16_t loadPrompt();
// "NAME ends early: N bytes missing, shown blank\n" for a load that found the file cut off.
std::string missingBytesNotice();
void cmdLoad();
int16_t savePrompt();
void cmdSave();
void cmdUse();
