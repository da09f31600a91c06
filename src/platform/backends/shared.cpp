#include "platform/backends/shared.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

KeyEvent standardInputKey(void (*end)(int status)) {
    int c;
    while ((c = std::getchar()) == EOF && std::ferror(stdin) && errno == EINTR) {
        std::clearerr(stdin);
        checkEndSignal();
    }
    if (c == EOF) {
        end(0);
        std::abort(); // a backend's exit does not return
    }
    KeyEvent k{};
    k.code = keyCodeForChar(static_cast<unsigned char>(c));
    if (c >= 0x20) k.text[0] = static_cast<char>(c);
    return k;
}

void standardOutputText(const char* text, bool onScreen) {
    if (onScreen) return;
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fflush(stdout);
}

void closeAndExit(void (*close)(), int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    close();
    std::exit(status);
}
