// The load, save and use commands.
#pragma once

#include <cstdint>

int16_t loadPrompt();
void cmdLoad();
int16_t savePrompt();
void cmdSave();
void cmdUse();
