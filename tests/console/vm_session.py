#!/usr/bin/env python3
"""The editor on a real Linux console: Debian's kernel in QEMU, the editor on tty1, driven by
QEMU's keys and mouse. After every step the screen must show, once the scale is undone,
exactly what the headless screen shows for the same session. Each way out must give the
terminal back (modes, DRM master, a shell that reads a typed line), SIGKILL's through vorla
--restore-console, and "use" must show what its lines printed in the editor's box and leave
the console showing text in the font that was used. Once on a DRM device, once on the kernel's
VESA framebuffer with gpm's mouse."""

import argparse
import base64
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import font_glyphs  # noqa: E402
import vm  # noqa: E402

# Keys by QEMU's name, with the PC key code the headless replay gets for them.
KEYS = {"up": 0x4800, "down": 0x5000, "left": 0x4B00, "right": 0x4D00, "spc": 0x3920,
        "ret": 0x1C0D, "backspace": 0x0E08, "tab": 0x0F09, "pgdn": 0x5100, "end": 0x4F00,
        "f4": 0x3E00, "f5": 0x3F00, "f10": 0x4400, "f12": 0x8600}
SCANS = {**{c: s for s, c in zip(range(0x10, 0x1A), "qwertyuiop")},
         **{c: s for s, c in zip(range(0x1E, 0x27), "asdfghjkl")},
         **{c: s for s, c in zip(range(0x2C, 0x33), "zxcvbnm")},
         **{c: s for s, c in zip(range(0x02, 0x0C), "1234567890")}, ".": 0x34}
QEMU_NAMES = {".": "dot"}


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


