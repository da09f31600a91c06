// What a routine that may refuse tells its caller, by value: the editor copies it into its
// message, the helper programs print it their own way.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

struct Result {
    Result() = default;
    Result(int16_t c, std::string t, std::string why = "")
        : code(c), text(std::move(t)), reason(std::move(why)) {}

    int16_t code = 0; // 0, or the number of the refusal
    std::string text; // what follows the number and its colon: "No valid file at this path\n"
    // Why, where the system told it ("No such file or directory"); "" where the text says all.
    std::string reason;
};

// The refusal `code` with its text formatted as by printf.
Result refusal(int16_t code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The refusal as a message box shows it, "100:No valid file at this path\n"; `success` for 0.
inline std::string numberedText(const Result& result, const char* success) {
    return result.code ? std::to_string(result.code) + ":" + result.text : success;
}
