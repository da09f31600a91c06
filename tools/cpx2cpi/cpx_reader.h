// Reading a compressed font file (a self-unpacking DOS program) back into the plain font file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Results of unpackCpx, and the program's exit statuses for the same cases.
constexpr int cpxOk = 0;
constexpr int cpxNotCompressed = 1; // not a compressed font file at all
constexpr int cpxDamaged = 2;       // recognised, but a check fails

constexpr size_t cpxHeaderSize = 22;
// The packer's header sits right behind the short unpacking stub; look no further than this.
constexpr size_t cpxMagicSearch = 128;
// The decoder's first fetch is a 16-bit word of bits: a shorter stream holds nothing.
constexpr size_t cpxMinStream = 2;
// Zero bytes after the stream handed to the decoder, far more than it can read past the end.
constexpr size_t cpxStreamGuard = 32;

// Offset of the header's magic, or SIZE_MAX when the first bytes hold none.
size_t findCpxHeader(const uint8_t* data, size_t size);

// Header checksum over bytes 4 to 20 of the header at hdr.
uint8_t cpxHeaderChecksum(const uint8_t* hdr);

// Undoes the packer's call filter in place; false for a filter id it does not know.
bool undoCallFilter(uint8_t* buf, size_t len, uint8_t filterId);

// Turns the compressed file in data into the plain font file in plain. On failure plain is
// left empty and reason says which check failed.
int unpackCpx(const uint8_t* data, size_t size, std::vector<uint8_t>& plain, std::string& reason);
