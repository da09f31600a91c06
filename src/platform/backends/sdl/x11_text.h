// The desktop's clipboard text on X11, through Xlib itself. SDL's own way gives it as a C
// string, cut at a zero byte, and empty where the text is large enough to come in parts (INCR)
// or cannot be converted through the C library's locale.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace x11text {

// The CLIPBOARD selection's text as its owner hands it over as UTF8_STRING, whole, however
// many parts it comes in; not readable past `limit` bytes or when the owner does not answer
// within waitMs (for each part). No owner: readable and empty.
DesktopText clipboard(Display* display, std::size_t limit, int waitMs);

// The window that receives the clipboard's text goes with the display's last window.
void forget(Display* display);

} // namespace x11text