class Session:
    """One run of the editor on tty1, and the replay script of what was typed into it."""

    def __init__(self, t, number, args, env="", user=None, setup="", then=""):
        self.t, self.number, self.args = t, number, args
        self.machine = t.machine
        self.script = []
        self.x, self.y, self.buttons = 320, 240, 0
        self.last_want = None
        self.steps = 0
        command = f"{'env ' + env + ' ' if env else ''}vorla {args}"
        if user:
            # The user's own session on the terminal: su keeps it; the editor is its process,
            # or its shell's child where `then` follows it.
            script = f"{command}; {then}" if then else f"exec {command}"
            command = f"su -s /bin/sh {user} -c '{setup}{script}'"
        self.machine.sh(f"rm -f /tmp/*.{number}; cp /data/EGA.CPI /work/EGA.CPI; setsid -c session {number} "
                        f"{command} </dev/tty1 >/dev/tty1 2>&1 &")

    def pid(self):
        for _ in range(100):
            status, out = self.machine.sh(f"cat /tmp/pid.{self.number}", check=False)
            if status == 0 and out.strip():
                return int(out)
            time.sleep(0.1)
        raise Failure("the editor did not start")

    def expected(self):
        script = os.path.join(self.t.work, "script")
        with open(script, "w") as f:
            f.write("".join(line + "\n" for line in self.script))
        out = os.path.join(self.t.work, "want.ppm")
        r = subprocess.run([self.t.replay, "--console", script, out] + self.t.replay_args(self.args),
                           cwd=self.t.work, capture_output=True, text=True, timeout=120)
        check(r.returncode == 0, f"the headless replay failed: {r.stderr}")
        return vm.read_ppm(out)

    def shows(self, what, timeout=90):
        """The screen comes to show the headless picture of the session so far."""
        want = self.expected()
        deadline = time.time() + timeout
        while True:
            screen = self.machine.screendump()
            picture, how = vm.unscale(screen)
            if picture:
                count, first = vm.differences(picture, want)
                if count == 0:
                    break
                how = f"{count} pixels differ, {first} ({how})"
            if time.time() > deadline:
                stem = os.path.join(self.t.work, f"{self.t.name}-{self.number}-{what}")
                vm.write_ppm(stem + ".got.ppm", screen)
                vm.write_ppm(stem + ".want.ppm", want)
                raise Failure(f"{what}: the console does not show the headless picture: {how}"
                              f" (pictures in {stem}.*.ppm)")
            time.sleep(0.2)
        self.last_want = want
        self.t.geometry = (screen[0], screen[1], how)
        self.steps += 1

    def settle(self, what):
        """Waits for the step to show; one that changes nothing on the screen gets a pause."""
        if self.last_want is not None and self.expected() == self.last_want:
            time.sleep(1.0)
            return
        self.shows(what)

    def key(self, name, what=None):
        self.machine.sendkey(QEMU_NAMES.get(name, name))
        code = KEYS.get(name) or (SCANS[name] << 8 | ord(name))
        self.script.append(f"key {code:04x}")
        self.settle(what or name)

    def type(self, text):
        for c in text:
            self.key(c)

    def composed(self, names, line, what):
        """Keys that together type one character: line is what the replay gets for it."""
        for name in names[:-1]:
            self.machine.sendkey(name)
            time.sleep(0.5)
        self.machine.sendkey(names[-1])
        self.script.append(line)
        self.shows(what)

    def move(self, x, y):
        # Steps the PS/2 mouse sends as one packet each, every place on the way replayed.
        while (self.x, self.y) != (x, y):
            dx = max(-60, min(60, x - self.x))
            dy = max(-60, min(60, y - self.y))
            self.machine.mouse_move(dx, dy)
            self.x += dx
            self.y += dy
            self.script.append(f"mouse {self.x} {self.y} {self.buttons}")
            self.settle(f"pointer at ({self.x}, {self.y})")

    def button(self, bits):
        self.machine.mouse_button(bits)
        self.buttons = bits
        self.script.append(f"mouse {self.x} {self.y} {bits}")
        self.settle(f"buttons {bits} at ({self.x}, {self.y})")

    def click(self, bits, x, y):
        self.move(x, y)
        self.button(bits)
        self.button(0)

    def ended(self, timeout=120):
        """How the editor ended (its shell status), and the terminal's state after it."""
        deadline = time.time() + timeout
        while self.machine.sh(f"test -e /tmp/ended.{self.number}", check=False)[0] != 0:
            check(time.time() < deadline, "the editor did not end")
            time.sleep(0.2)
        status = int(self.machine.sh(f"cat /tmp/status.{self.number}")[1])
        state = self.machine.sh(f"cat /tmp/vt.{self.number}")[1]
        return status, state

    def given_back(self, how, status, want_status, line=None):
        """After the editor: its status, the terminal as before it, and a shell that reads
        the line typed next."""
        check(status == want_status, f"{how}: the status is {status}, not {want_status}")
        state = self.t.state_after(self.number)
        check(state == self.t.baseline,
              f"{how}: the terminal is not given back:\n{state}\nbut was\n{self.t.baseline}")
        # Given back by the editor itself, the terminal needs no note for a restore.
        notes = self.machine.sh("find /run/user -path '*/vorla/console/*'", check=False)[1]
        check(not notes.strip(), f"{how}: the editor left its note of the console: {notes}")
        line = line or f"typed{self.number}"
        for c in line:
            self.machine.sendkey("shift-" + c.lower() if c.isupper() else QEMU_NAMES.get(c, c))
        self.machine.sendkey("ret")
        deadline = time.time() + 60
        while self.machine.sh(f"test -e /tmp/line.{self.number}", check=False)[0] != 0:
            check(time.time() < deadline, f"{how}: no shell reads a typed line afterwards")
            time.sleep(0.2)
        got = self.machine.sh(f"cat /tmp/line.{self.number}")[1]
        check(got == line, f"{how}: the shell read {got!r}, not {line!r}")
        print(f"ok: {self.t.name}: {how}: status {status}, terminal given back, the shell "
              f"reads \"{got}\"", flush=True)


class Run:
    """One boot of the machine."""

    def __init__(self, args, name, append, screen=None):
        self.name, self.work = name, args.work
        self.replay = args.replay
        self.fixtures = args.fixtures
        self.machine = vm.boot(args.work, args.kit["kernel"], args.initrd,
                               "console=ttyS0 quiet " + append, name=name, screen=screen)
        self.baseline = self.machine.sh("vt_state")[1]
        check("keyboard=unicode" in self.baseline and "display=text" in self.baseline,
              f"the terminal does not start as a text console:\n{self.baseline}")
        self.geometry = None
        self.sessions = 0

    def replay_args(self, args):
        # The same name as in the guest, where the editor runs in /work with its copy.
        return args.split()

    def session(self, args="EGA.CPI", env="", user=None, setup="", then=""):
        self.sessions += 1
        return Session(self, self.sessions, args, env, user, setup, then)

    def state_after(self, number):
        return self.machine.sh(f"cat /tmp/vt.{number}")[1]

    def front(self):
        out = self.machine.sh("vt_state")[1]
        return int(out.split("front=")[1].split()[0])

    def stop(self):
        self.machine.stop()


