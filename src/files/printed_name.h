// A name as it is printed to a terminal or a log.
#pragma once

#include <string>
#include <string_view>

// Control characters (C0, DEL and C1), bytes that are not UTF-8 and the backslash written as
// escapes, as `ls -b` writes them: \e for ESC, \xNN for the others' bytes, \\. A name can then
// neither send the terminal sequences of its own nor be taken for another; valid UTF-8 stays.
std::string printedName(std::string_view name);
