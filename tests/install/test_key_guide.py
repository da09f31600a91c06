#!/usr/bin/env python3
"""check_key_guide.py on small sample guides and sources."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).with_name("check_key_guide.py")

SOURCE = """
void gridKey(uint16_t scan) {
    switch (scan) {
    case 0x48: up(); break;   // Up
    case 0x1C: set(); break;
    // case 0x01: a key that was taken out again
    }
}
void commonKey(uint16_t scan) {
    switch (scan) {
    case 0x0F: toggle(); return;
    case 0x3B: cmdNew(); return;
    case 0x3C: cmdSave(); return;
    case pixelSet: return;
    }
}
"""

TABLE_HEAD = "Some text.\n\n| Key | What it does |\n|---|---|\n"


def guide(*rows):
    return TABLE_HEAD + "".join(f"| {r} | something |\n" for r in rows) + "\nMore text | with a bar.\n"


class KeyGuideCheck(unittest.TestCase):
    def run_check(self, readme, source=SOURCE):
        with tempfile.TemporaryDirectory() as d:
            app = pathlib.Path(d, "app")
            app.mkdir()
            (app / "keyboard.cpp").write_text(source)
            readme_path = pathlib.Path(d, "README.md")
            readme_path.write_text(readme)
            r = subprocess.run([sys.executable, str(SCRIPT), str(readme_path), str(app)],
                               capture_output=True, text=True)
            return r.returncode, r.stdout

    def test_cases(self):
        cases = [
            # (what, readme, status, words that must appear in the output)
            ("agree", guide("Up", "Enter", "Tab", "F1", "F2"), 0, ["agree on 5 keys"]),
            ("other spellings", guide("`Up arrow`", "Return", "Shift+Tab", "F1 to F2"), 0, []),
            ("several per cell", guide("Up, Enter", "Tab or F1", "F2"), 0, []),
            ("missing key", guide("Up", "Enter", "Tab", "F1"), 1,
             ["handles F2, the guide does not list it", "keyboard.cpp:"]),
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

    def test_unnamed_scan_code_is_reported(self):
        got, out = self.run_check(guide("Up"), "switch (k) { case 0x48: case 0x7E: break; }")
        self.assertEqual(got, 1)
        self.assertIn("scan code 0x7E has no key name", out)


if __name__ == "__main__":
    unittest.main()
