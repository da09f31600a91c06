// The whole screen for the present editor state and font set, drawn the plain way: every
// pixel set one at a time from the layout's own description, with none of the drawing code
// of the editor. What the editor's screen must equal after any operation that leaves it
// consistent.
#pragma once

#include <cstdint>
#include <vector>

namespace reference {

std::vector<uint8_t> picture(); // 640 x 480 colour indices, row by row

} // namespace reference
