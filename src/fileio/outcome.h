// A result of the file routines as the editor keeps it.
#pragma once

#include "formats/result.h"

#include <cstdint>

// The numbered text into message (`success` for 0), the reason into messageReason; the code.
int16_t toMessage(const Result& result, const char* success);
