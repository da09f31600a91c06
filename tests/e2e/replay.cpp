// Replays an input script on the headless screen and saves what it shows, so that a run in a
// real window, or on a real console, can be compared with it pixel for pixel.
//   e2e_replay [--console] SCRIPT OUT [FONTFILE]
// SCRIPT lines: "key CODE [MODIFIERS]" (hex, scan code in the high byte) or
// "mouse X Y BUTTONS". OUT is a PNG; with --console it is a PPM of what the console backend
// shows: its pointer starts in the middle and is drawn where the mouse rests while visible.
#include "app/app.h"
#include "platform/backends/headless/headless.h"
#include "platform/backends/vt/pointer.h"
#include "platform/platform.h"
#include "platform/surface.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool writeConsolePicture(const char* path, int x, int y) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
    for (int py = 0; py < screenHeight; py++) {
        for (int px = 0; px < screenWidth; px++) {
            int c = headless::pixel(px, py);
            if (headless::mouseVisible()) {
                const int p = pointerColourAt(px - x, py - y);
                if (p >= 0) c = p;
            }
            const uint32_t v = surface::palette[c & 15];
            uint8_t* o = &rgb[(static_cast<std::size_t>(py) * screenWidth + px) * 3];
            o[0] = static_cast<uint8_t>(v >> 16);
            o[1] = static_cast<uint8_t>(v >> 8);
            o[2] = static_cast<uint8_t>(v);
        }
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", screenWidth, screenHeight);
    const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    const bool console = argc > 1 && std::strcmp(argv[1], "--console") == 0;
    if (console) {
        argv++;
        argc--;
    }
    if (argc < 3) {
        std::cerr << "usage: e2e_replay [--console] SCRIPT OUT [FONTFILE]\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    headless::setMousePresent(true);
    int x = screenWidth / 2, y = screenHeight / 2;
    // The console's pointer starts in the middle, as the PC driver's reset leaves it.
    if (console) headless::queueMouse(x, y, 0);
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string kind;
        if (!(in >> kind)) continue;
        if (kind == "key") {
            unsigned code, mods = 0;
            in >> std::hex >> code >> mods;
            headless::queueKey(static_cast<uint16_t>(code), static_cast<uint8_t>(mods));
        } else if (kind == "text") {
            // The rest of the line, as typed characters (a composed ê comes so).
            std::string text;
            std::getline(in >> std::ws, text);
            headless::queueText(text);
        } else if (kind == "mouse") {
            unsigned buttons;
            in >> std::dec >> x >> y >> buttons;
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
    if (!console) {
        headless::savePng(argv[2]);
        return 0;
    }
    if (writeConsolePicture(argv[2], x, y)) return 0;
    std::cerr << "cannot write " << argv[2] << "\n";
    return 2;
}
