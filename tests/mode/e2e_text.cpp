// Draws console lines on the headless screen as the editor's console shows them, from text
// cell ROW, column 1, and saves the screen: the picture an end-to-end run should match.
//   mode_e2e_text OUT.png ROW < lines
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mode_e2e_text OUT.png ROW < lines\n");
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(std::cin)), {});
    headless::reset();
    if (!setVideoMode(18)) return 1;
    setTextPosition(std::atoi(argv[2]), 1);
    consoleWrite(text.c_str());
    headless::savePng(argv[1]);
    setVideoMode(-1);
    return 0;
}
