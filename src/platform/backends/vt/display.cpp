#include "platform/backends/vt/display.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fb.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include "platform/backends/picture_fit.h"
#include "platform/backends/vt/pointer.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {

// The visible screen as memory: the picture goes here in the screen's own pixel format.
struct Scanout {
    uint8_t* base = nullptr; // the screen's pixel (0, 0)
    int pitch = 0, width = 0, height = 0;
    int bytes = 0; // per pixel
    uint32_t colours[16] = {};
};

ConsoleDisplayKind kind = consoleDisplayNone;
Scanout out;
PictureFit fit;
bool away;         // another terminal is in front
bool wholePending; // the next present shows everything
bool pointerWasShown;
int pointerWasX, pointerWasY;

// ---- DRM
struct Drm {
    int fd = -1;
    uint32_t connector = 0, crtc = 0, fb = 0, handle = 0;
    drmModeModeInfo mode{};
    uint64_t size = 0;
    void* map = MAP_FAILED;
    // The CRTC as the console had it, to give back.
    uint32_t savedFb = 0;
    int savedX = 0, savedY = 0;
    drmModeModeInfo savedMode{};
    bool savedValid = false;
    bool dirtyWorks = true; // some drivers want to hear of the changed rectangles
};
Drm drm;

// ---- Framebuffer
struct Framebuffer {
    int fd = -1;
    void* map = MAP_FAILED;
    std::size_t length = 0;
    bool palette = false; // 8 bits per pixel through the colour map
    uint16_t savedRed[16], savedGreen[16], savedBlue[16];
};
Framebuffer fbdev;

uint32_t rgbOf(int i) { return surface::palette[i]; }

void setCrtc(uint32_t fb, int x, int y, drmModeModeInfo* mode) {
    drmModeSetCrtc(drm.fd, drm.crtc, fb, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                   mode ? &drm.connector : nullptr, mode ? 1 : 0, mode);
}

void giveCrtcBack() {
    if (drm.savedValid)
        setCrtc(drm.savedFb, drm.savedX, drm.savedY, &drm.savedMode);
    else
        setCrtc(0, 0, 0, nullptr);
}

void closeDrm() {
    if (drm.map != MAP_FAILED) munmap(drm.map, drm.size);
    if (drm.fb) drmModeRmFB(drm.fd, drm.fb);
    if (drm.handle) drmModeDestroyDumbBuffer(drm.fd, drm.handle);
    drmDropMaster(drm.fd);
    close(drm.fd);
    drm = Drm{};
}

// The mode the screen has now, else the one it says suits it best: the picture is shown at its
// largest whole size in it, sharper than a flat panel's own scaling of a smaller mode. VORLA_MODE
// (640x480, say) asks for a mode of that size where the screen has one.
drmModeModeInfo chooseMode(const drmModeConnector* c, const drmModeCrtc* current) {
    int w = 0, h = 0;
    char tail;
    if (const char* asked = std::getenv("VORLA_MODE");
        asked && std::sscanf(asked, "%dx%d%c", &w, &h, &tail) == 2)
        for (int i = 0; i < c->count_modes; i++)
            if (c->modes[i].hdisplay == w && c->modes[i].vdisplay == h) return c->modes[i];
    if (current && current->mode_valid) return current->mode;
    for (int i = 0; i < c->count_modes; i++)
        if (c->modes[i].type & DRM_MODE_TYPE_PREFERRED) return c->modes[i];
    return c->modes[0];
}

// The CRTC that drives the connector now, else the first one an encoder of it can use.
uint32_t chooseCrtc(int fd, const drmModeRes* res, const drmModeConnector* c) {
    if (drmModeEncoder* e = drmModeGetEncoder(fd, c->encoder_id)) {
        const uint32_t id = e->crtc_id;
        drmModeFreeEncoder(e);
        if (id) return id;
    }
    for (int i = 0; i < c->count_encoders; i++) {
        drmModeEncoder* e = drmModeGetEncoder(fd, c->encoders[i]);
        if (!e) continue;
        const uint32_t possible = e->possible_crtcs;
        drmModeFreeEncoder(e);
        for (int j = 0; j < res->count_crtcs; j++)
            if (possible & (1u << j)) return res->crtcs[j];
    }
    return 0;
}

