"""Debian's kernel in QEMU with a small initramfs: programs on a real Linux console, driven
through QEMU's monitor (keys, mouse, screen dumps) and a shell on the second serial port.
Shared by the console session test and the idle benchmark."""

import fcntl
import os
import re
import shutil
import socket
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GCONV = "/usr/lib/x86_64-linux-gnu/gconv"


class VmError(Exception):
    pass


def log(text):
    print(text, flush=True)


# ---- What the machine boots: the kernel package, gpm, the initramfs.

def _apt_download(package, folder):
    """Fetches a Debian package into folder by its name; the lists are renewed once if the
    version they name is gone from the archive."""
    for attempt in range(2):
        r = subprocess.run(["apt-get", "download", package], cwd=folder,
                           capture_output=True, text=True)
        if r.returncode == 0:
            for name in os.listdir(folder):
                if name.startswith(package + "_") and name.endswith(".deb"):
                    return os.path.join(folder, name)
        if attempt == 0:
            subprocess.run(["apt-get", "update", "-qq"], capture_output=True)
    raise VmError(f"cannot download the Debian package {package}: {r.stderr.strip()}")


# Unpacked beside the kernel: the mouse daemon, and loadkeys with the keymaps it loads (and
# kbd_mode).
PACKAGES = ("gpm", "kbd", "console-data")


