"""A plain reinstall cut short while the earlier browser's uninstaller
deletes its files, end to end: `-silentInstall` over an install, with a power
cut or a program end aimed at the moment one of the four programs is deleted
from the install folder. The folder then holds some of the earlier programs,
the kept install and the staging folder stand beside it. The next start of
the installer must find a whole browser, the new or the earlier, and the one
after it nothing left over. Further rows cut that next start too, while it
puts the kept install back, and cut a whole reinstall as its kept install
goes, which must find the browser's product key and uninstall entry on disk.

A program end ends the installer alone: the earlier uninstaller it waited
for runs on and empties the folder, which the put-back has always handled.

    reinstall_power_cuts.py BUILD_DIR [ROW...]     (rows by name; all by default)

Shares the earlier install, the checks and the prefixes' place with
update_power_cuts.py; runs in prefixes of its own under BUILD_DIR/reinstall-cuts.
"""

import ctypes
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import update_power_cuts as road  # noqa: E402
from update_power_cuts import FOLDER, INSTALLER, PROGRAMS, power_cut  # noqa: E402

UNINSTALLER = "uninstall.exe"  # the earlier uninstaller runs as a copy of that name
# The window between two deletions is short: a missed cut is tried again, up to this often.
ATTEMPTS = 8


class Deletions:
    """The names deleted from a folder, in their order, from the moment it is
    made (the kernel queues the events: reading them late loses none)."""

    def __init__(self, folder):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self._fd < 0 or self._libc.inotify_add_watch(self._fd, os.fsencode(folder), power_cut.IN_DELETE) < 0:
            raise RuntimeError("cannot watch " + folder)

    def names(self):
        found = []
        try:
            while True:
                data = os.read(self._fd, 65536)
                at = 0
                while at < len(data):
                    _, _, _, length = struct.unpack_from("iIII", data, at)
                    found.append(data[at + 16:at + 16 + length].rstrip(b"\0").decode("utf-8", "replace"))
                    at += 16 + length
        except BlockingIOError:
            pass
        return found

    def close(self):
        os.close(self._fd)


def deleted_while_kept(name):
    """Landed: the program is gone from the folder while the new browser still
    waits in the staging folder and the earlier one in its kept install; for
    a power cut, with no other program deleted after it."""
    def landed(prefix, how, deleted):
        folder = prefix.host_path(FOLDER)
        if os.path.exists(os.path.join(folder, name)):
            return False
        staged = any(name in names for _, _, names in os.walk(folder + ".staging"))
        if not staged or not os.path.isdir(folder + ".earlier"):
            return False
        programs = [deleted_name for deleted_name in deleted if deleted_name in PROGRAMS]
        return how != "power" or programs[-1:] == [name]
    return landed


FAULT = (" deleted by the earlier uninstaller: the folder kept the other programs, no start knew it as ours "
         "and the kept install was never put back where it stood")
MOMENTS = [("%s_deleted" % program[:-4], (power_cut.IN_DELETE, program), deleted_while_kept(program),
            program + FAULT) for program in PROGRAMS]
# "power" ends every process of the prefix, its wineserver first; "program"
# ends the installer alone (the server and the registry live on, and so does
# the earlier uninstaller it waited for).
CUTS = ["power", "program"]
ROWS = [("reinstall_%s_cut_%s" % (how, name), how, event, landed, fault)
        for name, event, landed, fault in MOMENTS for how in CUTS]


def cut_reinstall(machine, prefix, how, mask, pattern, landed):
    """Starts the reinstall and cuts at the event once the earlier uninstaller
    runs (the installer waits for it). True when the cut landed."""
    deletions = Deletions(prefix.host_path(FOLDER))
    deleted = []

    def landed_now(prefix):
        deleted.extend(deletions.names())
        return landed(prefix, how, deleted)

    try:
        return road.aimed_cut(machine, prefix, how, mask, pattern, landed_now,
                              [os.path.join(machine.bin, INSTALLER), "-silentInstall"], "the installer",
                              (UNINSTALLER,))
    finally:
        deletions.close()


# The put-back a start makes of such a cut, cut itself: the folder found
# moved aside into the kept install, or the kept files back in its place
# before the rest of the kept install (shortcuts, keys).
PARENT = FOLDER.rsplit("\\", 1)[0]
BASE = FOLDER.rsplit("\\", 1)[1]