def editing(s, t, mouse_steps=True):
    """Keys in both modes, code page and height, the mouse, a prompt and the key list."""
    s.shows("start")
    for k in ("down", "right", "right", "spc", "down", "ret", "up", "backspace", "tab",
              "right", "down", "tab", "pgdn", "end"):
        s.key(k)
    if mouse_steps:
        s.move(392, 184)     # over the height-16 grid: it becomes the current height
    s.click(1, 104, 56)      # sets pixel (5, 1) at height 8
    s.click(4, 120, 40)      # the middle button inverts (6, 0)
    s.move(320, 200)         # no region: the pointer shows again
    s.key("f5", "the number prompt")
    s.type("999")
    s.key("ret", "code page renumbered")
    s.key("f12", "the key list")
    s.key("spc", "the key list taken away")


def switching(s, t):
    """Alt+F2 puts tty2 in front with the console's own picture; Alt+F1 brings the editor
    back, the whole picture shown again."""
    s.machine.sendkey("alt-f2")
    deadline = time.time() + 60
    while t.front() != 2:
        check(time.time() < deadline, "Alt+F2 did not bring tty2 to the front")
        time.sleep(0.2)
    time.sleep(1)
    screen = s.machine.screendump()
    picture, _ = vm.unscale(screen)
    check(picture is None or vm.differences(picture, s.last_want)[0] > 0,
          "tty2 in front still shows the editor")
    s.machine.sendkey("alt-f1")
    deadline = time.time() + 60
    while t.front() != 1:
        check(time.time() < deadline, "Alt+F1 on tty2 did not bring tty1 back")
        time.sleep(0.2)
    s.shows("back from tty2")
    print(f"ok: {t.name}: Alt+F2 shows tty2 ({screen[0]} x {screen[1]}), Alt+F1 the editor again",
          flush=True)


def ending_question(s, t):
    """F10 with unsaved changes asks; n goes back; F10 and y end."""
    s.key("f10", "the question before unsaved work goes")
    s.key("n", "the question closed, the editor as it was")
    s.key("f10", "the question again")
    s.machine.sendkey("y")
    status, _ = s.ended()
    s.given_back("F10 with the question", status, 0)


def drm_run(args):
    t = Run(args, "drm", "vorla.display=drm vorla.mouse=mice", screen=(1024, 768))
    try:
        before = t.machine.screendump()
        s = t.session()
        editing(s, t)
        w, h, how = t.geometry
        check((w, h) == (1024, 768) and "scale 1 at (192, 144)" in how,
              f"the DRM screen is not kept in its own mode of 1024 x 768: {how}")
        print(f"ok: drm: {s.steps} steps equal to the headless screen ({how})", flush=True)
        switching(s, t)
        ending_question(s, t)
        after = t.machine.screendump()
        check(after[:2] == before[:2], f"the console's mode is {after[:2]}, not {before[:2]}")

        # F10 with nothing to ask: the plain way out; in the mode of old, asked for by name.
        s = t.session(env="VORLA_MODE=640x480")
        s.shows("start")
        w, h, how = t.geometry
        check((w, h) == (640, 480), f"VORLA_MODE=640x480 gives a screen of {w} x {h}")
        s.machine.sendkey("f10")
        s.given_back("F10", s.ended()[0], 0)
        print(f"ok: drm: VORLA_MODE=640x480 takes that mode ({how})", flush=True)

        font = use(t)
        restored_after_kill(t, font)
        # SIGINT takes the way of SIGTERM; a background job, as the editor is here, ignores it.
        for name in ("TERM", "HUP", "SEGV", "ABRT", "BUS"):
            killed(t, name)
    finally:
        t.stop()


