// Compressed font files, unpacked by the external converter "cpx2cpi" in a private folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs the converter on the file at path and reads what it wrote, at most `limit` bytes, into
// `plain`. False with the reason when it cannot be started, fails, or leaves nothing to read.
// Its folder is gone again either way.
bool unpackCompressed(const char* path, std::size_t limit, std::vector<uint8_t>& plain,
                      std::string& why);

// Removes the converter's private folder, if one exists now, with all in it. Safe to call at
// any time, also from a signal handler: the editor calls it before it ends by a signal.
void removeConverterFolder();
