// Replays an input script on the headless screen and saves what it shows, so that a run in a
// real window can be compared with it pixel for pixel.
//   e2e_replay SCRIPT OUT.png [FONTFILE]
// SCRIPT lines: "key CODE" (hex, scan code in the high byte) or "mouse X Y BUTTONS".
#include "app/app.h"
#include "platform/headless.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: e2e_replay SCRIPT OUT.png [FONTFILE]\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    headless::setMousePresent(true);
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string kind;
        if (!(in >> kind)) continue;
        if (kind == "key") {
            unsigned code;
            in >> std::hex >> code;
            headless::queueKey(static_cast<uint16_t>(code));
        } else if (kind == "mouse") {
            int x, y;
            unsigned buttons;
            in >> x >> y >> buttons;
            headless::queueMouse(x, y, static_cast<uint16_t>(buttons));
        } else {
            std::cerr << "unknown script line: " << line << "\n";
            return 2;
        }
    }
    std::vector<char*> args = {argv[0]};
    if (argc > 3) args.push_back(argv[3]);
    args.push_back(nullptr);
    try {
        const int status = vorlaMain(static_cast<int>(args.size()) - 1, args.data());
        std::cerr << "the program ended before the script did, status " << status << "\n";
        return 1;
    } catch (const headless::ScriptEnd&) {
    } catch (const headless::Exit& e) {
        std::cerr << "the program ended before the script did, status " << e.status << "\n";
        return 1;
    }
    headless::savePng(argv[2]);
    return 0;
}
