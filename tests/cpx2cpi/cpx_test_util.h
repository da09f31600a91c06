// Helpers shared by the converter's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ucl/ucl.h>

#include "cpx_reader.h"
#include "scratch_folder.h"

namespace cpxtest {

inline const std::filesystem::path fixtures = VORLA_FIXTURES;

// A file that is missing or can't be opened gives an empty vector and no error, so a test that
// depends on the contents has to check for that itself.
inline std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A compressed file around plain (no filter), with a 20-byte stand-in for the unpacking stub.
inline std::vector<uint8_t> pack(const std::vector<uint8_t>& plain) {
    EXPECT_EQ(ucl_init(), UCL_E_OK);
    ucl_compress_config_t conf;
    // Filling the struct with 0xff sets each field to -1, which UCL takes as "use the default";
    // bb_size is then the one setting chosen here, a bit buffer of 16 bits.
    std::memset(&conf, 0xff, sizeof conf);
    conf.bb_size = 16;
    // Data that doesn't compress can grow, so the buffer has slack: 19 plain bytes get 19 + 2 +
    // 256 = 277. len goes in as the capacity and comes back as the size used.
    std::vector<uint8_t> stream(plain.size() + plain.size() / 8 + 256);
    ucl_uint len = ucl_uint(stream.size());
    EXPECT_EQ(ucl_nrv2b_99_compress(plain.data(), ucl_uint(plain.size()), stream.data(), &len,
                                    nullptr, 8, &conf, nullptr),
              UCL_E_OK);
    stream.resize(len);
    std::vector<uint8_t> f = {0x81, 0xFC};
    f.resize(20, 0x90);
    uint8_t h[cpxHeaderSize] = {'U', 'P', 'X', '!', 11, 1, 4, 8};
    auto put32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(v >> 8 * i);
    };
    put32(h + 8, ucl_adler32(1, plain.data(), ucl_uint(plain.size())));
    put32(h + 12, ucl_adler32(1, stream.data(), ucl_uint(stream.size())));
    // The header holds both lengths in 16 bits, so plain and stream must each stay below 65536
    // bytes.
    h[16] = uint8_t(plain.size()), h[17] = uint8_t(plain.size() >> 8);
    h[18] = uint8_t(stream.size()), h[19] = uint8_t(stream.size() >> 8);
    h[20] = 0;
    // The header checksum comes last, once the lengths and both data checksums are in place.
    h[21] = cpxHeaderChecksum(h);
    f.insert(f.end(), h, h + cpxHeaderSize);
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

// A fresh directory, removed with everything in it at the end of the test.
struct TempDir : ScratchFolder {
    TempDir() : ScratchFolder("cpx2cpi-test") {}
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(path))
            v.push_back(e.path().filename().string());
        // Directory iteration has no set order; sorting lets tests compare with a literal list.
        std::sort(v.begin(), v.end());
        return v;
    }
};

} // namespace cpxtest
