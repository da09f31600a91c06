// vorla --restore-console [TTY]: a virtual terminal that a killed editor left in graphics, its
// keyboard giving key numbers and its settings raw, given back from another terminal, over
// ssh, or on itself.
#include "app/app.h"

#include "files/console_note.h"
#include "files/printed_name.h"
#include "platform/backend_choice.h"
#include "platform/console_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int refused = 1;

int refuse(const std::string& why) {
    std::fprintf(stderr, "vorla: %s\n", why.c_str());
    return refused;
}

} // namespace

int restoreConsole(int count, char** words) {
    if (count > 1) return refuse("--restore-console takes one virtual terminal, /dev/ttyN or N");
    std::string name;
    if (count == 0) {
        name = virtualTerminalName(STDIN_FILENO);
        if (name.empty())
            return refuse("standard input is no virtual terminal: name the one to give back, as "
                          "in vorla --restore-console /dev/tty1");
    } else {
        const int n = virtualTerminalNumber(words[0]);
        if (n == 0)
            return refuse(printedName(words[0]) +
                          " names no virtual terminal (/dev/ttyN or N, N from 1 to 63)");
        name = "/dev/tty" + std::to_string(n);
    }
    const int terminal = virtualTerminalNumber(name);

    const uid_t me = geteuid();
    const std::string othersConsole =
        name + " is another user's console: only its owner or root may give it back";
    struct stat st;
    // Before opening it, which for another's console would say no more than "Permission denied".
    if (stat(name.c_str(), &st) == 0 && me != 0 && st.st_uid != me) return refuse(othersConsole);
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(name + ": " + std::strerror(errno));
    // The device itself, whatever the name led to.
    if (fstat(fd, &st) != 0 || virtualTerminalName(fd) != name) {
        close(fd);
        return refuse(name + " is no virtual terminal");
    }
    if (me != 0 && st.st_uid != me) {
        close(fd);
        return refuse(othersConsole);
    }

    if (const int error = mayChangeConsole(fd); error != 0) {
        close(fd);
        return refuse(name + ": " + std::strerror(error) +
                      (error == EPERM ? ": from another terminal only root may change it (sudo "
                                        "vorla --restore-console " +
                                            std::to_string(terminal) + ")"
                                      : ""));
    }

    // Root gives a user's console back as its owner noted it, or as root did.
    ConsoleNote note = findConsoleNote(terminal, me == 0 ? st.st_uid : me);
    if (!note.found && me == 0 && st.st_uid != 0) {
        ConsoleNote own = findConsoleNote(terminal, 0);
        own.passedOver.insert(own.passedOver.begin(), note.passedOver.begin(),
                              note.passedOver.end());
        note = std::move(own);
    }
    for (const std::string& why : note.passedOver)
        std::fprintf(stderr, "vorla: not used: %s\n", printedName(why).c_str());

    const ConsoleModes modes = modesToGiveBack(note.found ? &note.modes : nullptr, terminal);
    const char* step = "";
    const int error = giveConsoleBack(fd, modes, &step);
    close(fd);
    if (error != 0)
        return refuse(name + ": the " + step + " cannot be set: " + std::strerror(error));
    removeConsoleNote(note);
    std::printf("%s given back: text mode, %s keyboard, %s\n", name.c_str(),
                modes.keyboard == K_UNICODE ? "Unicode" : "8-bit",
                note.found ? ("the settings noted in " + printedName(note.path)).c_str()
                           : "the console's own settings (no note of them)");
    return 0;
}