def found_folder_aside(prefix):
    folder = prefix.host_path(FOLDER)
    return not os.path.exists(folder) and os.path.isdir(os.path.join(folder + ".earlier", "files"))


def kept_files_back(prefix):
    folder = prefix.host_path(FOLDER)
    return (os.path.isdir(folder) and not os.path.exists(os.path.join(folder + ".earlier", "files"))
            and os.path.exists(os.path.join(folder + ".earlier", "registry.keys")))


FIRST_CUT = [row for row in ROWS if row[0] == "reinstall_power_cut_setup_deleted"][0]
PUT_BACK_MOMENTS = [
    ("found_folder_aside", (power_cut.IN_MOVED_FROM, BASE), found_folder_aside,
     "the folder a cut of the earlier uninstaller left moved aside, the kept files not yet back"),
    ("kept_files_back", (power_cut.IN_MOVED_TO, BASE), kept_files_back,
     "the kept files back in place, its keys and shortcuts not yet"),
]
ROWS += [("reinstall_put_back_%s_cut_%s" % (how, name), how, event, landed, fault)
         for name, event, landed, fault in PUT_BACK_MOMENTS for how in CUTS]


def cut_put_back(machine, prefix, how, mask, pattern, landed):
    """A power cut of the reinstall while the earlier uninstaller deletes,
    then the next start cut at the event. True when both landed."""
    _, first_how, (first_mask, first_pattern), first_landed, _ = FIRST_CUT
    if not cut_reinstall(machine, prefix, first_how, first_mask, first_pattern, first_landed):
        return False
    return road.aimed_cut(machine, prefix, how, mask, pattern, landed,
                          [os.path.join(machine.bin, INSTALLER), "-silentInstall"], "the next start",
                          watched=PARENT)


# The kept install goes once the new browser is in place: cut there, the
# browser's product key and uninstall entry must be on disk already (for a
# power cut, flushed), or nothing names the browser and no kept copy is left
# to go back to.
def kept_install_discarded(prefix):
    folder = prefix.host_path(FOLDER)
    return (not os.path.exists(folder + ".earlier")
            and all(os.path.isfile(os.path.join(folder, name)) for name in PROGRAMS)
            and not os.path.exists(os.path.join(folder, "conf.json")))  # the step after it not yet


DISCARD_ROWS = ["reinstall_%s_cut_kept_install_discarded" % how for how in CUTS]
ROWS += [(name, how, (power_cut.IN_DELETE | power_cut.IN_ISDIR, BASE + ".earlier*"), kept_install_discarded,
          "the kept install deleted before the product key and uninstall entry were on disk: a browser "
          "nothing names, with no way back") for name, how in zip(DISCARD_ROWS, CUTS)]
ENTRY_KEYS = [(road.BROWSER_ENTRY, "UninstallString"), (road.PRODUCT_KEY, "UILanguage")]


def keys_on_disk(prefix, how):
    """The keys of ENTRY_KEYS missing where a cut finds them: for a power cut
    in what the flushes wrote, for a program end in the living registry."""
    if how != "power":
        return [key for key, value in ENTRY_KEYS if not prefix.query(key, value)]
    flushed = power_cut.read_flushes(os.path.join(prefix.root, "flushes.log"))
    missing = []
    for key, value in ENTRY_KEYS:
        tail = key.split("\\", 1)[1].lower()
        if not any(name.lower().endswith("\\" + tail) and values and value in [v[0] for v in values]
                   for name, values in flushed.items()):
            missing.append(key)
    return missing


def cut_discard(machine, prefix, how, mask, pattern, landed):
    """The reinstall cut as its kept install goes. True when the cut landed."""
    if not road.aimed_cut(machine, prefix, how, mask, pattern, landed,
                          [os.path.join(machine.bin, INSTALLER), "-silentInstall"], "the installer",
                          watched=PARENT):
        return False
    missing = keys_on_disk(prefix, how)
    if missing:
        raise road.RowFailed("not on disk when the kept install went: " + ", ".join(missing))
    return True


def run_row(machine, row):
    if row[0] in DISCARD_ROWS:
        return road.run_row(machine, row, cut_discard, ATTEMPTS)
    cut = cut_put_back if row[0].startswith("reinstall_put_back_") else cut_reinstall
    return road.run_row(machine, row, cut, ATTEMPTS)


if __name__ == "__main__":
    sys.exit(road.run_table(ROWS, run_row, "reinstall-cuts"))