def use(t):
    """F4 hands the code page to this very console: after F10 it shows text in the font
    that was saved, cell for cell."""
    s = t.session()
    s.shows("start")
    s.key("end")
    s.key("end", "height 16")
    s.key("spc", "a pixel of B inverted at height 16")
    s.key("f4", "the save prompt of use")
    s.type("used.cpi")
    s.machine.sendkey("ret")
    s.script.append(f"key {KEYS['ret']:04x}")
    # Back in its picture, the editor shows the two lines and what each printed in a box of its
    # own, across the screen, read cell by cell in its own font. The key that takes it away is
    # the box's alone.
    lines = ["mode con:cp prep=((437) used.cpi)",
             "vorla-mode: code page 437 prepared from used.cpi: fonts 8x16, 8x14 and 8x8",
             "mode con:cp sel=437",
             "vorla-mode: code page 437 selected: font 8x16"]
    want = box_rows("mode", lines)
    top = (480 - len(want) * 8) // 2 // 8
    deadline = time.time() + 120
    while True:
        picture, how = vm.unscale(s.machine.screendump())
        got = text_rows(picture)[top:top + len(want)] if picture else []
        if got == want:
            break
        if time.time() > deadline:
            shown = "\n".join(got) if got else how
            raise Failure(f"after use the editor's box does not show the mode lines:\n{shown}")
        time.sleep(0.5)
    print(f"ok: drm: after use the editor's box shows the mode lines and what they printed, at "
          f"text row {top}: \"{lines[1]}\"", flush=True)
    s.machine.sendkey("ret")
    s.shows("the editor after use", timeout=120)
    s.machine.sendkey("f10")
    status, _ = s.ended()
    saved = base64.b64decode(t.machine.sh("base64 /work/used.cpi")[1])
    path = os.path.join(t.work, "used.cpi")
    with open(path, "wb") as f:
        f.write(saved)
    # The shell echoes the typed line on the console, in the font used: B is the glyph edited.
    line = f"Bx{s.number}B"
    s.given_back("F10 after use", status, 0, line)
    font = font_glyphs.fonts(path)[(437, 16)]
    screen = t.machine.screendump()
    cells = find_text(screen, line, font)
    check(cells is not None, f"the console does not show \"{line}\" in the font used")
    print(f"ok: drm: after use the console shows \"{line}\" in the saved font, at cell "
          f"{cells}", flush=True)
    original = font_glyphs.fonts(os.path.join(t.fixtures, "EGA.CPI"))[(437, 16)]
    check(font[0x42 * 16:0x43 * 16] != original[0x42 * 16:0x43 * 16],
          "the saved B is the file's own: the edit did not reach the font")
    return font


def editor_font():
    """{8 rows: character} of the editor's own 8 x 8 font, from its readable data; where
    glyphs look alike, the printable character is the one read."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                        "platform", "fonts", "font8x8.txt")
    glyphs, code, rows = {}, None, []
    for line in open(path):
        line = line.strip()
        if line.startswith("0x"):
            code, rows = int(line.split()[0], 16), []
        elif code is not None and line and set(line) <= {"#", "."}:
            rows.append(sum(0x80 >> i for i, c in enumerate(line) if c == "#"))
            if len(rows) == 8:
                char = bytes([code]).decode("cp437")
                if bytes(rows) not in glyphs or (char.isprintable() and
                                                 not glyphs[bytes(rows)].isprintable()):
                    glyphs[bytes(rows)] = char
                code = None
    return glyphs


EDITOR_FONT = None


def text_rows(picture):
    """The picture as the 60 rows of 80 cells of 8 x 8 that the editor's texts are drawn in,
    each cell the character whose glyph its lit pixels are ("?" for none)."""
    global EDITOR_FONT
    EDITOR_FONT = EDITOR_FONT or editor_font()
    w, h, px = picture
    out = []
    for row in range(h // 8):
        text = ""
        for col in range(w // 8):
            bits = bytes(sum(0x80 >> x for x in range(8)
                             if px[((row * 8 + y) * w + col * 8 + x) * 3:
                                   ((row * 8 + y) * w + col * 8 + x) * 3 + 3] != b"\0\0\0")
                         for y in range(8))
            text += EDITOR_FONT.get(bits, "?")
        out.append(text)
    return out


def box_rows(title, lines):
    """The rows of the editor's list box holding these lines, as text_rows reads them."""
    edge = "\u2592" * 80
    rows = [edge[0] + title + edge[1 + len(title):]]
    rows += ["\u2592" + line.ljust(78) + "\u2592" for line in lines]
    rows.append(edge[:73] + "anykey" + edge[0])
    return rows


