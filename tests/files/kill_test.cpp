// Saves killed at random moments, hundreds of times: the target is always the old file or the
// new one, and where the file system has unnamed files no partial file is left under any name.
#include "support.h"

#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"
#include "test_switches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace safety {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto runFor = std::chrono::seconds(4);
constexpr int maxKills = 2000;

// Starts a save of the held font set to path in a child process.
pid_t startSave(const std::string& path) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::snprintf(fileName, nameSize, "%s", path.c_str());
        _exit(saveFontFile() == 0 ? 0 : 1);
    }
    return pid;
}

class KillLoop : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        clearFontSet();
        resetShared();
        holdFontSet(16);
        replaceUsesUnnamedFile = GetParam();
    }
    void TearDown() override {
        replaceUsesUnnamedFile = true;
        freeFontSet(freeEverything, 0, 0);
    }
};

TEST_P(KillLoop, TargetIsOldOrNewAndNothingPartialRemains) {
    Scratch dir;
    const std::string target = (dir / "t.cpi").string();
    const std::vector<uint8_t> fresh = savedBytes();
    const std::vector<uint8_t> old(70000, 0xA5);

    // How long a whole save takes from the fork on (the middle of five), so that the kills
    // spread over all of it and a little beyond.
    std::vector<long> takes;
    for (int i = 0; i < 5; i++) {
        writeBytes(target, old);
        const auto start = Clock::now();
        int status = 0;
        waitpid(startSave(target), &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        takes.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        ASSERT_TRUE(readBytes(target) == fresh);
    }
    std::sort(takes.begin(), takes.end());
    const long whole = takes[2];

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay(0, whole + whole / 4);
    int status = 0;
    int kills = 0, sawOld = 0, sawNew = 0, complete = 0, partial = 0;
    const auto end = Clock::now() + runFor;
    while (Clock::now() < end && kills < maxKills) {
        writeBytes(target, old);
        const pid_t pid = startSave(target);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        kills++;

        const std::vector<uint8_t> now = readBytes(target);
        ASSERT_TRUE(now == old || now == fresh)
            << "after kill " << kills << " the target holds " << now.size() << " other bytes";
        (now == old ? sawOld : sawNew)++;
        for (const auto& e : fs::directory_iterator(dir.path)) {
            if (e.path() == target) continue;
            (readBytes(e.path()) == fresh ? complete : partial)++;
            fs::remove(e.path());
        }
    }
    RecordProperty("kills", kills);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("complete_leftovers", complete);
    RecordProperty("partial_leftovers", partial);
    std::printf("%d kills, a save taking %ld us: old %d, new %d; left over: %d complete, %d "
                "partial\n",
                kills, whole, sawOld, sawNew, complete, partial);
    // Kills landed before the rename and after it, or the loop proved nothing.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
    if (GetParam()) {
        EXPECT_EQ(partial, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, KillLoop, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unnamed" : "named"; });

} // namespace
} // namespace safety