def assets(cache):
    """The kernel image, its modules folder, gpm's files, loadkeys and the keymaps, unpacked
    once into cache."""
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(cache, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        root = os.path.join(cache, "root")
        # Named by what it holds, so that a cache unpacked with fewer packages is made again.
        done = os.path.join(cache, "unpacked-" + "-".join(PACKAGES))
        if not os.path.exists(done):
            shutil.rmtree(root, ignore_errors=True)
            debs = os.path.join(cache, "debs")
            shutil.rmtree(debs, ignore_errors=True)
            os.makedirs(debs)
            meta = _apt_download("linux-image-amd64", debs)
            depends = subprocess.run(["dpkg-deb", "-f", meta, "Depends"], capture_output=True,
                                     text=True, check=True).stdout
            image = re.search(r"(linux-image-[0-9][^ ,]*-amd64)", depends)
            if not image:
                raise VmError(f"linux-image-amd64 names no kernel: {depends}")
            for package in (image.group(1),) + PACKAGES:
                deb = _apt_download(package, debs)
                subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
            shutil.rmtree(debs)
            open(done, "w").close()
    kernels = sorted(f for f in os.listdir(os.path.join(root, "boot")) if f.startswith("vmlinuz-"))
    if not kernels:
        raise VmError(f"no kernel unpacked in {root}/boot")
    version = kernels[-1][len("vmlinuz-"):]
    return {"kernel": os.path.join(root, "boot", kernels[-1]),
            "modules": os.path.join(root, "lib", "modules", version),
            "gpm": os.path.join(root, "usr", "sbin", "gpm"),
            "loadkeys": os.path.join(root, "bin", "loadkeys"),
            "kbd_mode": os.path.join(root, "bin", "kbd_mode"),
            "keymaps": os.path.join(root, "usr", "share", "keymaps")}


def _libraries(program):
    """The shared libraries a program loads, the dynamic loader among them."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.search(r"(/\S+)", line.split("=>")[-1])
        if m and os.path.exists(m.group(1)):
            found.append(m.group(1))
    return found


def _copy(source, root, target=None):
    target = os.path.join(root, (target or source).lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy2(os.path.realpath(source), target)


def _module_order(modules, names):
    """The module files to load for these modules, each after the ones it needs (from the
    "depends=" of each module's .modinfo: the package ships no modules.dep)."""
    files = {}
    for folder, _, entries in os.walk(os.path.join(modules, "kernel")):
        for entry in entries:
            if entry.endswith(".ko"):
                files[entry[:-3].replace("-", "_")] = os.path.join(folder, entry)
    order = []

    def add(name):
        name = name.replace("-", "_")
        if name not in files:
            raise VmError(f"the kernel has no module {name}")
        with open(files[name], "rb") as f:
            data = f.read()
        at = data.find(b"\0depends=")
        needs = data[at + 9:data.index(b"\0", at + 1)].decode() if at >= 0 else ""
        for n in filter(None, needs.split(",")):
            add(n)
        if files[name] not in order:
            order.append(files[name])

    for name in names:
        add(name)
    return order


def build_initramfs(out, programs, files, kit):
    """A cpio archive: busybox, the programs in /opt/vorla/bin with their libraries, gpm,
    kbd_mode and loadkeys with the keymaps, glibc's code page tables, the modules for the bochs
    display, the PS/2 mouse and its event device, the guest's scripts and files (target path:
    source path)."""
    root = out + ".root"
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    busybox = shutil.which("busybox") or "/bin/busybox"
    _copy(busybox, root, "/bin/busybox")
    for program in programs:
        _copy(program, root, "/opt/vorla/bin/" + os.path.basename(program))
    helpers = [kit["gpm"], kit["loadkeys"], kit["kbd_mode"]]
    for helper in helpers:
        _copy(helper, root, "/opt/vorla/bin/" + os.path.basename(helper))
    for program in list(programs) + helpers:
        for lib in _libraries(program):
            _copy(lib, root)
    shutil.copytree(GCONV, os.path.join(root, GCONV.lstrip("/")))
    shutil.copytree(kit["keymaps"], os.path.join(root, "usr/share/keymaps"), symlinks=True)
    for group, names in (("display", ["bochs"]), ("mouse", ["psmouse", "evdev"])):
        order = _module_order(kit["modules"], names)
        for path in order:
            _copy(path, root, "/modules/" + os.path.basename(path))
        with open(os.path.join(root, "modules", group), "w") as f:
            f.write("\n".join(os.path.basename(p) for p in order) + "\n")
    for name in ("init", "agent", "session"):
        _copy(os.path.join(HERE, f"guest_{name}.sh"), root, f"/{name}" if name == "init" else f"/bin/{name}")
        os.chmod(os.path.join(root, name if name == "init" else f"bin/{name}"), 0o755)
    for target, source in files.items():
        _copy(source, root, target)
    _write_cpio(out, root)
    shutil.rmtree(root)


def _write_cpio(out, root):
    """The folder as a cpio archive in the kernel's "newc" format."""
    def entry(f, name, mode, data=b""):
        nonlocal inode
        inode += 1
        fields = [inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0]
        header = b"070701" + b"".join(b"%08X" % v for v in fields) + name.encode() + b"\0"
        f.write(header + b"\0" * (-len(header) % 4))
        f.write(data + b"\0" * (-len(data) % 4))

    inode = 0
    with open(out, "wb") as f:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            rel = os.path.relpath(folder, root)
            if rel != ".":
                entry(f, rel, 0o040755)
            for name in sorted(files):
                path = os.path.join(folder, name)
                target = os.path.relpath(path, root)
                if os.path.islink(path):
                    entry(f, target, 0o120777, os.readlink(path).encode())
                else:
                    with open(path, "rb") as src:
                        entry(f, target, 0o100000 | (os.stat(path).st_mode & 0o7777), src.read())
            for name in dirs:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    entry(f, os.path.relpath(path, root), 0o120777, os.readlink(path).encode())
        entry(f, "TRAILER!!!", 0)


# ---- The machine.

_kvm_answer = {}


def kvm_usable(kernel, work):
    """Whether KVM runs a guest here. /dev/kvm may open in a container where a guest under it
    never runs, so the kernel is booted once with a few seconds to print its first line on the
    serial port; the answer is kept for the run."""
    if kernel in _kvm_answer:
        return _kvm_answer[kernel]
    answer = False
    if os.access("/dev/kvm", os.R_OK | os.W_OK):
        out = os.path.join(work, "kvm-probe.log")
        proc = subprocess.Popen(["qemu-system-x86_64", "-machine", "pc", "-accel", "kvm", "-m",
                                 "256", "-kernel", kernel, "-append",
                                 "console=ttyS0 earlyprintk=ttyS0 panic=-1", "-display", "none",
                                 "-nic", "none", "-no-reboot", "-serial", "file:" + out],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        started = time.time()
        while time.time() - started < 5 and proc.poll() is None and not answer:
            time.sleep(0.1)
            try:
                with open(out, "rb") as f:
                    answer = b"Linux version" in f.read()
            except OSError:
                pass
        proc.kill()
        proc.wait()
        log(f"KVM {'runs' if answer else 'does not run'} a guest here "
            f"(asked in {time.time() - started:.1f} s)")
    _kvm_answer[kernel] = answer
    return answer


class Vm:
    """One QEMU run. The guest's shell on the second serial port runs commands; the monitor
    types keys, moves the mouse and dumps the screen."""

    def __init__(self, work, kernel, initrd, append, accel, name="vm", screen=None):
        self.work, self.kernel, self.initrd = work, kernel, initrd
        self.append, self.accel, self.name = append, accel, name
        self.screen = screen
        self.proc = None
        self.agent = self.monitor_sock = None
        self.agent_buffer = b""
        self.dumps = 0

    def _display(self):
        # A screen of this size (w, h) says it prefers its own mode, as a flat panel does.
        if not self.screen:
            return ["-vga", "std"]
        w, h = self.screen
        return ["-vga", "none", "-device", f"VGA,edid=on,xres={w},yres={h}"]

    def _connect(self, path, deadline):
        while True:
            if self.proc.poll() is not None:
                raise VmError(f"QEMU ended at start: {self._tail()}")
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(path)
                return s
            except OSError:
                s.close()
                if time.time() > deadline:
                    raise VmError(f"QEMU's socket {path} did not come")
                time.sleep(0.05)

    def _tail(self):
        try:
            with open(os.path.join(self.work, self.name + "-console.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def start(self, boot_timeout):
        agent = os.path.join(self.work, self.name + "-agent.sock")
        monitor = os.path.join(self.work, self.name + "-monitor.sock")
        for p in (agent, monitor):
            if os.path.exists(p):
                os.unlink(p)
        cmd = ["qemu-system-x86_64", "-machine", "pc", "-accel", self.accel, "-m", "1024",
               "-smp", "1", "-kernel", self.kernel, "-initrd", self.initrd,
               "-append", self.append] + self._display() + ["-display", "none", "-nic", "none",
               "-no-reboot",
               "-serial", "file:" + os.path.join(self.work, self.name + "-console.log"),
               "-chardev", f"socket,id=agent,path={agent},server=on,wait=on",
               "-serial", "chardev:agent",
               "-monitor", f"unix:{monitor},server=on,wait=off"]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL,
                                     stdout=open(os.path.join(self.work, self.name + "-qemu.log"), "w"),
                                     stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        self.agent = self._connect(agent, deadline)
        self.monitor_sock = self._connect(monitor, deadline)
        self._monitor_read()
        self._agent_until(b"@@ready\n", time.time() + boot_timeout)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for s in (self.agent, self.monitor_sock):
            if s:
                s.close()

    # The guest's shell.
    def _agent_until(self, marker, deadline):
        while marker not in self.agent_buffer:
            left = deadline - time.time()
            if left <= 0:
                raise VmError(f"the guest did not answer in time (waiting for {marker!r}); "
                              f"console:\n{self._tail()}")
            self.agent.settimeout(left)
            try:
                data = self.agent.recv(65536)
            except socket.timeout:
                continue
            if not data:
                raise VmError(f"the guest's serial line closed; console:\n{self._tail()}")
            self.agent_buffer += data
        before, _, self.agent_buffer = self.agent_buffer.partition(marker)
        return before

    def sh(self, command, timeout=60, check=True):
        """Runs a shell command in the guest; its status and what it printed. The line goes in
        small pieces, and one that still lost bytes is sent again, not run."""
        for _ in range(5):
            line = f"{len(command)} {command}\n".encode()
            for i in range(0, len(line), 8):
                self.agent.sendall(line[i:i + 8])
                time.sleep(0.002)
            before = self._agent_until(b"@@", time.time() + timeout)
            tag = self._agent_until(b"\n", time.time() + 5).decode(errors="replace")
            if tag.startswith("end "):
                break
        else:
            raise VmError(f"the guest's serial line garbles `{command}`")
        status = int(tag[4:])
        before = before[:-1] if before.endswith(b"\n") else before
        text = before.decode(errors="replace")
        if check and status != 0:
            raise VmError(f"in the guest, `{command}` failed with {status}: {text}")
        return status, text

    # The monitor.
    def _monitor_read(self, timeout=60):
        data = b""
        self.monitor_sock.settimeout(timeout)
        while not data.endswith(b"(qemu) "):
            chunk = self.monitor_sock.recv(65536)
            if not chunk:
                raise VmError("QEMU's monitor closed")
            data += chunk
        return data.decode(errors="replace")

    def monitor(self, command):
        self.monitor_sock.sendall(command.encode() + b"\n")
        return self._monitor_read()

    def sendkey(self, name):
        self.monitor("sendkey " + name)

    def mouse_move(self, dx, dy):
        self.monitor(f"mouse_move {dx} {dy}")

    def mouse_button(self, bits):
        self.monitor(f"mouse_button {bits}")

    def screendump(self):
        """The screen as (width, height, RGB bytes)."""
        self.dumps += 1
        path = os.path.join(self.work, f"{self.name}-dump.ppm")
        if os.path.exists(path):
            os.unlink(path)
        self.monitor("screendump " + path)
        for _ in range(100):
            if os.path.exists(path):
                try:
                    return read_ppm(path)
                except (ValueError, IndexError):
                    pass
            time.sleep(0.05)
        raise VmError("screendump wrote no picture")


def boot(work, kernel, initrd, append, name="vm", tries=3, screen=None):
    """A started machine. KVM where it runs a guest, plain emulation otherwise and as the
    fallback, each tried again when a boot fails."""
    plans = ([("kvm", 20)] if kvm_usable(kernel, work) else []) + [("tcg", 180)] * tries
    errors = []
    for accel, timeout in plans:
        vm = Vm(work, kernel, initrd, append, accel, name, screen)
        started = time.time()
        try:
            vm.start(timeout)
            log(f"{name}: booted with {accel} in {time.time() - started:.1f} s")
            return vm
        except (VmError, OSError) as e:
            vm.stop()
            errors.append(f"{accel}: {e}")
            log(f"{name}: boot with {accel} failed: {str(e)[:2000]}")
    raise VmError("the machine did not boot:\n" + "\n".join(errors))


# ---- Pictures.

def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] != b"\n":
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit PPM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[i + 1:i + 1 + w * h * 3]
    if len(pixels) != w * h * 3:
        raise ValueError(f"{path}: cut short")
    return w, h, pixels


def write_ppm(path, picture):
    w, h, pixels = picture
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h) + pixels)


def unscale(picture, width=640, height=480):
    """The 640 x 480 picture inside a screen that shows it scaled by a whole factor and
    centred on black, or a text saying why it is not there."""
    w, h, px = picture
    scale = max(1, min(w // width, h // height))
    x0, y0 = (w - width * scale) // 2, (h - height * scale) // 2
    row = w * 3
    # The margins are black.
    for y in range(h):
        line = px[y * row:(y + 1) * row]
        if y < y0 or y >= y0 + height * scale:
            if line.count(0) != row:
                return None, f"the margin row {y} is not black"
        elif line[:x0 * 3].count(0) != x0 * 3 or line[(x0 + width * scale) * 3:].count(0) != \
                row - (x0 + width * scale) * 3:
            return None, f"the margins of row {y} are not black"
    out = bytearray(width * height * 3)
    for y in range(height):
        for k in range(scale):
            sy = y0 + y * scale + k
            line = px[sy * row + x0 * 3: sy * row + (x0 + width * scale) * 3]
            if scale == 1:
                if k == 0:
                    out[y * width * 3:(y + 1) * width * 3] = line
                continue
            # Every screen pixel of a picture pixel has its colour.
            for x in range(width):
                p = line[x * scale * 3:x * scale * 3 + 3]
                if line[x * scale * 3:(x + 1) * scale * 3] != p * scale:
                    return None, f"picture pixel ({x}, {y}) is not {scale} x {scale} of one colour"
                if k == 0:
                    out[(y * width + x) * 3:(y * width + x) * 3 + 3] = p
                elif out[(y * width + x) * 3:(y * width + x) * 3 + 3] != p:
                    return None, f"picture pixel ({x}, {y}) is not {scale} x {scale} of one colour"
    return (width, height, bytes(out)), f"scale {scale} at ({x0}, {y0}) on {w} x {h}"


def differences(a, b):
    """How many pixels of two pictures of one size differ, and the first of them."""
    w, h, pa = a
    pb = b[2]
    if (w, h) != (b[0], b[1]):
        return w * h, f"sizes {w} x {h} and {b[0]} x {b[1]}"
    if pa == pb:
        return 0, ""
    count, first = 0, None
    for i in range(0, len(pa), 3):
        if pa[i:i + 3] != pb[i:i + 3]:
            count += 1
            if first is None:
                first = ((i // 3) % w, (i // 3) // w, pa[i:i + 3].hex(), pb[i:i + 3].hex())
    return count, f"first at {first[:2]}: {first[2]} against {first[3]}"