def restored_after_kill(t, font):
    """SIGKILL cannot be answered: an ordinary user's editor killed on tty1 leaves it in
    graphics, its keyboard giving key numbers and its settings raw. vorla --restore-console
    gives it back as the user had it (an 8-bit keyboard and no flow control here, neither of
    them what a console without a note gets): run by root from the serial line, and by the
    user's own shell on the terminal, naming none. Then a shell on it reads a typed line,
    which the console shows in its font."""
    m = t.machine
    # A user as logged in on the console: its terminal, the DRM device (logind's ACL) and the
    # input devices (the input group) its own.
    m.sh("mkdir -p /etc /work/user && printf 'root:x:0:0::/root:/bin/sh\\nuser:x:1000:1000::"
         "/work/user:/bin/sh\\n' >/etc/passwd && printf 'root:x:0:\\nuser:x:1000:\\n' "
         ">/etc/group && mkdir -m 0700 -p /run/user/1000 && chown 1000:1000 /run/user/1000 "
         "/work/user && chown 1000 /dev/tty1 && chmod o+rw /dev/dri/card0 && "
         "chmod o+r /dev/input/mice /dev/input/event* && kbd_mode -a -C /dev/tty1")
    note = "/run/user/1000/vorla/console/tty1"
    said = f"/dev/tty1 given back: text mode, 8-bit keyboard, the settings noted in {note}"
    for by_root in (True, False):
        who = "root from the serial line" if by_root else "the user's shell on the terminal"
        # A console's settings last only while it is open: set by the session itself.
        s = t.session("EGA.CPI", user="user",
                      setup="stty -ixon; export XDG_RUNTIME_DIR=/run/user/1000; ",
                      then="" if by_root else "vorla --restore-console >/tmp/restored 2>&1")
        s.shows("start")
        s.key("spc", "a change not saved")
        owner = m.sh(f"stat -c %u {note}", check=False)[1]
        check(owner == "1000", f"the user's editor left no note of its own in {note}: {owner}")
        m.sh("kill -KILL $(pidof vorla)")
        status, state = s.ended()
        if by_root:
            check(status == 128 + signal.SIGKILL, f"SIGKILL: the status is {status}")
            check(all(w in state for w in ("keyboard=mediumraw", "display=graphics",
                                           "switching=process")),
                  f"the killed editor left the terminal working:\n{state}")
            out = m.sh("vorla --restore-console /dev/tty1")[1]
            state = m.sh("vt_state")[1]
        else:
            check(status == 0, f"{who}: vorla --restore-console ended with {status}")
            out = m.sh("cat /tmp/restored && rm /tmp/restored")[1]
        check(out == said, f"{who}: vorla --restore-console said: {out}")
        want = t.baseline.replace("keyboard=unicode", "keyboard=xlate").replace("flow=1", "flow=0")
        check(state == want, f"{who}: vorla --restore-console left the terminal\n{state}\n"
                             f"not\n{want}")
        check(m.sh(f"test -e {note}", check=False)[0] != 0, f"{who}: the note used is still there")
        line = f"Bx{s.number}B"
        for c in line:
            m.sendkey("shift-" + c.lower() if c.isupper() else c)
        m.sendkey("ret")
        deadline = time.time() + 60
        while m.sh(f"test -e /tmp/line.{s.number}", check=False)[0] != 0:
            check(time.time() < deadline, f"{who}: after vorla --restore-console no shell reads "
                                          f"a typed line")
            time.sleep(0.2)
        got = m.sh(f"cat /tmp/line.{s.number}")[1]
        check(got == line, f"{who}: after vorla --restore-console the shell read {got!r}, not "
                           f"{line!r}")
        cells = find_text(m.screendump(), line, font)
        check(cells is not None, f"{who}: after vorla --restore-console the console does not "
                                 f"show \"{line}\" in its font")
        print(f"ok: drm: SIGKILL, then vorla --restore-console by {who}: the keyboard and "
              f"settings the user had, \"{got}\" read and shown at cell {cells}", flush=True)
    m.sh("kbd_mode -u -C /dev/tty1 && chown 0 /dev/tty1 && chmod o-rw /dev/dri/card0 && "
         "chmod o-r /dev/input/mice /dev/input/event*")


