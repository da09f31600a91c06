// The editor's loader with the real converter found on PATH.
#include "cpx_test_util.h"

#include <cstring>
#include <fstream>
#include <map>

#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/document.h"
#include "model/shared.h"
#include "platform/backends/headless/headless.h"

namespace fs = std::filesystem;
using cpxtest::TempDir;

namespace {

using Records = std::map<std::string, std::vector<uint8_t>>;

template <class T>
void keep(Records& r, const std::string& name, const T* block, size_t size = sizeof(T)) {
    if (block) {
        auto p = reinterpret_cast<const uint8_t*>(block);
        r[name].assign(p, p + size);
    }
}

// Every record, bitmap and presence flag of the font set, by name.
Records snapshot() {
    Records r;
    keep(r, "FFH", fontSet.ffh);
    keep(r, "FIH", fontSet.fih);
    for (int i = 0; i < maxCodepages; ++i) {
        std::string cp = "[" + std::to_string(i) + "]";
        keep(r, "CPEH" + cp, fontSet.cpeh[i]);
        keep(r, "CPIH" + cp, fontSet.cpih[i]);
        for (int j = 0; j < maxFonts; ++j)
            keep(r, "SFH" + cp + "[" + std::to_string(j) + "]", fontSet.sfh[i][j]);
        keep(r, "SFB8" + cp, fontSet.sfb8[i], 256 * 8);
        keep(r, "SFB14" + cp, fontSet.sfb14[i], 256 * 14);
        keep(r, "SFB16" + cp, fontSet.sfb16[i], 256 * 16);
        uint16_t flags[3] = {fontSet.has8[i], fontSet.has14[i], fontSet.has16[i]};
        keep(r, "has" + cp, flags, sizeof flags);
    }
    return r;
}

class CpxLoader : public testing::Test {
  protected:
    TempDir tmp, work;
    std::string oldPath, oldTmp;
    bool hadTmp = false;
    fs::path oldCwd;

    void SetUp() override {
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        hadTmp = std::getenv("TMPDIR") != nullptr;
        if (hadTmp) oldTmp = std::getenv("TMPDIR");
        setenv("PATH", (std::string(VORLA_BIN_DIR) + ":" + oldPath).c_str(), 1);
        // The loader's private directory then lands where the test can see what is left.
        setenv("TMPDIR", tmp.path.c_str(), 1);
        oldCwd = fs::current_path();
        fs::current_path(work.path);
        headless::reset();
        resetShared();
        freeFontSet(freeEverything, 0, 0);
    }
    void TearDown() override {
        freeFontSet(freeEverything, 0, 0);
        if (oldCwd.empty()) return;
        fs::current_path(oldCwd);
        setenv("PATH", oldPath.c_str(), 1);
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    int16_t load(const fs::path& p) {
        std::snprintf(fileName, nameSize, "%s", p.c_str());
        return loadFontFile();
    }
};

class CpxLoadCompressed : public CpxLoader, public testing::WithParamInterface<const char*> {};

TEST_P(CpxLoadCompressed, HoldsWhatThePlainFileHolds) {
    std::string name = GetParam();
    ASSERT_EQ(load(cpxtest::fixtures / (name + ".CPI")), 0) << message;
    Records plain = snapshot();
    freeFontSet(freeEverything, 0, 0);
    ASSERT_GE(plain.size(), 6u); // at least one code page with one font made it in

    ASSERT_EQ(load(cpxtest::fixtures / (name + ".CPX")), 0) << message;
    EXPECT_STREQ(message, "OK");
    Records unpacked = snapshot();
    EXPECT_EQ(unpacked.size(), plain.size());
    for (const auto& [rec, bytes] : plain) {
        auto it = unpacked.find(rec);
        if (it == unpacked.end())
            ADD_FAILURE() << rec << " missing after loading the .CPX";
        else
            EXPECT_TRUE(it->second == bytes) << rec << " differs";
    }
    EXPECT_TRUE(tmp.names().empty()) << "left in TMPDIR: " << tmp.names().front();
    EXPECT_TRUE(work.names().empty()) << "left in the current directory: " << work.names().front();
}

// Saved, a compressed file read through the converter is the plain file it unpacks to, the
// notice after its data included.
TEST_P(CpxLoadCompressed, SavesThePlainFileItHolds) {
    const std::string name = GetParam();
    ASSERT_EQ(load(cpxtest::fixtures / (name + ".CPX")), 0) << message;
    const fs::path out = tmp.path / (name + ".CPI");
    ASSERT_EQ(saveFontFileTo(out.c_str()), 0) << message;
    std::ifstream saved(out, std::ios::binary),
        plain(cpxtest::fixtures / (name + ".CPI"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              std::string(std::istreambuf_iterator<char>(plain), {}));
}

INSTANTIATE_TEST_SUITE_P(Cpx, CpxLoadCompressed,
                         testing::Values("EGA", "EGA2", "EGA17", "EGA2KOI"));

TEST_F(CpxLoader, DamagedCompressedFileIsRefusedAndLeavesNothing) {
    auto bytes = cpxtest::readFile(cpxtest::fixtures / "EGA.CPX");
    bytes.resize(3000);
    cpxtest::writeFile(work.path / "cut.cpx", bytes);
    EXPECT_EQ(load(work.path / "cut.cpx"), 101);
    EXPECT_STREQ(message, "101:Unsupported format, id0=0x81\n");
    EXPECT_EQ(fontSet.ffh, nullptr);
    EXPECT_TRUE(tmp.names().empty()) << "left in TMPDIR: " << tmp.names().front();
    EXPECT_EQ(work.names(), std::vector<std::string>{"cut.cpx"});
}

} // namespace
