// cpx2cpi INPUT OUTPUT [q]: unpacks a compressed font file into a plain one.
// Exit status: 0 done, 1 input unreadable or not compressed, 2 damaged, 3 OUTPUT not written,
// 4 wrong usage. Without q one line tells what happened; with q nothing is printed.
#include "cpx_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int statusUnwritable = 3;
constexpr int statusUsage = 4;
// Far more than any valid file needs (the lengths are 16-bit); a bound keeps a device or a
// huge file from being read forever.
constexpr size_t maxInput = size_t(1) << 20;

bool quiet = false;

int fail(int status, const std::string& text) {
    if (!quiet) std::fprintf(stderr, "cpx2cpi: %s\n", text.c_str());
    return status;
}

bool readInput(const char* path, std::vector<uint8_t>& data, std::string& why) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    data.resize(maxInput);
    size_t got = std::fread(data.data(), 1, data.size(), f);
    bool ok = !std::ferror(f);
    if (!ok) why = std::strerror(errno);
    std::fclose(f);
    data.resize(got);
    return ok;
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Writes beside OUTPUT and renames, so that OUTPUT is either the whole file or untouched.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string tmp = dir + "/.cpx2cpi-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, bytes.data(), bytes.size()) &&
              ::fsync(fd) == 0;
    if (!ok) why = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd); // the rename itself should survive a crash too; best effort
        ::close(dfd);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    quiet = argc >= 4 && std::strcmp(argv[3], "q") == 0;
    if (argc < 3 || argc > 4 || (argc == 4 && !quiet))
        return fail(statusUsage, "usage: cpx2cpi INPUT OUTPUT [q]");
    const char* input = argv[1];
    const char* output = argv[2];

    std::vector<uint8_t> data;
    std::string why;
    if (!readInput(input, data, why))
        return fail(cpxNotCompressed, std::string(input) + ": cannot read: " + why);

    std::vector<uint8_t> plain;
    int status = unpackCpx(data.data(), data.size(), plain, why);
    if (status == cpxNotCompressed) return fail(status, std::string(input) + ": " + why);
    if (status != cpxOk) return fail(status, std::string(input) + ": damaged: " + why);

    if (!writeOutput(output, plain, why))
        return fail(statusUnwritable, std::string(output) + ": cannot write: " + why);
    if (!quiet) std::printf("cpx2cpi: %s -> %s (%zu bytes)\n", input, output, plain.size());
    return 0;
}
