#!/usr/bin/env python3
"""Peak memory and time of the converter and the editor on inputs made to read heavily.

usage: heavy_reads.py BIN_DIR [BIN_DIR...]

Each input is made in a scratch folder: a PNG of a few dozen bytes that declares the largest
sheet the reader accepts, one that ends after a chunk's length (1.5 GB) and name, a 64 KB gzip
stream holding one BDF line of 63 MiB, and two 10 GiB sparse files, one that begins like a
gzip stream and one like a FONT file. vorla-convert converts each to a FONT file and vorla (without a
display) loads each; every run's peak resident memory and time are printed beside their
limits. Build BIN_DIR without sanitizers (they add their own memory); the runs are started by
the first BIN_DIR's peak_rss, so that this interpreter's own memory does not count. Several
BIN_DIRs, say one built before a change, show their figures side by side.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

MEMORY_LIMIT_MB = 64
TIME_LIMIT_S = 1.0
SHEET_WIDTH, SHEET_HEIGHT = 8209, 16401  # 16 x 16 glyphs of 8 x 16 at scale 64
LONG_LINE = 63 << 20
SPARSE_SIZE = 10 << 30


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def largest_sheet_png():
    header = struct.pack(">IIBBBBB", SHEET_WIDTH, SHEET_HEIGHT, 8, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(64), 9)) + chunk(b"IEND", b""))


def png_claiming_a_chunk():
    """The largest sheet's header, then a chunk's length (1.5 GB) and name, and the file ends."""
    return largest_sheet_png()[:33] + struct.pack(">I", 0x5D000001) + b"tEXt"


def gzip_of_long_line():
    z = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    out = [z.compress(b"STARTFONT 2.1\nCOMMENT ")]
    piece = b"x" * (1 << 20)
    for _ in range(LONG_LINE >> 20):
        out.append(z.compress(piece))
    out.append(z.compress(b"\nFONTBOUNDINGBOX 8 16 0 -4\nCHARS 0\nENDFONT\n"))
    out.append(z.flush())
    return b"".join(out)


def make_inputs(folder):
    inputs = []
    png = os.path.join(folder, "sheet.png")
    with open(png, "wb") as f:
        f.write(largest_sheet_png())
    inputs.append(("PNG declaring the largest sheet", png, ["-c", "437"]))
    claim = os.path.join(folder, "claim.png")
    with open(claim, "wb") as f:
        f.write(png_claiming_a_chunk())
    inputs.append(("PNG chunk claiming 1.5 GB", claim, ["-c", "437"]))
    line = os.path.join(folder, "line.bdf.gz")
    with open(line, "wb") as f:
        f.write(gzip_of_long_line())
    inputs.append(("gzip of one 63 MiB BDF line", line, []))
    sparse = os.path.join(folder, "sparse.psf.gz")
    with open(sparse, "wb") as f:
        f.write(b"\x1f\x8b\x08\x00")
        f.truncate(SPARSE_SIZE)
    inputs.append(("10 GiB sparse file", sparse, []))
    sparse_font = os.path.join(folder, "sparse.cpi")
    with open(sparse_font, "wb") as f:
        f.write(b"\xffFONT   ")
        f.truncate(SPARSE_SIZE)
    inputs.append(("10 GiB sparse FONT file", sparse_font, []))
    return inputs


def measure(runner, argv, env):
    out = subprocess.run([runner] + argv, env=env, capture_output=True, text=True, check=True)
    status, kib, seconds = out.stdout.split()
    return int(status), int(kib) / 1024, float(seconds)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    runner = os.path.join(sys.argv[1], "peak_rss")
    over = False
    with tempfile.TemporaryDirectory() as folder:
        inputs = make_inputs(folder)
        print(f"{'input':34} {'size':>10} {'program':14} {'status':>6} "
              f"{'peak MB':>8} {'limit':>6} {'time s':>7} {'limit':>6}  build")
        for name, path, options in inputs:
            size = os.path.getsize(path)
            for bin_dir in sys.argv[1:]:
                runs = [("vorla-convert", [os.path.join(bin_dir, "vorla-convert")] + options +
                         [path, os.path.join(folder, "out.cpi")]),
                        ("vorla", [os.path.join(bin_dir, "vorla"), path])]
                for program, argv in runs:
                    status, peak, seconds = measure(runner, argv, env)
                    flag = ""
                    if peak >= MEMORY_LIMIT_MB or seconds >= TIME_LIMIT_S:
                        flag, over = "  over", True
                    print(f"{name:34} {size:>10} {program:14} {status:>6} {peak:>8.1f} "
                          f"{MEMORY_LIMIT_MB:>6} {seconds:>7.3f} {TIME_LIMIT_S:>6}  "
                          f"{bin_dir}{flag}")
                if os.path.exists(os.path.join(folder, "out.cpi")):
                    os.remove(os.path.join(folder, "out.cpi"))
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
