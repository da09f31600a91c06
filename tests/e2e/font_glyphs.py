#!/usr/bin/env python3
"""Glyphs read straight from a FONT file's records, not through the editor's loader.

usage: font_glyphs.py glyph FILE CODEPAGE HEIGHT CHAR    the glyph's rows in hex
       font_glyphs.py text FILE CODEPAGE HEIGHT CHAR     the rows as '#' and '.' lines
       font_glyphs.py others A B CODEPAGE HEIGHT CHAR    status 0 when every other glyph of
                                                         every font of A and B is the same
CHAR is the code, as 0x94 or 148.
"""
import struct
import sys


def places(path):
    """{(codepage, height): (offset, size)} of every font's bitmap in the file."""
    data = open(path, "rb").read()
    if data[:8] != b"\xffFONT   ":
        raise SystemExit(f"{path}: not a FONT file")
    fih = struct.unpack_from("<I", data, 19)[0]
    count = struct.unpack_from("<H", data, fih)[0]
    entry, out = fih + 2, {}
    for _ in range(count):
        _, following, _, _, codepage, _, info = struct.unpack_from("<HIH8sH6sI", data, entry)
        _, nfonts, _ = struct.unpack_from("<HHH", data, info)
        at = info + 6
        for _ in range(nfonts):
            height, _, _, _, chars = struct.unpack_from("<BBBBH", data, at)
            at += 6
            out[(codepage, height)] = (at, chars * height)
            at += chars * height
        entry = following
    return out


def fonts(path):
    """{(codepage, height): bitmap bytes} of every font in the file."""
    data = open(path, "rb").read()
    return {key: data[at:at + size] for key, (at, size) in places(path).items()}


def code(text):
    return int(text, 0)


def glyph(path, codepage, height, char):
    bitmap = fonts(path)[(int(codepage), int(height))]
    h, c = int(height), code(char)
    return bitmap[c * h:(c + 1) * h]


def main(argv):
    what = argv[1] if len(argv) > 1 else ""
    if what == "glyph" and len(argv) == 6:
        print(glyph(*argv[2:]).hex())
    elif what == "text" and len(argv) == 6:
        for row in glyph(*argv[2:]):
            print("".join("#" if row & (0x80 >> b) else "." for b in range(8)))
    elif what == "others" and len(argv) == 7:
        a, b = fonts(argv[2]), fonts(argv[3])
        key, h, c = (int(argv[4]), int(argv[5])), int(argv[5]), code(argv[6])
        if a.keys() != b.keys():
            print("the files hold other fonts")
            return 1
        for k in a:
            x, y = a[k], b[k]
            if k == key:
                x, y = x[:c * h] + x[(c + 1) * h:], y[:c * h] + y[(c + 1) * h:]
            if x != y:
                print(f"code page {k[0]} height {k[1]} differs")
                return 1
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
