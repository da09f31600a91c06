#include "platform/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Spawns without a shell: the arguments reach the program exactly as given.
bool spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions,
           pid_t* pid) {
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawnp(pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A program ended by a signal did start: report it the way shells do, not as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int runProgram(const std::vector<std::string>& args) {
    pid_t pid;
    if (!spawn(args, nullptr, &pid)) return -1;
    return waitFor(pid);
}

int runProgramToConsole(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    const bool started = spawn(args, &actions, &pid);
    posix_spawn_file_actions_destroy(&actions);
    // Only the child may hold the write end, or the read below never sees the end.
    close(fds[1]);
    int status = -1;
    if (started) {
        char buf[512];
        for (;;) {
            ssize_t n = read(fds[0], buf, sizeof buf - 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buf[n] = '\0';
            consoleWrite(buf);
        }
        status = waitFor(pid);
    }
    close(fds[0]);
    return status;
}
