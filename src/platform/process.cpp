#include "platform/platform.h"
#include "platform/signals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int cannotRun = 127; // what a child that could not become the program ends with

// Where the child's standard output and error go (its own when -1), and whether its standard
// input is /dev/null.
struct Streams {
    int output = -1;
    bool noInput = false;
};

// Where the program may be: beside the running program, then in the order a search of PATH
// tries them. Worked out before the fork: after it only async-signal-safe calls may run, and
// execvp is not one.
std::vector<std::string> candidates(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name};
    std::vector<std::string> out;
    if (const std::string own = programFolder(); !own.empty()) out.push_back(own + "/" + name);
    for (const std::string& dir : searchPathFolders())
        out.push_back(dir + "/" + name);
    return out;
}

// The child's side, between fork and exec: nothing here may return.
[[noreturn]] void becomeProgram(char* const* argv, char* const* paths, const Streams& streams,
                                pid_t parent, int report) {
    // A child must not outlive the editor. posix_spawn has no hook for this, hence fork. The
    // parent may have died before prctl took effect: then no signal would ever come.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(cannotRun);
    // An ignored signal stays ignored across exec; the program gets the default, as from a shell.
    std::signal(SIGXFSZ, SIG_DFL);
    if (streams.output >= 0 &&
        (dup2(streams.output, STDOUT_FILENO) < 0 || dup2(streams.output, STDERR_FILENO) < 0))
        _exit(cannotRun);
    if (streams.noInput) {
        const int null = open("/dev/null", O_RDONLY);
        if (null < 0 || dup2(null, STDIN_FILENO) < 0) _exit(cannotRun);
        if (null != STDIN_FILENO) close(null);
    }
    // As a search of PATH does: a place without the program is passed over, one where it may
    // not be run is remembered, anything else ends the search.
    int error = ENOENT;
    for (char* const* p = paths; *p; p++) {
        execve(*p, argv, environ);
        if (errno == EACCES)
            error = EACCES;
        else if (errno != ENOENT && errno != ENOTDIR) {
            error = errno;
            break;
        }
    }
    const ssize_t told = write(report, &error, sizeof error);
    (void)told;
    _exit(cannotRun);
}

// Starts the program found on PATH without a shell: the arguments reach it exactly as given.
// Its pid, or -1 when it cannot be started.
pid_t start(const std::vector<std::string>& args, const Streams& streams) {
    if (args.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::vector<std::string> places = candidates(args[0]);
    std::vector<char*> paths;
    for (const std::string& p : places)
        paths.push_back(const_cast<char*>(p.c_str()));
    paths.push_back(nullptr);
    // A failed exec writes its errno here; a successful one closes the pipe unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) becomeProgram(argv.data(), paths.data(), streams, parent, report[1]);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    int error = 0;
    ssize_t n;
    do {
        n = read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n <= 0) return pid;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

// Until fd can be read, or false when an ending signal is noted first. The ending signals are
// let in only inside the wait, so one that comes just before it is not missed.
bool readableUnlessEnding(int fd) {
    sigset_t ending, before;
    endingSignals(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    bool readable = true;
    for (;;) {
        if (endSignalNoted()) {
            readable = false;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (ppoll(&p, 1, nullptr, &before) >= 0 || errno != EINTR) break;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return readable;
}

// A child of an editor that is ending by a signal ends with it.
int waitFor(pid_t pid) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        if (!readableUnlessEnding(pidfd)) kill(pid, SIGKILL);
        close(pidfd);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
        if (endSignalNoted()) kill(pid, SIGKILL); // without a pidfd the signal ends the wait
    }
    checkEndSignal();
    // A program ended by a signal did start: report it the way shells do, not as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

std::string programFolder() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    std::string folder(self);
    return folder.substr(0, folder.rfind('/'));
}

std::vector<std::string> searchPathFolders() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/bin:/usr/bin"; // what a search without PATH tries
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end - start);
        out.push_back(dir.empty() ? "." : dir);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

int runProgram(const std::vector<std::string>& args) {
    const pid_t pid = start(args, Streams{});
    return pid < 0 ? -1 : waitFor(pid);
}

int runProgramWithOutput(const std::vector<std::string>& args, void (*show)(const char* text)) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = start(args, Streams{fds[1], true});
    // Only the child may hold the write end, or the read below never sees the end.
    close(fds[1]);
    int status = -1;
    if (pid >= 0) {
        char buf[512];
        for (;;) {
            if (!readableUnlessEnding(fds[0])) {
                kill(pid, SIGKILL);
                break;
            }
            ssize_t n = read(fds[0], buf, sizeof buf - 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buf[n] = '\0';
            show(buf);
        }
        status = waitFor(pid);
    }
    close(fds[0]);
    return status;
}
