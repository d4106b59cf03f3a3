"""The power-cut harness's own checks, on the host alone (no Wine):

  power_cut_test.py BUILD_DIR

- the reactor ends the named processes at the aimed event, in time to stop
  the next step of a program that renames two files one after the other;
  it ends nothing for an event of another name or kind, and tells an event
  that came before the ids were named;
- a flushed key's recorded state reaches a registry file as recorded (values
  set, replaced and deleted, a key made or gone), and nothing else of the
  file changes.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import power_cut  # noqa: E402

BUILD_DIR = None


def scratch_folder(test):
    """A fresh folder that goes when the test ends."""
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


# A program that renames a, then b 200 microseconds later (busy, as a
# program between two requests is): a cut aimed at a's event must land in
# that window, narrower than a script's reaction, about as wide as the one
# between two of Wine's renames.
RENAMES = """
import os, sys, time
folder = sys.argv[1]
time.sleep(float(sys.argv[2]))
os.rename(os.path.join(folder, "a"), os.path.join(folder, "a.moved"))
end = time.perf_counter() + 0.0002
while time.perf_counter() < end:
    pass
os.rename(os.path.join(folder, "b"), os.path.join(folder, "b.moved"))
"""


class ReactorTest(unittest.TestCase):
    def setUp(self):
        self.folder = scratch_folder(self)
        for name in ("a", "b"):
            open(os.path.join(self.folder, name), "w").close()
        self.reactor = os.path.join(BUILD_DIR, "host", "cut_reactor")

    def aim(self, mask, pattern, name_ids=True, delay="0.3"):
        started = []

        def start():
            started.append(subprocess.Popen([sys.executable, "-c", RENAMES, self.folder, delay]))
            return started[0]

        return power_cut.aim_at(self.reactor, self.folder, mask, pattern, start,
                                lambda: [started[0].pid] if name_ids else None, timeout=20)

    def test_cuts(self):
        # (mask, pattern, ids named, event expected, processes ended: the fault it guards);
        # whether a cut lands in its window is the next test's.
        cases = [
            (power_cut.IN_MOVED_FROM, "a", True, "a", 1),  # the aimed event ends the program
            (power_cut.IN_MOVED_FROM, "?", True, "a", 1),  # a pattern matches as fnmatch does
            (power_cut.IN_CREATE, "a", True, None, 0),  # another kind of event cuts nothing
            (power_cut.IN_MOVED_FROM, "c", True, None, 0),  # another name cuts nothing
            (power_cut.IN_MOVED_FROM | power_cut.IN_ISDIR, "a", True, None, 0),  # a file is no folder
            (power_cut.IN_MOVED_FROM, "a", False, "a", 0),  # a cut without ids is told, not passed
        ]
        for mask, pattern, named, event, ended in cases:
            with self.subTest(mask=mask, pattern=pattern, named=named):
                self.setUp()
                process, got, count = self.aim(mask, pattern, named)
                process.wait(20)
                self.assertEqual(event, got)
                self.assertEqual(ended, count)
                self.assertEqual(-9 if ended else 0, process.returncode)
                if not ended:
                    self.assertFalse(os.path.exists(os.path.join(self.folder, "b")))

    def test_lands_again_and_again(self):
        # Each row of a test tries its cut a few times (a busy machine may
        # hold the reactor off a moment): every one of many such rows lands.
        for _ in range(20):
            for _attempt in range(4):
                self.setUp()
                process, got, count = self.aim(power_cut.IN_MOVED_FROM, "a", delay="0.05")
                process.wait(20)
                self.assertEqual(("a", 1), (got, count))
                if os.path.exists(os.path.join(self.folder, "b")):
                    break
            else:
                self.fail("a cut missed its window four times in a row")


SYSTEM_REG = """WINE REGISTRY Version 2
;; All keys relative to REGISTRY\\\\Machine

#arch=win32

[Software\\\\Kept] 1797248758
#time=1dd8bc0afad9f46
"Same"="kept"

[Software\\\\Proof\\x6d4f] 1797248758
#time=1dd8bc0afad9f47
"Old"="gone after the flush"
"Long"=hex(7):41,00,00,00,\\
  00,00

[Software\\\\Removed] 1797248758
"Any"=dword:00000001
"""


class RegistryTest(unittest.TestCase):
    def test_flushes_reach_the_file(self):
        folder = scratch_folder(self)
        with open(os.path.join(folder, "system.reg"), "w") as f:
            f.write(SYSTEM_REG)
        with open(os.path.join(folder, "user.reg"), "w") as f:
            f.write("WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n\n")

        def hexed(text):
            return text.encode("utf-16-le").hex()

        log = os.path.join(folder, "flushes.log")
        with open(log, "w", encoding="utf-8") as f:
            # The first state of Proof is replaced by the last one flushed.
            f.write("\\REGISTRY\\Machine\\Software\\Proof浏\tvalues\t%s:1:%s\n" % (hexed("First"), hexed("1\0")))
            f.write("\\REGISTRY\\MACHINE\\SOFTWARE\\PROOF浏\tvalues\t%s:1:%s\t%s:4:05000000\n" %
                    (hexed('C:\\a"b浏'), hexed("token\0"), hexed("")))
            f.write("\\REGISTRY\\Machine\\Software\\Removed\tnone\n")
            f.write("\\REGISTRY\\User\\S-1-5-21-0-0-0-1000\\Software\\New\tvalues\t%s:3:00ff\n" % hexed("Bytes"))
            f.write("\\REGISTRY\\Machine\\Software\\Kept\tvalues\t")  # broken off by the cut
        written = power_cut.apply_flushes(folder, log)
        self.assertEqual(3, len(written))

        system = power_cut.RegistryFile(os.path.join(folder, "system.reg"))
        self.assertEqual({"Same": '"kept"'}, system.values("Software\\Kept"))
        self.assertEqual({'C:\\a"b浏': "hex(1):" + ",".join("%02x" % b for b in "token\0".encode("utf-16-le")),
                          "": "hex(4):05,00,00,00"}, system.values("Software\\Proof浏"))
        self.assertIsNone(system.values("Software\\Removed"))
        with open(os.path.join(folder, "system.reg")) as f:
            text = f.read()
        self.assertIn("#time=1dd8bc0afad9f47", text)  # the key's own lines stay
        self.assertTrue(text.startswith(SYSTEM_REG[:SYSTEM_REG.index("[Software\\\\Proof")]))
        user = power_cut.RegistryFile(os.path.join(folder, "user.reg"))
        self.assertEqual({"Bytes": "hex(3):00,ff"}, user.values("Software\\New"))

    def test_a_flush_it_cannot_tell_is_refused(self):
        folder = scratch_folder(self)
        log = os.path.join(folder, "flushes.log")
        for line in ("?\t?\n", "\\REGISTRY\\Machine\\Software\\X\t?\n", "\\REGISTRY\\Elsewhere\\X\tnone\n"):
            with self.subTest(line=line):
                for name in ("system.reg", "user.reg"):
                    with open(os.path.join(folder, name), "w") as f:
                        f.write(SYSTEM_REG)
                with open(log, "w") as f:
                    f.write(line)
                with self.assertRaises(ValueError):
                    power_cut.apply_flushes(folder, log)


if __name__ == "__main__":
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
