// Fields of the binary font kinds, stored least significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The caller has checked that the field lies within the bytes.
inline uint32_t get16(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}
inline uint32_t get32(std::span<const uint8_t> b, std::size_t at) {
    return get16(b, at) | get16(b, at + 2) << 16;
}

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
