#!/usr/bin/env python3
"""The idle editor on a real Linux console (Debian's kernel in QEMU, the DRM path): how often
it wakes up and how much CPU it takes while nothing happens, the pointer resting outside
every region and then over a glyph grid. The floor is a process that sleeps until an event:
0 wake-ups and no CPU.
  idle_wakeups.py --vorla VORLA --state VT_STATE --fixtures DIR --cache DIR --work DIR
                  [--seconds 30] [--runs 3]
A wake-up is a voluntary context switch of any of its threads."""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "console"))
import vm  # noqa: E402

MEASURE = ("s0=$(cat /proc/{pid}/task/*/status | awk '/^voluntary_ctxt_switches/ {{n += $2}} "
           "END {{print n}}'); c0=$(cat /proc/{pid}/task/*/schedstat | awk '{{n += $1}} END "
           "{{print n}}'); t0=$(cat /proc/uptime | cut -d' ' -f1); sleep {seconds}; "
           "s1=$(cat /proc/{pid}/task/*/status | awk '/^voluntary_ctxt_switches/ {{n += $2}} "
           "END {{print n}}'); c1=$(cat /proc/{pid}/task/*/schedstat | awk '{{n += $1}} END "
           "{{print n}}'); t1=$(cat /proc/uptime | cut -d' ' -f1); "
           "awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v t0=$t0 -v t1=$t1 "
           "'BEGIN {{ t = t1 - t0; printf \"%.3f %.4f\", s / t, 100 * c / (t * 1e9) }}'")


def main():
    p = argparse.ArgumentParser()
    for name in ("vorla", "state", "fixtures", "cache", "work"):
        p.add_argument("--" + name, required=True)
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    kit = vm.assets(a.cache)
    initrd = os.path.join(a.work, "initrd.cpio")
    vm.build_initramfs(initrd, [a.vorla, os.path.join(os.path.dirname(a.vorla), "vorla-mode"),
                                a.state],
                       {"/data/EGA.CPI": os.path.join(a.fixtures, "EGA.CPI")}, kit)
    machine = vm.boot(a.work, kit["kernel"], initrd,
                      "console=ttyS0 quiet vorla.display=drm vorla.mouse=mice", name="idle")
    results = {"outside": [], "grid": []}
    try:
        for run in range(1, a.runs + 1):
            machine.sh(f"cp /data/EGA.CPI /work/; setsid -c session {run} vorla EGA.CPI "
                       f"</dev/tty1 >/dev/tty1 2>&1 &")
            # Started when the editor holds the terminal in graphics mode (the screen keeps its
            # own mode).
            deadline = time.time() + 120
            while "display=graphics" not in machine.sh("vt_state")[1]:
                if time.time() > deadline:
                    raise vm.VmError("the editor did not take the screen")
                time.sleep(0.5)
            time.sleep(2)
            pid = int(machine.sh(f"cat /tmp/pid.{run}")[1])
            line = []
            # The pointer starts in the middle of the screen, over no region.
            for place, (dx, dy) in (("outside", (0, 0)), ("grid", (-240, -160))):
                if dx or dy:
                    for _ in range(4):
                        machine.mouse_move(dx // 4, dy // 4)
                time.sleep(3)
                out = machine.sh(MEASURE.format(pid=pid, seconds=a.seconds),
                                 timeout=a.seconds + 60)[1].split()
                results[place].append((float(out[0]), float(out[1])))
                line.append(f"{place} {out[0]} wake-ups/s, {out[1]} % CPU")
            # Nothing was changed, so F10 asks nothing; the shell after it reads a line.
            machine.sendkey("f10")
            machine.sh(f"for i in $(seq 300); do [ -e /tmp/ended.{run} ] && break; sleep 0.2; "
                       f"done; test -e /tmp/ended.{run}", timeout=90)
            machine.sendkey("ret")
            machine.sh(f"for i in $(seq 300); do [ -e /tmp/line.{run} ] && break; sleep 0.2; "
                       f"done; test -e /tmp/line.{run}", timeout=90)
            print(f"run {run}: " + ", ".join(line), flush=True)
    finally:
        machine.stop()
    for place, what in (("outside", "pointer over no region"), ("grid", "pointer over a grid")):
        w = sorted(r[0] for r in results[place])
        c = sorted(r[1] for r in results[place])
        print(f"console, {what}, {a.seconds} s x {a.runs}: wake-ups per second min {w[0]:.3f} "
              f"median {w[len(w) // 2]:.3f} (floor 0); CPU % of one core min {c[0]:.4f} "
              f"median {c[len(c) // 2]:.4f} (floor 0)", flush=True)


if __name__ == "__main__":
    try:
        main()
    except vm.VmError as e:
        print(f"FAIL: {e}")
        sys.exit(1)
