// The test picture on the headless screen, saved as PNG: what the window must show.
#include <cstdio>

#include "picture.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xwin_reference out.png\n");
        return 2;
    }
    headless::reset();
    if (!setVideoMode(18)) return 1;
    drawTestPicture();
    headless::savePng(argv[1]);
    return 0;
}
