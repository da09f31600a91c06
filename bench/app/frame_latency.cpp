// Time from a key press to the frame that shows it, in a running editor's window.
//   app_frame_latency WINDOW-ID ROUNDS
// Presses Down and Up in turn through xdotool and polls the window's pixels until they change.
// Prints, per round and as a median, the time from starting xdotool to the changed frame, and
// the median time xdotool needs to start and reach the X server at all (a run of
// "xdotool getmouselocation"), which the first figure includes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<char> grab(Display* d, Window w, int width, int height) {
    XImage* img = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!img) return {};
    std::vector<char> bytes(img->data, img->data + img->bytes_per_line * img->height);
    XDestroyImage(img);
    return bytes;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: app_frame_latency WINDOW-ID ROUNDS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window w = std::strtoul(argv[1], nullptr, 0);
    const int rounds = std::atoi(argv[2]);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(d, w, &attr)) return 2;

    std::vector<double> fromStart, fromExit;
    for (int i = 0; i < rounds; i++) {
        const char* key = i % 2 ? "Up" : "Down";
        const std::vector<char> before = grab(d, w, attr.width, attr.height);
        char tool[] = "xdotool", verb[] = "key";
        std::string name = key;
        char* args[] = {tool, verb, name.data(), nullptr};
        const auto t0 = Clock::now();
        pid_t child;
        if (posix_spawnp(&child, "xdotool", nullptr, nullptr, args, environ) != 0) return 2;
        int status;
        bool exited = false;
        Clock::time_point tExit{};
        for (;;) {
            if (!exited && waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                tExit = Clock::now();
            }
            if (grab(d, w, attr.width, attr.height) != before) break;
            if (ms(Clock::now() - t0) > 5000) {
                std::fprintf(stderr, "round %d: nothing changed within 5 s\n", i);
                return 1;
            }
        }
        const auto t1 = Clock::now();
        if (!exited) {
            waitpid(child, &status, 0);
            tExit = t1; // the frame came before xdotool had even ended
        }
        fromStart.push_back(ms(t1 - t0));
        fromExit.push_back(ms(t1 - tExit));
        std::printf("round %2d %-4s  from xdotool start %7.2f ms  from its exit %7.2f ms\n", i, key,
                    fromStart.back(), fromExit.back());
        // Let the auto-repeat-free key settle before the next round.
        struct timespec pause = {0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    std::vector<double> startup;
    for (int i = 0; i < rounds; i++) {
        char tool[] = "xdotool", verb[] = "getmouselocation";
        char* args[] = {tool, verb, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        const auto t0 = Clock::now();
        pid_t child;
        if (posix_spawnp(&child, "xdotool", &quiet, nullptr, args, environ) != 0) return 2;
        int status;
        waitpid(child, &status, 0);
        startup.push_back(ms(Clock::now() - t0));
        posix_spawn_file_actions_destroy(&quiet);
    }
    std::printf("median over %d rounds: key to frame from xdotool start %.2f ms; a bare xdotool "
                "run %.2f ms; frame came before xdotool ended in %d rounds\n",
                rounds, median(fromStart), median(startup),
                static_cast<int>(std::count(fromExit.begin(), fromExit.end(), 0.0)));
    XCloseDisplay(d);
    return 0;
}
