#include "support.h"

#include "edit/edit.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace safety {

Scratch::Scratch() : ScratchFolder("vorla-safety") { chmod(path.c_str(), 0755); }

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string builtProgram(const char* name) { return std::string(VORLA_BIN_DIR) + "/" + name; }

namespace {

using Clock = std::chrono::steady_clock;

void limitFileSize(long bytes) {
    if (bytes < 0) return;
    const struct rlimit limit = {rlim_t(bytes), rlim_t(bytes)};
    setrlimit(RLIMIT_FSIZE, &limit);
    // As a program started from a shell has it: the program itself must ignore the signal.
    std::signal(SIGXFSZ, SIG_DFL);
}

// Waits for the child until the deadline, then kills it.
Outcome await(pid_t pid) {
    Outcome r;
    const auto start = Clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return r;
        if (std::chrono::duration<double>(Clock::now() - start).count() > hangSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const RunOptions& options) {
    std::vector<std::string> words;
    if (options.asNobody)
        words = {"setpriv", "--reuid=" + std::to_string(nobody),
                 "--regid=" + std::to_string(nobody), "--clear-groups", "--"};
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    char outName[] = "/tmp/vorla-safety-out-XXXXXX";
    char errName[] = "/tmp/vorla-safety-err-XXXXXX";
    const int out = mkstemp(outName), err = mkstemp(errName);
    const pid_t pid = fork();
    if (pid == 0) {
        limitFileSize(options.fileSizeLimit);
        for (const std::string& e : options.env)
            putenv(const_cast<char*>(e.c_str()));
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out);
    close(err);
    Outcome r = pid < 0 ? Outcome{} : await(pid);
    r.out = slurp(outName);
    r.err = slurp(errName);
    unlink(outName);
    unlink(errName);
    return r;
}

Outcome inChild(const std::function<int()>& body, bool asNobody, long fileSizeLimit) {
    const pid_t pid = fork();
    if (pid == 0) {
        limitFileSize(fileSizeLimit);
        if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                         setresuid(nobody, nobody, nobody) != 0))
            _exit(126);
        int status = 125;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    return pid < 0 ? Outcome{} : await(pid);
}

Tree snapshot(const fs::path& dir) {
    std::map<std::string, Entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        Entry e;
        e.mode = st.st_mode;
        e.uid = st.st_uid;
        e.gid = st.st_gid;
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) e.rdev = st.st_rdev;
        if (S_ISLNK(st.st_mode)) e.link = fs::read_symlink(it->path(), ec).string();
        if (S_ISREG(st.st_mode)) e.bytes = readBytes(it->path());
        entries[it->path().lexically_relative(dir).string()] = e;
    }
    return {entries.begin(), entries.end()};
}

std::string differences(const Tree& before, const Tree& after,
                        const std::vector<std::string>& changed) {
    std::map<std::string, Entry> a(before.begin(), before.end()), b(after.begin(), after.end());
    std::string out;
    auto skip = [&](const std::string& name) {
        return std::find(changed.begin(), changed.end(), name) != changed.end();
    };
    for (const auto& [name, e] : a) {
        if (skip(name)) continue;
        auto it = b.find(name);
        if (it == b.end())
            out += name + " is gone; ";
        else if (!(it->second == e))
            out += name + " changed; ";
    }
    for (const auto& [name, e] : b)
        if (!skip(name) && !a.count(name)) out += name + " appeared; ";
    return out;
}

void holdFontSet(int pages) {
    ASSERT_EQ(newFontSet(100, 0), 0) << message;
    for (int i = 1; i < pages; i++)
        ASSERT_EQ(addCodePage(uint16_t(100 + i), 0), 0) << message;
    layoutOffsets();
    for (int cp = 0; cp < pages; cp++)
        for (int h : {8, 14, 16})
            for (int k = 0; k < 256 * h; k++)
                (*bitmapSlot(cp, h))[k] = uint8_t(k * 37 + cp * 11 + h);
}

std::vector<uint8_t> savedBytes() {
    Scratch s;
    const std::string path = (s / "reference.cpi").string();
    std::snprintf(fileName, nameSize, "%s", path.c_str());
    EXPECT_EQ(saveFontFile(), 0) << message;
    return readBytes(path);
}

std::string expand(std::string s, const std::string& dir) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{"$D", dir}, {"$F", VORLA_FIXTURES}})
        for (std::size_t at; (at = s.find(mark)) != std::string::npos;)
            s.replace(at, mark.size(), value);
    return s;
}

} // namespace safety
