"""The power-cut harness's own checks, on the host alone (no Wine):

  power_cut_test.py BUILD_DIR

- the reactor ends the named processes at the aimed event and at no other:
  the program it is aimed at waits after each step until the test lets it
  go, so a working reactor always ends it before its next step, whatever
  the machine's load; an event of another name or kind ends nothing, and an
  event that came before the ids were named is told;
- a cut that landed is told from one that missed, and a miss is tried again;
- a flushed key's recorded state reaches a registry file as recorded (values
  set, replaced and deleted, a key made or gone), and nothing else of the
  file changes.

How often the reactor lands in a real narrow window is no property a test
can hold on a busy machine: scripts/bench-power-cut.py measures it.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import power_cut  # noqa: E402

BUILD_DIR = None
SCRATCH = None  # every folder of the checks, removed at their end

# A program that renames each named file in turn. It says "ready" and then
# each name it renamed, and after each waits for a line on its standard
# input before going on (a minute at most, so that a reactor that never
# reacts shows as a step taken, not as a hang).
STEPS = """
import os, select, sys
folder = sys.argv[1]

def held(said):
    print(said, flush=True)
    if select.select([sys.stdin], [], [], 60)[0]:
        sys.stdin.readline()

held("ready")
for name in sys.argv[2:]:
    os.rename(os.path.join(folder, name), os.path.join(folder, name + ".moved"))
    held(name)
"""


class Steps:
    """A folder holding a and b, and the program of STEPS to rename them."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(dir=SCRATCH)
        for name in ("a", "b"):
            open(os.path.join(self.folder, name), "w").close()
        self.reactor = os.path.join(BUILD_DIR, "host", "cut_reactor")

    def aim(self, mask, pattern, let_go, name_ids=True):
        """Aims a cut at the program of STEPS renaming a, then b. It starts
        once the reactor has its id (when named), and goes on after each step
        named in let_go."""
        started = []
        named = threading.Event()
        if name_ids is not True:
            named.set()

        def ids():
            if name_ids == "late":
                # Named, as a slow look-up may be, only once the aimed event
                # has ended the reactor.
                for _ in range(6000):  # a minute at most
                    if os.path.exists(os.path.join(self.folder, "a.moved")) and not reactor_runs():
                        break
                    time.sleep(0.01)
            return [started[0].pid] if name_ids else None

        def let_it_go(process):
            try:
                for line in process.stdout:
                    said = line.decode().strip()
                    if said == "ready":
                        named.wait(20)
                    elif said not in let_go:
                        return
                    process.stdin.write(b"go\n")
                    process.stdin.flush()
            except (OSError, ValueError):
                pass  # ended by the cut

        def start():
            process = subprocess.Popen([sys.executable, "-c", STEPS, self.folder, "a", "b"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
            threading.Thread(target=let_it_go, args=(process,), daemon=True).start()
            started.append(process)
            return process

        result = power_cut.aim_at(self.reactor, self.folder, mask, pattern, start,
                                  ids, timeout=90,
                                  named=named.set)
        process = result[0]
        try:
            process.wait(90)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        process.stdin.close()
        process.stdout.close()
        return result

    def moved(self):
        return [name for name in ("a", "b") if os.path.exists(os.path.join(self.folder, name + ".moved"))]


def reactor_runs():
    """Whether a reactor this process started is still there (not ended)."""
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)
        except (OSError, ValueError):
            continue
        state, parent = fields[1].split()[:2]
        if fields[0].endswith("(cut_reactor") and int(parent) == os.getpid() and state != "Z":
            return True
    return False


class ReactorTest(unittest.TestCase):
    def test_cuts(self):
        # (mask, pattern, steps let go, ids named, event expected, processes
        # ended, files moved: the fault it guards). A step not let go holds
        # the program: a cut aimed there lands however late the reactor comes.
        a, b = ("a",), ("a", "b")
        cases = [
            (power_cut.IN_MOVED_FROM, "a", (), True, "a", 1, a),  # the aimed event ends the program
            (power_cut.IN_MOVED_FROM, "b", a, True, "b", 1, b),  # an earlier event ends nothing
            (power_cut.IN_MOVED_FROM, "?", (), True, "a", 1, a),  # a pattern matches as fnmatch does
            (power_cut.IN_MOVED_TO, "b.moved", a, True, "b.moved", 1, b),  # another kind is aimed as well
            (power_cut.IN_CREATE, "a", b, True, None, 0, b),  # another kind of event cuts nothing
            (power_cut.IN_MOVED_FROM, "c", b, True, None, 0, b),  # another name cuts nothing
            (power_cut.IN_MOVED_FROM | power_cut.IN_ISDIR, "a", b, True, None, 0, b),  # a file is no folder
            (power_cut.IN_MOVED_FROM, "a", b, False, "a", 0, b),  # a cut without ids is told, not passed
            (power_cut.IN_MOVED_FROM, "a", b, "late", "a", 0, b),  # ids for an ended reactor are no error
        ]
        for mask, pattern, let_go, named, event, ended, moved in cases:
            with self.subTest(mask=mask, pattern=pattern, named=named):
                steps = Steps()
                process, got, count = steps.aim(mask, pattern, let_go, named)
                self.assertEqual((event, ended), (got, count))
                self.assertEqual(-9 if ended else 0, process.returncode)
                self.assertEqual(list(moved), steps.moved())


class UntilLandedTest(unittest.TestCase):
    def test_tries_until_landed(self):
        # (what each attempt gives, attempts allowed, landed, tries made: the
        # fault it guards)
        cases = [
            ([True], 3, True, 1),  # a landed cut is not tried again
            ([False, False, True], 3, True, 3),  # a miss is tried again, not failed
            ([False, False, False, True], 3, False, 3),  # misses end at the limit, told as missed
        ]
        for outcomes, attempts, landed, tries in cases:
            with self.subTest(outcomes=outcomes, attempts=attempts):
                given = iter(outcomes)
                made = []

                def attempt():
                    made.append(1)
                    return next(given)

                self.assertEqual((landed, tries), power_cut.until_landed(attempt, attempts))
                self.assertEqual(tries, len(made))

    def test_a_wrong_outcome_is_no_miss(self):
        def attempt():
            raise AssertionError("the program left half an install")

        with self.assertRaises(AssertionError):
            power_cut.until_landed(attempt, 3)

    def test_real_cuts_are_told_landed_or_missed(self):
        # A cut at a's step, the program held there, lands before b moves; one
        # at b's step, the step itself, is always too late to keep b in place.
        for pattern, landed in (("a", True), ("b", False)):
            with self.subTest(pattern=pattern):
                def attempt():
                    steps = Steps()
                    _, event, ended = steps.aim(power_cut.IN_MOVED_FROM, pattern, ("a",) if pattern == "b" else ())
                    self.assertEqual((pattern, 1), (event, ended))
                    return "b" not in steps.moved()

                self.assertEqual((landed, 1 if landed else 2), power_cut.until_landed(attempt, 2))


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
        folder = tempfile.mkdtemp(dir=SCRATCH)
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
        folder = tempfile.mkdtemp(dir=SCRATCH)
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
    SCRATCH = tempfile.mkdtemp(prefix="power-cut-checks-")
    try:
        unittest.main()
    finally:
        shutil.rmtree(SCRATCH, ignore_errors=True)
