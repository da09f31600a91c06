// Opening what is not a regular file: a FIFO (with nobody at its other end, or a writer that
// never writes) and a device. Each is refused at once, by the editor started on it, by "load"
// and by the converter; none of them waits.
#include "support.h"
#include "test_support.h"

#include "fileio/commands.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace safety {
namespace {

const std::string noFile = "100:No valid file at this path\n";
const std::string notRegular = "not a regular file";

struct OpenCase {
    const char* name;
    bool writer;        // a writer holds the FIFO open and never writes: a read would wait
    const char* device; // instead of a FIFO, this device
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class Opens : public testing::TestWithParam<OpenCase> {
  protected:
    Scratch dir;
    std::string target;
    int writerFd = -1;
    void SetUp() override {
        const OpenCase& c = GetParam();
        if (c.device) {
            target = c.device;
            return;
        }
        target = (dir / "fifo").string();
        ASSERT_EQ(mkfifo(target.c_str(), 0644), 0);
        // O_RDWR opens a FIFO at once and keeps a writer on it.
        if (c.writer) {
            writerFd = open(target.c_str(), O_RDWR);
            ASSERT_GE(writerFd, 0);
        }
    }
    void TearDown() override {
        if (writerFd >= 0) close(writerFd);
    }
    void report(const char* who, const Outcome& r) {
        RecordProperty(who, std::to_string(int(r.seconds * 1000)) + " ms");
    }
};

TEST_P(Opens, TheEditorStartedOnItEndsWith100) {
    const Outcome r = runProgram(builtProgram("vorla"), {target});
    report("vorla", r);
    ASSERT_FALSE(r.hung) << "vorla " << target << " hangs";
    EXPECT_EQ(r.status, 100);
    EXPECT_EQ(r.out, noFile + "\n");
    EXPECT_EQ(r.err, std::string("vorla: ") + notRegular + "\n");
}

TEST_P(Opens, LoadInASessionRefusesItWith100) {
    const std::string name = target;
    const Outcome r = inChild([&] {
        resetEverything(); // whatever the tests before left held
        setVideoMode(18);
        headless::queueText(name + "\nn");
        cmdLoad();
        if (headless::consoleText() != noFile || messageReason != notRegular) return 1;
        return editorState.fileOpen == 0 && fontSet.ffh == nullptr &&
                       std::strcmp(fileName, "Nie_wybrano_pliku") == 0
                   ? 0
                   : 2;
    });
    report("load", r);
    ASSERT_FALSE(r.hung) << "load " << target << " hangs";
    EXPECT_NE(r.status, 1) << "load did not show 100 with the reason \"" << notRegular << '"';
    EXPECT_EQ(r.status, 0) << "load left something open";
}

TEST_P(Opens, TheConverterEndsWith1) {
    Scratch out;
    const Outcome r = runProgram(builtProgram("cpx2cpi"), {target, (out / "tempcpi").string()});
    report("cpx2cpi", r);
    ASSERT_FALSE(r.hung) << "cpx2cpi " << target << " hangs";
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(out.path));
}

INSTANTIATE_TEST_SUITE_P(NotRegular, Opens,
                         testing::Values(OpenCase{"fifo_without_writer", false, nullptr},
                                         OpenCase{"fifo_with_silent_writer", true, nullptr},
                                         OpenCase{"dev_null", false, "/dev/null"},
                                         OpenCase{"dev_zero", false, "/dev/zero"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace safety
