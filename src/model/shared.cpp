#include "model/shared.h"

#include <cstring>

char fileName[nameSize] = "Nie_wybrano_pliku";
bool fileNamed;
char message[messageSize];
char messageReason[messageSize];
int16_t lastError;

void resetShared() {
    std::strcpy(fileName, "Nie_wybrano_pliku");
    fileNamed = false;
    message[0] = '\0';
    messageReason[0] = '\0';
    lastError = 0;
}
