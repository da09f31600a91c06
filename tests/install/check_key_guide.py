#!/usr/bin/env python3
"""The guide's key table against the keys the program handles.

usage: check_key_guide.py README.md SRC_DIR

The program's keys are the scan codes of the rows of its command table,
SRC_DIR/app/commands.cpp, each named in SRC_DIR/platform/keys.h, and its Ctrl+letter rows
(ctrlChar('Z') with modCtrl, and modShift for Ctrl+Shift+Z); the guide's are the first
column of the README table whose header starts with "Key". Every handled key must be in the
guide, and the guide must name no key that is not handled. Exit status 0 when both agree, 1
with one line per difference, 2 when a file cannot be read.
"""
import pathlib
import re
import sys

# PC scan codes and the names a guide uses for them.
SCAN_NAMES = {
    0x01: "Esc", 0x0E: "Backspace", 0x0F: "Tab", 0x1C: "Enter", 0x39: "Space",
    0x3B: "F1", 0x3C: "F2", 0x3D: "F3", 0x3E: "F4", 0x3F: "F5",
    0x40: "F6", 0x41: "F7", 0x42: "F8", 0x43: "F9", 0x44: "F10", 0x85: "F11", 0x86: "F12",
    0x47: "Home", 0x48: "Up", 0x49: "PgUp", 0x4B: "Left", 0x4D: "Right",
    0x4F: "End", 0x50: "Down", 0x51: "PgDn", 0x52: "Ins", 0x53: "Del",
}
# The keys whose Ctrl combination the PC keyboard gives a code of its own (Ctrl+Up is 0x8D),
# so that to the program it is another key than the key alone.
CTRL_CODES = {
    "Home": 0x77, "Up": 0x8D, "PgUp": 0x84, "Left": 0x73, "Right": 0x74, "End": 0x75,
    "Down": 0x91, "PgDn": 0x76, "Ins": 0x92, "Del": 0x93, "Tab": 0x94,
}
for base, code in CTRL_CODES.items():
    SCAN_NAMES[code] = "Ctrl+" + base
for code, letters in ((0x10, "QWERTYUIOP"), (0x1E, "ASDFGHJKL"), (0x2C, "ZXCVBNM")):
    for i, letter in enumerate(letters):
        SCAN_NAMES[code + i] = letter
for i, digit in enumerate("1234567890"):
    SCAN_NAMES[0x02 + i] = digit

SYNONYMS = {
    "escape": "Esc", "return": "Enter", "spacebar": "Space", "space bar": "Space",
    "page up": "PgUp", "pageup": "PgUp", "page down": "PgDn", "pagedown": "PgDn",
    "insert": "Ins", "delete": "Del", "up arrow": "Up", "down arrow": "Down",
    "left arrow": "Left", "right arrow": "Right", "↑": "Up", "↓": "Down", "←": "Left", "→": "Right",
}
NAMES = {name.lower(): name for name in SCAN_NAMES.values()}
NAMES.update(SYNONYMS)

SCAN_CONSTANT = re.compile(r"\b(scan\w+)\s*=\s*(0x[0-9A-Fa-f]+)")
TABLE_ROW = re.compile(r"\{\s*(scan\w+)\s*,([^{}]*)\}")
CTRL_CHAR = re.compile(r"ctrlChar\(\s*'([A-Za-z])'\s*\)")


def ctrl_name(letter, shift, alt):
    """The one spelling of a Ctrl+letter key: Ctrl+Z, Ctrl+Shift+Z."""
    return "Ctrl+" + ("Shift+" if shift else "") + ("Alt+" if alt else "") + letter.upper()


def without_comments(path):
    return re.sub(r"//[^\n]*|/\*.*?\*/", "", path.read_text(encoding="utf-8"), flags=re.S)


def program_keys(src_dir):
    """Scan code, or the name of a Ctrl+letter key, -> where the table handles it; and the
    rows whose scan name keys.h lacks."""
    src = pathlib.Path(src_dir)
    codes = {m.group(1): int(m.group(2), 16)
             for m in SCAN_CONSTANT.finditer(without_comments(src / "platform" / "keys.h"))}
    table = src / "app" / "commands.cpp"
    text = without_comments(table)
    keys, unnamed = {}, []
    for match in TABLE_ROW.finditer(text):
        where = f"{table.name}:{text.count(chr(10), 0, match.start()) + 1}"
        name, rest = match.group(1), match.group(2)
        ctrl = CTRL_CHAR.search(rest)
        if ctrl:
            keys.setdefault(ctrl_name(ctrl.group(1), "modShift" in rest, "modAlt" in rest), where)
            continue
        if name == "scanNone":
            continue
        if name not in codes:
            unnamed.append(f"{where}: {name} is not a scan code of keys.h")
            continue
        keys.setdefault(codes[name], where)
    return keys, unnamed