// What the last try at each kind of screen found, for the reason the console gives.
std::string drmWhy, framebufferWhy;

bool openDrmCard(const char* path) {
    drm.fd = open(path, O_RDWR | O_CLOEXEC);
    if (drm.fd < 0) {
        if (errno != ENOENT) drmWhy = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    uint64_t dumb = 0;
    // The first to open a device is its master; otherwise it must be free to become one.
    if (drmGetCap(drm.fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || !dumb ||
        (!drmIsMaster(drm.fd) && drmSetMaster(drm.fd) != 0)) {
        drmWhy = std::string(path) + " is held by another program (a desktop?)";
        close(drm.fd);
        drm = Drm{};
        return false;
    }
    drmModeRes* res = drmModeGetResources(drm.fd);
    drmModeConnector* conn = nullptr;
    for (int i = 0; res && i < res->count_connectors && !conn; i++) {
        conn = drmModeGetConnector(drm.fd, res->connectors[i]);
        if (conn && (conn->connection != DRM_MODE_CONNECTED || conn->count_modes == 0)) {
            drmModeFreeConnector(conn);
            conn = nullptr;
        }
    }
    bool ok = false;
    if (!conn) drmWhy = std::string(path) + ": no screen connected";
    if (conn) {
        drm.connector = conn->connector_id;
        drm.crtc = chooseCrtc(drm.fd, res, conn);
        drmModeCrtc* current = drm.crtc ? drmModeGetCrtc(drm.fd, drm.crtc) : nullptr;
        if (current) {
            drm.savedFb = current->buffer_id;
            drm.savedX = static_cast<int>(current->x);
            drm.savedY = static_cast<int>(current->y);
            drm.savedMode = current->mode;
            drm.savedValid = current->mode_valid && current->buffer_id;
        }
        drm.mode = chooseMode(conn, current);
        drmModeFreeCrtc(current);
        uint32_t pitch = 0;
        uint64_t offset = 0;
        ok = drm.crtc &&
             drmModeCreateDumbBuffer(drm.fd, drm.mode.hdisplay, drm.mode.vdisplay, 32, 0,
                                     &drm.handle, &pitch, &drm.size) == 0 &&
             drmModeAddFB(drm.fd, drm.mode.hdisplay, drm.mode.vdisplay, 24, 32, pitch, drm.handle,
                          &drm.fb) == 0 &&
             drmModeMapDumbBuffer(drm.fd, drm.handle, &offset) == 0 &&
             (drm.map = mmap(nullptr, drm.size, PROT_READ | PROT_WRITE, MAP_SHARED, drm.fd,
                             static_cast<off_t>(offset))) != MAP_FAILED;
        if (ok) {
            std::memset(drm.map, 0, drm.size);
            ok = drmModeSetCrtc(drm.fd, drm.crtc, drm.fb, 0, 0, &drm.connector, 1, &drm.mode) == 0;
        }
        if (ok) {
            out.base = static_cast<uint8_t*>(drm.map);
            out.pitch = static_cast<int>(pitch);
            out.width = drm.mode.hdisplay;
            out.height = drm.mode.vdisplay;
            out.bytes = 4;
            for (int i = 0; i < 16; i++)
                out.colours[i] = rgbOf(i); // XRGB8888
        }
        drmModeFreeConnector(conn);
    }
    drmModeFreeResources(res);
    if (!ok) {
        if (drm.fb || drm.map != MAP_FAILED) giveCrtcBack();
        closeDrm();
    }
    return ok;
}

bool openDrm() {
    for (int n = 0; n < 8; n++) {
        char path[32];
        std::snprintf(path, sizeof path, "/dev/dri/card%d", n);
        if (openDrmCard(path)) return true;
    }
    return false;
}

// A colour in a true-colour framebuffer's layout: each component's top bits at its place.
uint32_t packed(const fb_var_screeninfo& v, uint32_t rgb) {
    const auto part = [](uint32_t value, const fb_bitfield& f) {
        if (f.length == 0) return 0u;
        return (value >> (8 - std::min<uint32_t>(f.length, 8))) << f.offset;
    };
    return part(rgb >> 16 & 0xFF, v.red) | part(rgb >> 8 & 0xFF, v.green) |
           part(rgb & 0xFF, v.blue);
}

void putPalette() {
    uint16_t r[16], g[16], b[16];
    for (int i = 0; i < 16; i++) {
        r[i] = static_cast<uint16_t>((rgbOf(i) >> 16 & 0xFF) * 257);
        g[i] = static_cast<uint16_t>((rgbOf(i) >> 8 & 0xFF) * 257);
        b[i] = static_cast<uint16_t>((rgbOf(i) & 0xFF) * 257);
    }
    fb_cmap map{0, 16, r, g, b, nullptr};
    ioctl(fbdev.fd, FBIOPUTCMAP, &map);
}

bool openFramebuffer() {
    fbdev.fd = open("/dev/fb0", O_RDWR | O_CLOEXEC);
    if (fbdev.fd < 0) {
        if (errno != ENOENT) framebufferWhy = std::string("/dev/fb0: ") + std::strerror(errno);
        return false;
    }
    framebufferWhy = "/dev/fb0 has a pixel format the editor cannot draw in";
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    bool ok = ioctl(fbdev.fd, FBIOGET_VSCREENINFO, &var) == 0 &&
              ioctl(fbdev.fd, FBIOGET_FSCREENINFO, &fix) == 0 && fix.type == FB_TYPE_PACKED_PIXELS;
    const int bpp = static_cast<int>(var.bits_per_pixel);
    fbdev.palette = ok && fix.visual == FB_VISUAL_PSEUDOCOLOR && bpp == 8;
    ok = ok && (fbdev.palette ||
                ((fix.visual == FB_VISUAL_TRUECOLOR || fix.visual == FB_VISUAL_DIRECTCOLOR) &&
                 (bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32)));
    const int bytes = (bpp + 7) / 8;
    ok = ok && var.xres > 0 && var.yres > 0 &&
         static_cast<std::size_t>(var.yoffset + var.yres) * fix.line_length <= fix.smem_len;
    if (ok) {
        fbdev.length = fix.smem_len;
        fbdev.map = mmap(nullptr, fbdev.length, PROT_READ | PROT_WRITE, MAP_SHARED, fbdev.fd, 0);
        ok = fbdev.map != MAP_FAILED;
    }
    if (ok && fbdev.palette) {
        fb_cmap saved{0, 16, fbdev.savedRed, fbdev.savedGreen, fbdev.savedBlue, nullptr};
        ok = ioctl(fbdev.fd, FBIOGETCMAP, &saved) == 0;
        if (ok) putPalette();
    }
    if (!ok) {
        if (fbdev.map != MAP_FAILED) munmap(fbdev.map, fbdev.length);
        close(fbdev.fd);
        fbdev = Framebuffer{};
        return false;
    }
    out.base = static_cast<uint8_t*>(fbdev.map) +
               static_cast<std::size_t>(var.yoffset) * fix.line_length +
               static_cast<std::size_t>(var.xoffset) * bytes;
    out.pitch = static_cast<int>(fix.line_length);
    out.width = static_cast<int>(var.xres);
    out.height = static_cast<int>(var.yres);
    out.bytes = bytes;
    for (int i = 0; i < 16; i++)
        out.colours[i] = fbdev.palette ? static_cast<uint32_t>(i) : packed(var, rgbOf(i));
    return true;
}

void closeFramebuffer() {
    if (fbdev.palette) {
        fb_cmap saved{0, 16, fbdev.savedRed, fbdev.savedGreen, fbdev.savedBlue, nullptr};
        ioctl(fbdev.fd, FBIOPUTCMAP, &saved);
    }
    munmap(fbdev.map, fbdev.length);
    close(fbdev.fd);
    fbdev = Framebuffer{};
}

// ---- Drawing

void blackScreen() {
    for (int y = 0; y < out.height; y++)
        std::memset(out.base + static_cast<std::ptrdiff_t>(y) * out.pitch, 0,
                    static_cast<std::size_t>(out.width) * out.bytes);
}

// Picture columns x1 to x2 of rows y1 to y2 onto the screen: each row converted once, then
// copied for the screen rows that repeat it.
void sendArea(int x1, int y1, int x2, int y2) {
    const int s = fit.scale;
    static std::vector<uint8_t> line;
    const std::size_t bytes = static_cast<std::size_t>(x2 - x1 + 1) * s * out.bytes;
    line.resize(bytes);
    for (int y = y1; y <= y2; y++) {
        const uint8_t* in = &surface::pixels[y][x1];
        if (out.bytes == 4) {
            auto* o = reinterpret_cast<uint32_t*>(line.data());
            for (int x = 0; x <= x2 - x1; x++)
                o = std::fill_n(o, s, out.colours[in[x] & 15]);
        } else {
            uint8_t* o = line.data();
            for (int x = 0; x <= x2 - x1; x++) {
                const uint32_t v = out.colours[in[x] & 15];
                for (int k = 0; k < s; k++, o += out.bytes)
                    std::memcpy(o, &v, static_cast<std::size_t>(out.bytes));
            }
        }
        uint8_t* dst = out.base + static_cast<std::ptrdiff_t>(fit.y + y * s) * out.pitch +
                       static_cast<std::ptrdiff_t>(fit.x + x1 * s) * out.bytes;
        for (int k = 0; k < s; k++)
            std::memcpy(dst + static_cast<std::ptrdiff_t>(k) * out.pitch, line.data(), bytes);
    }
}

void drawPointer(int px, int py) {
    const int s = fit.scale;
    for (int dy = 0; dy < pointerHeight; dy++) {
        const int y = py + dy;
        if (y < 0 || y >= screenHeight) continue;
        for (int dx = 0; dx < pointerWidth; dx++) {
            const int x = px + dx;
            const int c = pointerColourAt(dx, dy);
            if (c < 0 || x < 0 || x >= screenWidth) continue;
            for (int ky = 0; ky < s; ky++) {
                uint8_t* p = out.base +
                             static_cast<std::ptrdiff_t>(fit.y + y * s + ky) * out.pitch +
                             static_cast<std::ptrdiff_t>(fit.x + x * s) * out.bytes;
                for (int kx = 0; kx < s; kx++, p += out.bytes)
                    std::memcpy(p, &out.colours[c], static_cast<std::size_t>(out.bytes));
            }
        }
    }
}

// The tiles under the pointer at (x, y) are to be shown again.
void markPointerTiles(int x, int y) {
    const int x1 = std::clamp(x, 0, screenWidth - 1) >> 3;
    const int x2 = std::clamp(x + pointerWidth - 1, 0, screenWidth - 1) >> 3;
    const int y1 = std::clamp(y, 0, screenHeight - 1) >> 3;
    const int y2 = std::clamp(y + pointerHeight - 1, 0, screenHeight - 1) >> 3;
    for (int b = y1; b <= y2; b++)
        for (int t = x1; t <= x2; t++)
            surface::changedTiles[b][t >> 6] |= uint64_t{1} << (t & 63);
    surface::changed = true;
}

} // namespace

std::string consoleDisplayWhyNot() {
    if (drmWhy.empty() && framebufferWhy.empty())
        return "no framebuffer on this console: boot with a KMS driver (without nomodeset), or "
               "with a VESA mode (vga=ask)";
    std::string why = drmWhy;
    if (!framebufferWhy.empty()) why += (why.empty() ? "" : "; ") + framebufferWhy;
    if (why.find("Permission denied") != std::string::npos)
        why += " (the video group may use them)";
    return why;
}

ConsoleDisplayKind consoleDisplayOpen() {
    if (kind != consoleDisplayNone) return kind;
    drmWhy.clear();
    framebufferWhy.clear();
    if (openDrm())
        kind = consoleDisplayDrm;
    else if (openFramebuffer())
        kind = consoleDisplayFramebuffer;
    else
        return kind;
    fit = fitPicture(out.width, out.height);
    away = false;
    wholePending = true;
    pointerWasShown = false;
    return kind;
}

void consoleDisplayClose() {
    if (kind == consoleDisplayDrm) {
        if (!away) giveCrtcBack();
        closeDrm();
    } else if (kind == consoleDisplayFramebuffer) {
        // The console draws its text again, but not over the margins of the picture.
        if (!away) blackScreen();
        closeFramebuffer();
    }
    kind = consoleDisplayNone;
    out = Scanout{};
}

void consoleDisplayRestoreNow() {
    if (kind == consoleDisplayDrm) {
        if (!away) giveCrtcBack();
        drmDropMaster(drm.fd);
        close(drm.fd);
    } else if (kind == consoleDisplayFramebuffer && fbdev.palette) {
        fb_cmap saved{0, 16, fbdev.savedRed, fbdev.savedGreen, fbdev.savedBlue, nullptr};
        ioctl(fbdev.fd, FBIOPUTCMAP, &saved);
    }
    kind = consoleDisplayNone;
}

int consoleDisplayFd() { return kind == consoleDisplayDrm ? drm.fd : -1; }

void consoleDisplayRelease() {
    if (away) return;
    away = true;
    // The console's own picture goes back on the screen for the terminal that comes.
    if (kind == consoleDisplayDrm) {
        giveCrtcBack();
        drmDropMaster(drm.fd);
    } else if (kind == consoleDisplayFramebuffer && fbdev.palette) {
        fb_cmap saved{0, 16, fbdev.savedRed, fbdev.savedGreen, fbdev.savedBlue, nullptr};
        ioctl(fbdev.fd, FBIOPUTCMAP, &saved);
    }
}

void consoleDisplayAcquire() {
    if (!away) return;
    away = false;
    if (kind == consoleDisplayDrm) {
        drmSetMaster(drm.fd);
        drmModeSetCrtc(drm.fd, drm.crtc, drm.fb, 0, 0, &drm.connector, 1, &drm.mode);
    } else if (kind == consoleDisplayFramebuffer && fbdev.palette) {
        putPalette();
    }
    wholePending = true;
}

void consoleDisplayReclaim() {
    if (kind == consoleDisplayDrm && !away)
        drmModeSetCrtc(drm.fd, drm.crtc, drm.fb, 0, 0, &drm.connector, 1, &drm.mode);
    else if (kind == consoleDisplayFramebuffer && fbdev.palette && !away)
        putPalette();
    wholePending = true;
}

void consoleDisplayPresent(bool pointerShown, int px, int py) {
    if (kind == consoleDisplayNone || away) return;
    const bool pointerMoved = pointerShown != pointerWasShown ||
                              (pointerShown && (px != pointerWasX || py != pointerWasY));
    if (pointerMoved) {
        if (pointerWasShown) markPointerTiles(pointerWasX, pointerWasY);
        if (pointerShown) markPointerTiles(px, py);
    }
    if (!wholePending && !surface::changed) return;
    static std::vector<drmModeClip> clips;
    clips.clear();
    if (wholePending) {
        blackScreen();
        sendArea(0, 0, screenWidth - 1, screenHeight - 1);
    } else {
        // Runs of changed tiles, band by band.
        for (int b = 0; b < surface::tileBands; b++) {
            const uint64_t* w = surface::changedTiles[b];
            if (!w[0] && !w[1]) continue;
            for (int t = 0; t < surface::tileColumns;) {
                if (!(w[t >> 6] >> (t & 63) & 1)) {
                    t++;
                    continue;
                }
                const int first = t;
                while (t < surface::tileColumns && (w[t >> 6] >> (t & 63) & 1))
                    t++;
                const int x1 = first * 8, x2 = t * 8 - 1, y1 = b * 8, y2 = b * 8 + 7;
                sendArea(x1, y1, x2, y2);
                const int s = fit.scale;
                clips.push_back({static_cast<uint16_t>(fit.x + x1 * s),
                                 static_cast<uint16_t>(fit.y + y1 * s),
                                 static_cast<uint16_t>(fit.x + (x2 + 1) * s),
                                 static_cast<uint16_t>(fit.y + (y2 + 1) * s)});
            }
        }
    }
    if (pointerShown) drawPointer(px, py);
    pointerWasShown = pointerShown;
    pointerWasX = px;
    pointerWasY = py;
    surface::forgetChanges();
    if (kind == consoleDisplayDrm && drm.dirtyWorks) {
        const bool all = wholePending || clips.size() > 256;
        const int r =
            all ? drmModeDirtyFB(drm.fd, drm.fb, nullptr, 0)
                : drmModeDirtyFB(drm.fd, drm.fb, clips.data(), static_cast<uint32_t>(clips.size()));
        if (r == -ENOSYS) drm.dirtyWorks = false;
    }
    wholePending = false;
}

void consoleDisplayDrain() {
    if (kind != consoleDisplayDrm) return;
    char events[1024];
    if (read(drm.fd, events, sizeof events) < 0) return;
}
