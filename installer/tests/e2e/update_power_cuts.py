"""An update cut short, end to end: the update road through a stand-in
updater running from the install folder (which places the browser name by
name), with a power cut or a program end aimed at the moment one of the
programs leaves its name in the install folder. The next start of the
installer must find a whole browser, the new or the earlier, and the one
after it nothing left over.

    update_power_cuts.py BUILD_DIR [ROW...]     (rows by name; all by default)

Runs in a prefix of its own under BUILD_DIR/power-cuts (tests/support/power_cut.py),
never touching the shared test prefix or its server.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "support"))
import power_cut  # noqa: E402

FOLDER = "C:\\ProgramData\\Tirvo浏览器"  # the machine-wide install folder (the Wine user is an administrator)
PROGRAMS = ["Tirvo_Browser.exe", "setup.exe", "uninstall.exe", "Tirvo_Desktop.exe"]
INSTALLER = "Tirvo_win_security_seam.exe"  # the seam build records what its flushes wrote
BROWSER_ENTRY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tirvo_Browser_cn"
PRODUCT_KEY = "HKCU\\Software\\Tirvo_Browser_cn"
PROOF_KEYS = ["HKLM\\Software\\Tirvo_Leftovers_cn", "HKCU\\Software\\Tirvo_Leftovers_cn"]
# A cut that misses its window (a busy machine held the reactor off) is tried
# again, up to this often; a row none of whose cuts landed is told, not failed:
# it found no fault, and the load is no fault of the programs.
ATTEMPTS = 8


# ---- the cuts ----

def program_gone(name):
    """Landed: the folder holds no program of that name (the old one left,
    the new one not yet in)."""
    return lambda prefix: not os.path.exists(os.path.join(prefix.host_path(FOLDER), name))


def holding_folder_made(prefix):
    """Landed: a holding folder is made and every earlier program still there."""
    folder = prefix.host_path(FOLDER)
    return (all(os.path.exists(os.path.join(folder, p)) for p in PROGRAMS)
            and any(n.startswith("old") and n.endswith(".tmp") for n in os.listdir(folder)))


REFUSED = ": a folder without it is no install of ours to any later start, which refused it for good"
# The moments a cut is aimed at: (name, the event in the install folder, the
# check that the cut landed in its window, the fault it guards).
MOMENTS = [
    ("Tirvo_Browser_left", (power_cut.IN_MOVED_FROM, "Tirvo_Browser.exe"), program_gone("Tirvo_Browser.exe"),
     "the browser moved aside" + REFUSED),
    ("setup_left", (power_cut.IN_MOVED_FROM, "setup.exe"), program_gone("setup.exe"),
     "the setup program moved aside" + REFUSED),
    ("uninstall_left", (power_cut.IN_MOVED_FROM, "uninstall.exe"), program_gone("uninstall.exe"),
     "the uninstaller moved aside" + REFUSED),
    ("Tirvo_Desktop_left", (power_cut.IN_MOVED_FROM, "Tirvo_Desktop.exe"), program_gone("Tirvo_Desktop.exe"),
     "the desktop helper moved aside" + REFUSED),
    # Today's installer passes this one: it shows the harness itself at work.
    ("before_any_move", (power_cut.IN_CREATE | power_cut.IN_ISDIR, "old*.tmp"), holding_folder_made,
     "a holding folder and the kept install a cut left were never cleared"),
]
# How a cut ends things: "power" ends every process of the prefix, its
# wineserver first (what was not flushed is lost); "program" ends the
# installer alone (the server and the registry live on).
CUTS = ["power", "program"]
ROWS = [("%s_cut_%s" % (how, name), how, event, landed, fault)
        for name, event, landed, fault in MOMENTS for how in CUTS]
# The running updater moved aside, the new one not yet in: the browser, which
# starts both, opens next. Its desktop helper must give the folder an updater
# again before the installer's starts of the other rows follow.
BROWSER_OPENS = ["%s_cut_updater_left_browser_opens" % how for how in CUTS]
ROWS += [(name, how, (power_cut.IN_MOVED_FROM, "updater.exe"), program_gone("updater.exe"),
          "the running updater moved aside: a folder without an updater for the browser to start")
         for name, how in zip(BROWSER_OPENS, CUTS)]


# ---- the machine ----

class Machine:
    def __init__(self, build_dir, work="power-cuts", rows=None):
        self.build_dir = build_dir
        self.rows = ROWS if rows is None else rows
        self.bin = os.path.join(build_dir, "bin")
        self.reactor = os.path.join(build_dir, "host", "cut_reactor")
        self.work = os.path.join(build_dir, work)
        self.earlier = power_cut.Prefix(os.path.join(self.work, "earlier"), build_dir)
        self.earlier_files = {}

    def make_earlier_install(self):
        """A prefix holding an earlier install, made durable: its server ends
        cleanly, which saves the registry (on a real machine it was made long
        before; waiting out Wine's periodic save would take half a minute)."""
        prefix = self.earlier
        # A run ended by force (CTest's time limit kills outright) may have
        # left its prefixes' processes: they go before anything is remade.
        for left in [prefix] + [self.row_prefix(row[0]) for row in self.rows]:
            left.end_everything()
        prefix.make()
        prefix.start_server()
        code = prefix.run([os.path.join(self.bin, INSTALLER), "-silentInstall"])
        if code != 0:
            raise RuntimeError("the earlier install failed: %s" % code)
        prefix.wait_for_programs(below=FOLDER)
        folder = prefix.host_path(FOLDER)
        # The earlier browser's programs differ from the new ones, so that a
        # whole earlier browser can be told from a whole new one.
        for name in PROGRAMS:
            with open(os.path.join(folder, name), "ab") as f:
                f.write(b"\r\nthe earlier browser")
        shutil.copyfile(os.path.join(self.bin, "installer_e2e_updater_launcher.exe"),
                        os.path.join(folder, "updater.exe"))
        prefix.end_server()
        installed = files_in(folder)
        self.earlier_files = {name: installed.get(name) for name in self.payload_files()}

    def row_prefix(self, name):
        return power_cut.Prefix(os.path.join(self.work, name), self.build_dir)

    def payload_files(self):
        return files_in(os.path.join(self.build_dir, "payload", "stage"))


def files_in(folder):
    found = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


# ---- one row ----

class RowFailed(Exception):
    pass


def run_row(machine, row, cut=None, attempts=ATTEMPTS):
    """Runs the row until its cut (cut_update unless given) lands, at most
    attempts times. Returns whether one landed; raises RowFailed with what
    went wrong after one."""
    name, how, (mask, pattern), landed, _ = row
    cut = cut or cut_update
    prefix = machine.row_prefix(name)

    def attempt():
        prefix.copy_from(machine.earlier)
        try:
            if not cut(machine, prefix, how, mask, pattern, landed):
                print("  %s: a cut missed its window" % name)
                return False
            after_the_cut(machine, prefix)
        finally:
            prefix.end_everything()
        prefix.remove()  # a failed row's prefix stays, to be looked into
        return True

    return power_cut.until_landed(attempt, attempts)[0]


def cut_update(machine, prefix, how, mask, pattern, landed):
    """Starts the update and cuts at the event. True when the cut landed."""
    return aimed_cut(machine, prefix, how, mask, pattern, landed,
                     [FOLDER + "\\updater.exe", os.path.join(machine.bin, INSTALLER), "-updateDIR=" + FOLDER,
                      "-lang=zh-CN"], "the stand-in updater")


def aimed_cut(machine, prefix, how, mask, pattern, landed, command, what, waited=(), watched=FOLDER):
    """Starts command and cuts at the event in the folder watched once the
    installer runs and every program of waited too. A program end ends the
    installer alone, and the programs of waited are let end before the check
    that the cut landed. True when it landed."""
    if prefix.server_pid() is None:  # an earlier cut's next start has one
        prefix.start_server()
    flushes = os.path.join(prefix.root, "flushes.log")

    def start():
        return prefix.start(command, env={"TIRVO_FLUSH_SEAM_LOG": "Z:" + flushes.replace("/", "\\")})

    # The processes to end are known once the installer runs (it starts
    # nothing while it places the browser); a power cut ends the server first.
    def prepare():
        installers = prefix.wine_pids(INSTALLER)
        if not installers or not all(prefix.wine_pids(program) for program in waited):
            return None
        return prefix.power_cut_ids() if how == "power" else installers

    process, event, ended = power_cut.aim_at(machine.reactor, prefix.host_path(watched), mask, pattern, start,
                                             prepare)
    if how == "power":
        prefix.end_everything()  # whatever the reactor did not know of
    try:
        process.wait(60)
    except subprocess.TimeoutExpired:
        raise RowFailed(what + " did not end")
    if event is None:
        raise RowFailed(what + " ended without the event it is aimed at")
    if not ended:
        return False
    if how == "program":
        for program in (INSTALLER,) + tuple(waited):
            prefix.wait_for_programs(program)
    if not landed(prefix):
        return False
    if how == "power":
        # Nothing of the prefix runs now: what was flushed reaches the disk
        # before the next server starts (and carries out a restart's renames).
        power_cut.apply_flushes(prefix.path, flushes)
        prefix.start_server()
    return True


def after_the_cut(machine, prefix):
    """The next start finds a whole browser; the one after leaves nothing over."""
    installer = os.path.join(machine.bin, INSTALLER)
    folder = prefix.host_path(FOLDER)
    faults = []
    code = prefix.run([installer, "-silentInstall"])
    if code != 0:
        faults.append("the next start exited %s" % code)
    prefix.wait_for_programs(below=FOLDER)
    faults += browser_faults(machine, folder)
    if not prefix.query(BROWSER_ENTRY, "UninstallString"):
        faults.append("no uninstall entry")
    if not prefix.query(PRODUCT_KEY):
        faults.append("no product key")

    code = prefix.run([installer, "-silentInstall"])
    if code != 0:
        faults.append("the start after it exited %s" % code)
    prefix.wait_for_programs(below=FOLDER)
    faults += leftover_faults(prefix, folder)
    if faults:
        raise RowFailed("; ".join(faults))


def browser_faults(machine, folder):
    """Every file of the new browser or every file of the earlier one, byte for byte."""
    if not os.path.isdir(folder):
        return ["no install folder"]
    faults = {}
    for which, files in (("new", machine.payload_files()), ("earlier", machine.earlier_files)):
        wrong = []
        for relative, data in files.items():
            path = os.path.join(folder, relative)
            if data is None or not os.path.isfile(path):
                wrong.append(relative + " missing")
            elif relative.endswith((".log", ".json")):
                continue  # the stand-ins' logs grow, the settings are written again
            else:
                with open(path, "rb") as f:
                    if f.read() != data:
                        wrong.append(relative + " differs")
        if not wrong:
            return []
        faults[which] = wrong
    return ["neither browser whole: against the new, %s; against the earlier, %s" %
            (", ".join(faults["new"][:4]), ", ".join(faults["earlier"][:4]))]


def leftover_faults(prefix, folder):
    faults = []
    parent, base = os.path.split(folder)
    for name in os.listdir(parent):
        if name.startswith(base + ".earlier") or name.startswith(base + ".staging"):
            faults.append("left beside the folder: " + name)
    if os.path.isdir(folder):
        for name in os.listdir(folder):
            if name.lower().startswith("old") and name.lower().endswith(".tmp"):
                faults.append("left in the folder: " + name)
    for key in PROOF_KEYS:
        names = prefix.value_names(key)
        if names:
            faults.append("proof values left under %s: %d" % (key, len(names)))
    return faults


def main():
    return run_table(ROWS, lambda machine, row: run_row(
        machine, row, cut_then_browser_opens if row[0] in BROWSER_OPENS else cut_update))


def cut_then_browser_opens(machine, prefix, how, mask, pattern, landed):
    """The update cut at the event, then the browser's start of its desktop
    helper, after which the folder must hold an updater again."""
    if not cut_update(machine, prefix, how, mask, pattern, landed):
        return False
    prefix.run([FOLDER + "\\Tirvo_Desktop.exe", "-handshake", "1234"])
    prefix.wait_for_programs(below=FOLDER)
    if not os.path.isfile(os.path.join(prefix.host_path(FOLDER), "updater.exe")):
        raise RowFailed("no updater in the folder once the browser opened")
    return True


def run_table(table, run_row, work="power-cuts"):
    """Runs the rows of table that the command line names (all by default)
    in prefixes under BUILD_DIR/work. The exit code."""
    # Ended from outside (CTest's time limit, a ^C), the test still ends all
    # it started: the handlers below run.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *_: sys.exit(3))
    build_dir = os.path.abspath(sys.argv[1])
    wanted = sys.argv[2:]
    rows = [row for row in table if not wanted or row[0] in wanted]
    if not rows:
        print("no such row: " + " ".join(wanted))
        return 2
    machine = Machine(build_dir, work, table)
    started = time.monotonic()
    failed, missed = [], []
    try:
        machine.make_earlier_install()
        for row in rows:
            try:
                if run_row(machine, row):
                    print("ok    %s" % row[0])
                else:
                    missed.append(row[0])
                    print("MISSED %s: no cut landed in its window in %d attempts (a busy machine); "
                          "nothing was checked" % (row[0], ATTEMPTS))
            except RowFailed as fault:
                failed.append(row[0])
                print("FAIL  %s (guards: %s): %s" % (row[0], row[4], fault))
            sys.stdout.flush()
    finally:
        machine.earlier.end_everything()
    print("%d of %d rows failed, %d never landed (%s), in %.0f s" %
          (len(failed), len(rows), len(missed), " ".join(missed) or "none", time.monotonic() - started))
    if not failed:
        shutil.rmtree(machine.work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
