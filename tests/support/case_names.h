// Each case of a table runs as a test of its own, named after the case: GoogleTest takes only
// letters, digits and '_' in a name, so anything else becomes '_'.
#pragma once

#include <cctype>
#include <set>
#include <string>
#include <vector>

inline std::string testName(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name of a case with a `name` field, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto caseName = [](const auto& info) { return testName(info.param.name); };

// Test names for files, in their order, one each: a file's whole name as testName makes it
// (gr.f14.psf.gz is gr_f14_psf_gz), and where that is already taken (a-b and a.b) by an earlier
// one, with _2, _3 ... after it.
inline std::vector<std::string> fileTestNames(const std::vector<std::string>& files) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const std::string& file : files) {
        const std::string base = testName(file);
        std::string name = base;
        for (int n = 2; taken.count(name); n++)
            name = base + "_" + std::to_string(n);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}
