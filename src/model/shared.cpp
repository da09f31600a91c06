#include "model/shared.h"

#include <cstring>

char fileName[nameSize] = "Nie_wybrano_pliku";
char message[messageSize];
char messageReason[messageSize];
int16_t lastError;

void resetShared() {
    std::strcpy(fileName, "Nie_wybrano_pliku");
    message[0] = '\0';
    messageReason[0] = '\0';
    lastError = 0;
}
