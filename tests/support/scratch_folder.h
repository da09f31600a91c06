// A fresh folder for one test, removed with all it holds when the test is done with it.
#pragma once

#include <filesystem>
#include <string>

struct ScratchFolder {
    std::filesystem::path path;
    // PREFIX-XXXXXX under the temporary directory; one that cannot be made throws, failing the
    // test.
    explicit ScratchFolder(const std::string& prefix = "vorla-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    operator const std::filesystem::path&() const { return path; }
};
