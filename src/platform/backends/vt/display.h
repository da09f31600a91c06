// The console's screen for the picture: a DRM dumb buffer in the screen's own mode (or the one
// VORLA_MODE names), else the kernel framebuffer /dev/fb0; either way the picture scaled by the
// largest whole factor that fits, centred on black.
#pragma once

#include <string>

enum ConsoleDisplayKind { consoleDisplayNone, consoleDisplayDrm, consoleDisplayFramebuffer };

ConsoleDisplayKind consoleDisplayOpen();
// Why consoleDisplayOpen found no screen, for the user.
std::string consoleDisplayWhyNot();
void consoleDisplayClose();
// The screen given back at once, from a signal handler: only async-signal-safe calls.
void consoleDisplayRestoreNow();
int consoleDisplayFd(); // the DRM device, to wait on; -1 for the framebuffer
// Reads what the DRM device has to say (nothing is asked of it), so that it is not ready again.
void consoleDisplayDrain();

// Another terminal comes to the front: the screen is given up, and nothing is drawn until
// consoleDisplayAcquire takes it back and shows the whole picture again.
void consoleDisplayRelease();
void consoleDisplayAcquire();
// The screen back from the console's own text, which took it (its mode too) while the
// terminal was lent: the whole picture on the next present.
void consoleDisplayReclaim();

// Shows the tiles of the picture changed since the last present, and the pointer.
void consoleDisplayPresent(bool pointerShown, int pointerX, int pointerY);