def find_text(screen, text, font, height=16):
    """Where text stands on a text console in this font: (column, row) of its first cell."""
    w, h, px = screen
    want = [font[ord(c) * height:(ord(c) + 1) * height] for c in text]

    def cell(col, row):
        rows = []
        for y in range(height):
            o = ((row * height + y) * w + col * 8) * 3
            line = px[o:o + 24]
            bits = 0
            for x in range(8):
                if line[x * 3:x * 3 + 3] != b"\0\0\0":
                    bits |= 0x80 >> x
            rows.append(bits)
        return bytes(rows)

    for row in range(h // height):
        for col in range(w // 8 - len(text) + 1):
            if cell(col, row) == want[0] and all(cell(col + i, row) == want[i]
                                                 for i in range(1, len(text))):
                return col, row
    return None


def killed(t, name):
    """A signal ends the editor: the ending ones write the unsaved work first, the crash
    ones end it by themselves; each gives the terminal back."""
    number = getattr(signal, "SIG" + name)
    s = t.session()
    s.shows("start")
    s.key("spc", "a change not saved")
    t.machine.sh(f"rm -rf /work/state/vorla/recovery; kill -{name} {s.pid()}")
    status, _ = s.ended()
    s.given_back(f"SIG{name}", status, 128 + number)
    if name in ("TERM", "HUP"):
        copies = t.machine.sh("ls /work/state/vorla/recovery 2>/dev/null", check=False)[1].split()
        check(copies, f"SIG{name} left no copy of the unsaved work")
        print(f"ok: drm: SIG{name} wrote the unsaved work to {copies[0]}", flush=True)


def gpm_running(t):
    """gpm's pid, from its pid file, once it is seen running with its control socket."""
    status, out = t.machine.sh("pid=$(cat /var/run/gpm.pid) && kill -0 \"$pid\" && "
                               "test -S /dev/gpmctl && echo \"$pid\"", check=False)
    check(status == 0 and out.strip().isdigit(), f"gpm does not run in the guest: {out}")
    return int(out)


def framebuffer_run(args):
    # VESA mode 0x31B: 1280 x 1024, so the picture is shown at twice its size, centred.
    t = Run(args, "fb", "vorla.display=fb vorla.mouse=gpm vga=0x31B")
    try:
        check(t.machine.sh("test -e /dev/dri/card0", check=False)[0] != 0,
              "the framebuffer machine has a DRM device")
        gpm = gpm_running(t)
        version = t.machine.sh("vorla --version </dev/tty1")[1]
        check("; mouse: /dev/input/event" in version,
              f"with gpm running the editor would not read the event device:\n{version}")
        print(f"ok: fb: gpm runs (pid {gpm}, /dev/gpmctl), and vorla --version says "
              f"\"{version.splitlines()[-1]}\"", flush=True)
        s = t.session()
        s.shows("start")
        w, h, how = t.geometry
        check((w, h) == (1280, 1024), f"the framebuffer is {w} x {h}, not 1280 x 1024")
        s.key("spc")
        s.key("right")
        s.click(1, 104, 56)
        check(gpm_running(t) == gpm, "gpm did not stay running beside the editor")
        print("ok: fb: a click in the grid set its pixel with gpm running", flush=True)
        s.move(320, 200)
        s.key("f12", "the key list")
        s.key("spc", "the key list taken away")
        print(f"ok: fb: {s.steps} steps equal to the headless screen ({how})", flush=True)
        switching(s, t)
        ending_question(s, t)
    finally:
        t.stop()


def keymap_run(args):
    """A screen of 1280 x 960 kept in its mode (the picture twice its size); dead keys through
    the keymap's accent table; a keymap loaded while away holds on return."""
    t = Run(args, "keys", "vorla.display=drm vorla.mouse=mice", screen=(1280, 960))
    try:
        t.machine.sh("loadkeys fr-latin1")
        s = t.session()
        s.shows("start")
        w, h, how = t.geometry
        check((w, h) == (1280, 960) and "scale 2 at (0, 0)" in how,
              f"the DRM screen is not kept in its own mode of 1280 x 960: {how}")
        s.click(1, 104, 56)
        print(f"ok: keys: {s.steps} steps equal to the headless screen ({how})", flush=True)
        # fr-latin1: the key right of P is a dead ^; then e.
        s.composed(["bracket_left", "e"], "text \u00ea", "dead ^ then e finds \u00ea")
        # The accent by itself, as a character of no key's place: not Space's edit.
        s.composed(["bracket_left", "spc"], "key 005e", "dead ^ then Space finds ^")
        print("ok: keys: with fr-latin1, dead ^ then e finds \u00ea, then Space finds ^",
              flush=True)
        # Away on tty2, a German keymap is loaded; back, the key right of L is \u00f6.
        s.machine.sendkey("alt-f2")
        deadline = time.time() + 60
        while t.front() != 2:
            check(time.time() < deadline, "Alt+F2 did not bring tty2 to the front")
            time.sleep(0.2)
        # console-data's "de" is the 7-bit one of old ([ where ö is); its Latin-1 one has ö.
        t.machine.sh("loadkeys de-latin1")
        s.machine.sendkey("alt-f1")
        while t.front() != 1:
            check(time.time() < deadline, "Alt+F1 on tty2 did not bring tty1 back")
            time.sleep(0.2)
        s.shows("back from tty2")
        s.composed(["semicolon"], "text \u00f6", "\u00f6 by the keymap loaded while away")
        print("ok: keys: loadkeys de-latin1 while away, then \u00f6 on return", flush=True)
        s.machine.sendkey("f10")
        status, _ = s.ended()
        t.machine.sh("loadkeys us")
        s.given_back("F10 after the keymaps", status, 0)
    finally:
        t.stop()


def text_run(args):
    """No framebuffer (nomodeset, no VESA mode): the refusal says why."""
    t = Run(args, "text", "vorla.display=text nomodeset")
    try:
        t.machine.sh("cp /data/EGA.CPI /work/; setsid -c session 1 sh -c "
                     "'vorla EGA.CPI 2>/tmp/err.1' </dev/tty1 >/dev/tty1 2>&1 &")
        deadline = time.time() + 120
        while t.machine.sh("test -e /tmp/ended.1", check=False)[0] != 0:
            check(time.time() < deadline, "the editor did not end")
            time.sleep(0.2)
        status = int(t.machine.sh("cat /tmp/status.1")[1])
        err = t.machine.sh("cat /tmp/err.1")[1]
        check(status == 400 % 256, f"without a framebuffer the status is {status}")
        check(err.startswith("vorla: no framebuffer on this console"),
              f"without a framebuffer the reason is not given: {err!r}")
        t.machine.sendkey("ret")
        print(f"ok: text: status {status}, and \"{err}\"", flush=True)
    finally:
        t.stop()


def main():
    p = argparse.ArgumentParser()
    for name in ("vorla", "replay", "state", "fixtures", "cache", "work"):
        p.add_argument("--" + name, required=True)
    args = p.parse_args()
    for name in ("vorla", "replay", "state", "fixtures", "cache", "work"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    bin_dir = os.path.dirname(args.vorla)
    programs = [args.vorla, os.path.join(bin_dir, "vorla-mode"), args.state]
    for program in programs:
        check(os.access(program, os.X_OK), f"{program} is not built")
    for tool in ("qemu-system-x86_64", "busybox", "apt-get", "dpkg-deb"):
        check(shutil.which(tool), f"{tool} is not installed (scripts/deps.sh test installs it)")
    shutil.copy(os.path.join(args.fixtures, "EGA.CPI"), args.work)
    args.kit = vm.assets(args.cache)
    args.initrd = os.path.join(args.work, "initrd.cpio")
    vm.build_initramfs(args.initrd, programs,
                       {"/data/EGA.CPI": os.path.join(args.fixtures, "EGA.CPI")}, args.kit)
    started = time.time()
    drm_run(args)
    framebuffer_run(args)
    keymap_run(args)
    text_run(args)
    print(f"ok: the console sessions took {time.time() - started:.0f} s", flush=True)


if __name__ == "__main__":
    try:
        main()
    except (Failure, vm.VmError) as e:
        print(f"FAIL: {e}", flush=True)
        sys.exit(1)
