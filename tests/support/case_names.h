// Each case of a table runs as a test of its own, named after the case: GoogleTest takes only
// letters, digits and '_' in a name, so anything else becomes '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string testName(std::string name) {
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// The name of a case with a `name` field, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto caseName = [](const auto& info) { return testName(info.param.name); };
