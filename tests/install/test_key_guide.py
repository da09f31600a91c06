#!/usr/bin/env python3
"""check_key_guide.py on small sample guides and sources."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).with_name("check_key_guide.py")

KEYS = """
enum Scan : uint8_t {
    scanNone = 0x00,
    scanEsc = 0x01, // a key no row uses
    scanTab = 0x0F,
    scanEnter = 0x1C,
    scanF1 = 0x3B, // F1 to F10 follow
    scanF2 = 0x3C,
    scanUp = 0x48,
    scanHyper = 0x7E,
};
"""

SOURCE = """
const Command commands[] = {
    // scan, mode, ...
    {scanUp, keyInGridMode, nullptr, 0, true, up},
    {scanEnter, keyInGridMode, nullptr, 0, true, set},
    // {scanEsc, keyInBothModes, nullptr, 0, true, aKeyThatWasTakenOutAgain},
    {scanTab, keyInBothModes, nullptr, 0, true, toggle},
    {scanF1, keyInBothModes, "1.new", 0, false, cmdNew},
    {scanF2, keyInBothModes, "2.save", 7, true, cmdSave},
    {scanNone, keyInBothModes, "3.menuonly", 15, true, cmdOther},
};
"""

TABLE_HEAD = "Some text.\n\n| Key | What it does |\n|---|---|\n"


def guide(*rows):
    return TABLE_HEAD + "".join(f"| {r} | something |\n" for r in rows) + "\nMore text | with a bar.\n"


class KeyGuideCheck(unittest.TestCase):
    def run_check(self, readme, source=SOURCE, keys=KEYS):
        with tempfile.TemporaryDirectory() as d:
            src = pathlib.Path(d, "src")
            (src / "app").mkdir(parents=True)
            (src / "platform").mkdir()
            (src / "app" / "commands.cpp").write_text(source)
            (src / "platform" / "keys.h").write_text(keys)
            readme_path = pathlib.Path(d, "README.md")
            readme_path.write_text(readme)
            r = subprocess.run([sys.executable, str(SCRIPT), str(readme_path), str(src)],
                               capture_output=True, text=True)
            return r.returncode, r.stdout

    def test_cases(self):
        cases = [
            # (what, readme, status, words that must appear in the output)
            ("agree", guide("Up", "Enter", "Tab", "F1", "F2"), 0, ["agree on 5 keys"]),
            ("other spellings", guide("`Up arrow`", "Return", "Shift+Tab", "F1 to F2"), 0, []),
            ("several per cell", guide("Up, Enter", "Tab or F1", "F2"), 0, []),
            ("missing key", guide("Up", "Enter", "Tab", "F1"), 1,
             ["handles F2, the guide does not list it", "commands.cpp:"]),
            ("extra key", guide("Up", "Enter", "Tab", "F1", "F2", "Esc"), 1,
             ["README.md:10: the guide lists Esc, the program does not handle it"]),
            ("not a key", guide("Up", "Enter", "Tab", "F1", "F2", "Hyper"), 1,
             ['"Hyper" is not a key name']),
            ("no table", "Keys: Up, Enter.\n", 1, ["no table whose first column is headed Key"]),
        ]
        for what, readme, status, words in cases:
            with self.subTest(what):
                got, out = self.run_check(readme)
                self.assertEqual(got, status, out)
                for w in words:
                    self.assertIn(w, out)

    def test_ctrl_letter_keys(self):
        table = SOURCE.replace("};", """    {scanZ, keyInBothModes, nullptr, 0, true, undo, ctrlChar('Z'), modCtrl},
    {scanZ, keyInBothModes, nullptr, 0, true, redo, ctrlChar('Z'), modCtrl | modShift},
};""")
        base = ["Up", "Enter", "Tab", "F1", "F2"]
        cases = [
            ("both listed", base + ["Ctrl+Z", "Ctrl+Shift+Z"], 0, ["agree on 7 keys"]),
            ("other spellings", base + ["`Ctrl`+`z`", "Control+Shift+Z"], 0, []),
            ("one missing", base + ["Ctrl+Z"], 1,
             ["handles Ctrl+Shift+Z, the guide does not list it"]),
            ("the letter alone is another key", base + ["Ctrl+Z", "Ctrl+Shift+Z", "Z"], 1,
             ["the guide lists Z, the program does not handle it"]),
        ]
        for what, rows, status, words in cases:
            with self.subTest(what):
                got, out = self.run_check(guide(*rows), table)
                self.assertEqual(got, status, out)
                for w in words:
                    self.assertIn(w, out)

    def test_ctrl_with_a_grey_key(self):
        keys = KEYS.replace("};", "    scanCtrlUp = 0x8D,\n    scanDel = 0x53,\n};")
        table = SOURCE.replace("};", """    {scanCtrlUp, keyInBothModes, nullptr, 0, true, shiftUp},
    {scanDel, keyInBothModes, nullptr, 0, true, clear},
};""")
        base = ["Up", "Enter", "Tab", "F1", "F2"]
        cases = [
            ("both listed", base + ["Ctrl+Up", "Delete"], 0, ["agree on 7 keys"]),
            ("Ctrl+Up is not Up", base[1:] + ["Ctrl+Up", "Delete"], 1,
             ["handles Up, the guide does not list it"]),
            ("Ctrl+Down is not handled", base + ["Ctrl+Up", "Ctrl+Down", "Del"], 1,
             ["the guide lists Ctrl+Down, the program does not handle it"]),
            ("Shift+Delete is Delete", base + ["Ctrl+Up", "Shift+Delete"], 0, []),
        ]
        for what, rows, status, words in cases:
            with self.subTest(what):
                got, out = self.run_check(guide(*rows), table, keys)
                self.assertEqual(got, status, out)
                for w in words:
                    self.assertIn(w, out)

    def test_unnamed_scan_code_is_reported(self):
        table = "{ {scanUp, keyInGridMode, nullptr, 0, true, up}, {scanHyper, a, b, 0, 1, c} }"
        got, out = self.run_check(guide("Up"), table)
        self.assertEqual(got, 1)
        self.assertIn("scan code 0x7E has no key name", out)

    def test_name_missing_from_keys_is_reported(self):
        got, out = self.run_check(guide("Up"), "{ {scanUp, m, 0, 0, 1, f}, {scanMissing, m, 0, 0, 1, g} }")
        self.assertEqual(got, 1)
        self.assertIn("scanMissing is not a scan code of keys.h", out)


if __name__ == "__main__":
    unittest.main()
