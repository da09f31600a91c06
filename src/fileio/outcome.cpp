#include "fileio/outcome.h"

#include "model/shared.h"

#include <cstdio>

int16_t toMessage(const Result& result, const char* success) {
    std::snprintf(message, messageSize, "%s", numberedText(result, success).c_str());
    std::snprintf(messageReason, messageSize, "%s", result.reason.c_str());
    return result.code;
}
