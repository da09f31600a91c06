/* Binds a keysym to a keycode that no key uses, for the rest of the X server's life.
 * xdotool binds a keysym missing from the map only for the moment of its key press and takes
 * the binding back at once: a client that reads the map after that (a busy one) sees a key
 * with no keysym and drops it. Bound beforehand, the key is in the map whenever it is read.
 *   xwin_bind KEYSYM-NAME */
#include <X11/Xlib.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: xwin_bind KEYSYM-NAME\n");
        return 2;
    }
    KeySym sym = XStringToKeysym(argv[1]);
    if (sym == NoSymbol) {
        fprintf(stderr, "xwin_bind: no keysym %s\n", argv[1]);
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    int low, high, per;
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, (KeyCode)low, high - low + 1, &per);
    int code = 0;
    /* From the top, as xdotool looks for the keycode it borrows. */
    for (int k = high; k >= low && !code; k--) {
        int used = 0;
        for (int i = 0; i < per; i++)
            used |= map[(k - low) * per + i] != NoSymbol;
        if (!used) code = k;
    }
    XFree(map);
    if (!code) {
        fprintf(stderr, "xwin_bind: no keycode is free\n");
        XCloseDisplay(d);
        return 1;
    }
    XChangeKeyboardMapping(d, code, 1, &sym, 1);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