def cells(row):
    row = row.strip()
    if row.startswith("|"):
        row = row[1:]
    if row.endswith("|"):
        row = row[:-1]
    return [c.strip() for c in re.split(r"(?<!\\)\|", row)]


def guide_rows(readme):
    """First-column cells of the key table, with their line numbers."""
    lines = pathlib.Path(readme).read_text(encoding="utf-8").splitlines()
    for i, line in enumerate(lines):
        if not line.lstrip().startswith("|") or i + 1 >= len(lines):
            continue
        header = cells(line)
        if not header or header[0].strip("* ").lower() not in ("key", "keys"):
            continue
        if not re.fullmatch(r"\|?[\s:|-]+\|?", lines[i + 1].strip()):
            continue
        rows = []
        for j in range(i + 2, len(lines)):
            if not lines[j].lstrip().startswith("|"):
                break
            rows.append((j + 1, cells(lines[j])[0]))
        return rows
    return None


def key_names(cell):
    """The keys one cell names: "F1", "Up, Down", "F1 to F10", "Shift+Tab", "`Home`", "Ctrl+Up"."""
    text = re.sub(r"[`*]|<kbd>|</kbd>", "", cell).strip()
    found, unknown = [], []
    for part in re.split(r"\s*(?:,|/|;|\bor\b|\band\b)\s*", text):
        part = part.strip()
        if not part:
            continue
        span = re.fullmatch(r"F(\d+)\s*(?:to|-|–|\.\.)\s*F(\d+)", part, re.I)
        if span:
            found += [f"F{n}" for n in range(int(span.group(1)), int(span.group(2)) + 1)]
            continue
        # A modifier gives the same scan code: Shift+Tab is Tab to the program. Only Ctrl with
        # a letter is a key of its own (Ctrl+Z), and Shift or Alt with it another; and Ctrl
        # with a grey key that the PC keyboard gives a code of its own (Ctrl+Up).
        words = re.split(r"\s*\+\s*", part)
        base, modifiers = words[-1], {w.lower() for w in words[:-1]}
        base = re.sub(r"^(?:keypad|numpad)\s+", "", base, flags=re.I)
        name = NAMES.get(base.lower())
        ctrl = bool(modifiers & {"ctrl", "control"})
        if name and ctrl and len(name) == 1 and name.isalpha():
            name = ctrl_name(name, "shift" in modifiers, "alt" in modifiers)
        elif name and ctrl and name in CTRL_CODES:
            name = "Ctrl+" + name
        if name:
            found.append(name)
        else:
            unknown.append(part)
    return found, unknown


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    readme, src_dir = argv[1], argv[2]
    try:
        handled, problems = program_keys(src_dir)
        rows = guide_rows(readme)
    except OSError as e:
        print(f"check_key_guide: {e}", file=sys.stderr)
        return 2
    if not handled:
        problems.append(f"{src_dir}: no rows of the command table found")
    if rows is None:
        problems.append(f"{readme}: no table whose first column is headed Key")
        rows = []
    program = {}
    for code, where in handled.items():
        name = code if isinstance(code, str) else SCAN_NAMES.get(code)
        if name is None:
            problems.append(f"{where}: scan code 0x{code:02X} has no key name in this check")
        else:
            program[name] = where
    guide = {}
    for line, cell in rows:
        names, unknown = key_names(cell)
        for word in unknown:
            problems.append(f"{readme}:{line}: \"{word}\" is not a key name")
        for name in names:
            guide.setdefault(name, line)
    for name in sorted(set(program) - set(guide)):
        problems.append(f"{program[name]}: the program handles {name}, the guide does not list it")
    for name in sorted(set(guide) - set(program)):
        problems.append(f"{readme}:{guide[name]}: the guide lists {name}, the program does not handle it")
    for p in problems:
        print(p)
    if not problems:
        print(f"check_key_guide: the guide and the program agree on {len(program)} keys")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
