"""Power cuts and program ends aimed at a file event, for end-to-end tests.

A test runs in a Wine prefix of its own, with a wineserver of its own, so that
ending that server (what a power cut is to the programs) touches nothing of
the shared test prefix. The pieces:

  Prefix          the prefix, its server, its programs, a cut of the power
  aim_at          runs a program and reacts the moment a file event comes
  apply_flushes   what a flush wrote reaches the registry files on disk

Timing: a cut 100 microseconds late already misses most windows between two
renames. The reaction therefore happens in a small host program that reads
the inotify event itself (cut_reactor.c), with the process ids to end looked
up beforehand, and the wineserver goes first: it carries out every rename,
and a Wine program cannot open the next file without it. Even so, a busy
machine holds the reactor off past such a window now and then: a test tells
a landed cut from a missed one and tries a missed one again (until_landed),
and only a wrong outcome after a landed cut is a failure. How often a cut
lands is scripts/bench-power-cut.py's to measure.

Registry: Wine saves the registry only now and then and when its server
ends, and its RegFlushKey writes nothing. The programs flush what must
outlive a cut through one seam; the test build of a program records each
flushed key whole to a log (the installer's security_seam.cpp). After a cut,
before any Wine program starts again (a new server carries out the renames
pending for a restart), apply_flushes writes the last recorded state of each
flushed key into system.reg or user.reg: what was flushed reached the disk,
whatever was only written is lost.

Another cut (say at the put-back of a kept install) takes the same steps as
installer/tests/e2e/update_power_cuts.py: a prefix copied from one that
holds the state before (Prefix.copy_from); aim_at(reactor, folder, mask,
name, start, prepare), where prepare gives prefix.power_cut_ids() (or the
one program's id, for a program end) once the aimed program runs; a check
that the cut landed before the program's next step, tried again through
until_landed when it missed; then, for a power cut, end_everything() and
apply_flushes() before start_server().
"""

import os
import re
import select
import shutil
import signal
import subprocess
import time

IN_MODIFY = 0x002
IN_CLOSE_WRITE = 0x008
IN_MOVED_FROM = 0x040
IN_MOVED_TO = 0x080
IN_CREATE = 0x100
IN_DELETE = 0x200
IN_ISDIR = 0x40000000

_SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")


class Prefix:
    """A Wine prefix of its own under root (root/prefix, root/home)."""

    def __init__(self, root, build_dir):
        self.root = os.path.abspath(root)
        self.path = os.path.join(self.root, "prefix")
        self.home = os.path.join(self.root, "home")
        self.build_dir = build_dir
        self.env = dict(os.environ)
        self.env.update({
            "WINEARCH": "win32",
            "WINEPREFIX": self.path,
            "HOME": self.home,
            "TIRVO_WINE_HOME": self.home,
            # make-prefix.sh's logs go here too, not to the shared run's folder.
            "BUILD_DIR": self.root,
            "WINEDLLOVERRIDES": "winemenubuilder.exe=d;mscoree=d;mshtml=d",
            "LC_ALL": "zh_CN.UTF-8",
            "WINEDEBUG": "err+module,-fixme",
        })
        self._mark = "WINEPREFIX=" + self.path

    # ---- making ----

    def make(self):
        """A fresh prefix, booted once (scripts/make-prefix.sh)."""
        os.makedirs(os.path.join(self.root, "wine"), exist_ok=True)
        self._check(["bash", os.path.join(_SCRIPTS, "make-prefix.sh")], "make-prefix")

    def copy_from(self, other):
        """This prefix becomes a copy of other's (whose server must not run).
        The system's programs and libraries (nine tenths of a prefix, never
        written by a test) are hard links to other's files."""
        self.remove()
        os.makedirs(self.root, exist_ok=True)
        system = os.path.join(other.path, "drive_c", "windows", "system32") + os.sep

        def link_or_copy(source, target):
            if source.startswith(system):
                os.link(source, target)
            else:
                shutil.copy2(source, target)

        # Symbolic links stay links: the prefix's dosdevices lead out of it.
        shutil.copytree(other.path, self.path, symlinks=True, copy_function=link_or_copy)
        shutil.copytree(other.home, self.home, symlinks=True)

    def remove(self):
        if os.path.isdir(self.root):
            shutil.rmtree(self.root)

    def host_path(self, windows_path):
        """C:\\x\\y in this prefix as a host path."""
        drive, rest = windows_path.split(":", 1)
        assert drive.upper() == "C", windows_path
        return os.path.join(self.path, "drive_c", *[p for p in rest.split("\\") if p])

    # ---- server and programs ----

    def start_server(self):
        """A persistent server: programs start fast, and it outlives them."""
        self._check(["wineserver", "-p"], "wineserver -p")

    def end_server(self):
        """Ends the server cleanly: it saves the registry first."""
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self._wait_gone(lambda: self.server_pid() is None and not self.wine_pids(), "the server's end")

    def run(self, args, timeout=120, env=None):
        """Runs a Windows program to its end. Its exit code, or None when it
        had to be ended after timeout seconds."""
        process = self.start(args, env)
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return None

    def start(self, args, env=None):
        """Starts a Windows program. Its output goes to a file: Wine's helper
        processes would otherwise hold a pipe of the caller open."""
        full = dict(self.env)
        full.update(env or {})
        log = open(os.path.join(self.root, "wine-output.log"), "ab")
        try:
            return subprocess.Popen(["wine"] + list(args), env=full, stdout=log, stderr=log,
                                    stdin=subprocess.DEVNULL)
        finally:
            log.close()

    def query(self, key, value=None):
        """reg.exe's query of a key (or one of its values): True when it is there."""
        args = ["reg", "query", key] + (["/v", value] if value is not None else [])
        return self.run(args, timeout=60) == 0

    def value_names(self, key):
        """The names of key's values as reg.exe lists them; None without the key."""
        out = os.path.join(self.root, "reg-query.txt")
        with open(out, "wb") as sink:
            code = subprocess.run(["wine", "reg", "query", key], env=self.env, stdout=sink,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL).returncode
        if code != 0:
            return None
        with open(out, "rb") as source:
            lines = source.read().decode("gbk", "replace").splitlines()
        return [line.split()[0] for line in lines if line.startswith("    ") and " REG_" in line]

    # ---- processes of this prefix ----

    def _processes(self):
        """(pid, is_server, arguments) of every Wine process of this prefix;
        a Wine program's first argument is its Windows path."""
        found = []
        me = os.getpid()
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == me:
                continue
            try:
                exe = os.path.basename(os.readlink("/proc/%s/exe" % entry))
                if not exe.startswith("wine"):
                    continue
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if self._mark.encode() not in f.read().split(b"\0"):
                        continue
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    arguments = f.read().decode("utf-8", "replace").split("\0")
            except OSError:
                continue  # ended meanwhile
            found.append((int(entry), exe.startswith("wineserver"), arguments))
        return found

    def server_pid(self):
        for pid, server, _ in self._processes():
            if server:
                return pid
        return None

    def wine_pids(self, program=None, below=None):
        """This prefix's Wine programs (never the server); with program, only
        those of that file name, with below only those run from that Windows
        folder or one inside it (case ignored)."""
        found = []
        for pid, server, arguments in self._processes():
            path = arguments[0].lower()
            if server or (program and re.split(r"[\\/]", path)[-1] != program.lower()):
                continue
            if below and not path.startswith(below.lower().rstrip("\\") + "\\"):
                continue
            found.append(pid)
        return found

    def power_cut_ids(self):
        """What a power cut ends, in its order (for aim_at): the server first,
        which carries out every file operation, then every program."""
        server = self.server_pid()
        return ([server] if server else []) + self.wine_pids()

    def end_everything(self):
        """Ends (SIGKILL) the server, then every program of the prefix: a
        power cut, and a test's end whatever happened."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            found = self._processes()
            if not found:
                return
            end_processes([pid for pid, server, _ in found if server])
            end_processes([pid for pid, server, _ in found if not server])
            time.sleep(0.02)
        raise RuntimeError("processes of %s do not end" % self.path)

    def _wait_gone(self, gone, what, seconds=30):
        deadline = time.monotonic() + seconds
        while not gone():
            if time.monotonic() > deadline:
                raise RuntimeError("timed out waiting for " + what)
            time.sleep(0.05)

    def wait_for_programs(self, program=None, below=None, seconds=30):
        """Waits until no program that wine_pids(program, below) names runs."""
        self._wait_gone(lambda: not self.wine_pids(program, below), program or below, seconds)

    def _check(self, args, what):
        log = os.path.join(self.root, "setup.log")
        os.makedirs(self.root, exist_ok=True)
        with open(log, "ab") as sink:
            if subprocess.run(args, env=self.env, stdout=sink, stderr=sink,
                              stdin=subprocess.DEVNULL).returncode != 0:
                raise RuntimeError("%s failed (see %s)" % (what, log))


def end_processes(pids):
    """Ends (SIGKILL) the processes; one that has ended already is no fault."""
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


# ---- aiming ----

def aim_at(reactor, folder, mask, pattern, start, prepare, timeout=120, named=None):
    """Starts a program (start() gives its Popen) and ends the processes
    prepare() names, in their order, the moment an event holding every bit
    of mask (IN_ISDIR too, when given) comes for a name matching pattern
    (fnmatch) in folder. The reaction is the host program reactor's
    (cut_reactor.c): a script reacts too late.
    prepare() is asked while the program runs until it names the ids (None
    until then): looking them up is slow next to a cut's window, so it is
    done before the moment comes. named(), when given, is called once the
    reactor has been handed the ids: an event after that call finds them.
    Returns (Popen, name of the event or None, number of processes ended):
    None when the program ended or timeout passed without such an event, 0
    ended when the event came before prepare() named any."""
    watcher = subprocess.Popen([reactor, folder, str(mask), pattern], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE)
    try:
        if watcher.stdout.readline() != b"armed\n":
            raise RuntimeError("the reactor did not watch " + folder)
        process = start()
        given = False
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not given:
                ids = prepare()
                if ids:
                    # An event before the ids has ended the reactor: its line says so.
                    _write_quietly(watcher.stdin, (" ".join(str(i) for i in ids) + "\n").encode())
                    given = True
                    if named:
                        named()
            if select.select([watcher.stdout], [], [], 0.02)[0]:
                break
            if process.poll() is not None:
                _close_quietly(watcher.stdin)  # the reactor tells of any event it read before
                break
        else:
            return process, None, 0
        words = watcher.stdout.readline().decode("utf-8", "replace").split(" ", 2)
        if words[0] != "hit":
            return process, None, 0
        return process, words[2].rstrip("\n"), int(words[1])
    finally:
        if watcher.poll() is None:
            watcher.kill()
        watcher.wait()
        watcher.stdout.close()
        if not watcher.stdin.closed:
            _close_quietly(watcher.stdin)


def _write_quietly(stream, data):
    """Writes to a reactor that may have ended: what it is given after its
    end changes nothing."""
    try:
        stream.write(data)
        stream.flush()
    except BrokenPipeError:
        pass


def _close_quietly(stream):
    try:
        stream.close()
    except BrokenPipeError:
        pass


def until_landed(attempt, attempts):
    """Cuts again and again until one lands in its window. attempt() cuts
    once, checks what it must of a landed cut and says whether the cut
    landed (True) or came after the program's next step (False): a miss is
    the machine's load, no fault of the program, so it is tried again; a
    wrong outcome is attempt()'s to raise, and ends the trying.
    Returns (landed, attempts made)."""
    for made in range(1, attempts + 1):
        if attempt():
            return True, made
    return False, attempts


# ---- Wine's registry files ----

def _unescape(text):
    """Wine's escapes in a registry file's key and value names."""
    out, i = [], 0
    simple = {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
              "e": "\x1b", "0": "\0", "\\": "\\", '"': '"', "]": "]"}
    while i < len(text):
        c = text[i]
        if c != "\\" or i + 1 == len(text):
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n == "x":
            j = i + 2
            while j < len(text) and j < i + 6 and text[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(chr(int(text[i + 2:j], 16)) if j > i + 2 else "x")
            i = j
        else:
            out.append(simple.get(n, n))
            i += 2
    return "".join(out)


def _escape(text, quote):
    out = []
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == quote:
            out.append("\\" + c)
        elif ord(c) < 0x20 or ord(c) > 0x7e:
            out.append("\\x%04x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


class RegistryFile:
    """One of Wine's registry files (system.reg, user.reg), edited key by key;
    everything else in it stays as it was."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.lines = f.read().decode("ascii").split("\n")
        self.root = None
        for line in self.lines[:5]:
            if line.startswith(";; All keys relative to "):
                self.root = _unescape(line[len(";; All keys relative to "):])
        if self.root is None:
            raise ValueError("no root named in " + path)

    def holds(self, full_name):
        """The name of full_name relative to this file's root, or None."""
        root = "\\" + self.root.lower() + "\\"
        if full_name.lower().startswith(root):
            return full_name[len(root):]
        return None

    def _section(self, name):
        """(first, end) line indexes of the key's section, or None."""
        wanted = name.lower()
        for i, line in enumerate(self.lines):
            if line.startswith("[") and _unescape(line[1:line.rfind("]")]).lower() == wanted:
                end = i + 1
                while end < len(self.lines) and not self.lines[end].startswith("["):
                    end += 1
                return i, end
        return None

    def values(self, name):
        """{value name: raw text after '='} of the key, or None without it."""
        found = self._section(name)
        if not found:
            return None
        values, logical = {}, ""
        for line in self.lines[found[0] + 1:found[1]]:
            logical += line
            if logical.endswith("\\") and not logical.endswith("\\\\"):
                logical = logical[:-1]
                continue
            if logical.startswith('"'):
                end = 1
                while logical[end] != '"':
                    end += 2 if logical[end] == "\\" else 1
                values[_unescape(logical[1:end])] = logical[end + 2:]
            elif logical.startswith("@="):
                values[""] = logical[2:]
            logical = ""
        return values

    def set_key(self, name, values):
        """The key holds exactly values ([(name, type, bytes)]), or goes when
        values is None."""
        found = self._section(name)
        kept = []
        if found:
            # The key's own lines (#time, #class) stay; its values are replaced.
            kept = [line for line in self.lines[found[0] + 1:found[1]] if line.startswith("#")]
            head = self.lines[found[0]]
            del self.lines[found[0]:found[1]]
            at = found[0]
        else:
            head = "[%s] %d" % (_escape(name, "]"), int(time.time()))
            at = len(self.lines)
            while at > 0 and self.lines[at - 1] == "":
                at -= 1
            self.lines.insert(at, "")
            at += 1
        if values is None:
            return
        section = [head] + kept
        for value_name, kind, data in values:
            shown = "@" if value_name == "" else '"%s"' % _escape(value_name, '"')
            section.append("%s=hex(%x):%s" % (shown, kind, ",".join("%02x" % b for b in data)))
        self.lines[at:at] = section + [""]

    def save(self):
        with open(self.path, "wb") as f:
            f.write("\n".join(self.lines).encode("ascii"))


def read_flushes(log_path):
    """{full key name: [(name, type, bytes)] or None (gone)}: the last
    recorded state of each flushed key. An unreadable record is an error."""
    last = {}
    if not os.path.exists(log_path):
        return last
    with open(log_path, "rb") as f:
        text = f.read().decode("utf-8")
    # A line the cut broke off belongs to a flush that never began.
    for line in text.split("\n")[:-1]:
        if not line:
            continue
        fields = line.rstrip("\r").split("\t")
        if fields[0] == "?" or len(fields) < 2 or fields[1] not in ("values", "none"):
            raise ValueError("a flush the log cannot tell: " + line)
        if fields[1] == "none":
            last[fields[0].lower()] = (fields[0], None)
            continue
        values = []
        for field in fields[2:]:
            name, kind, data = field.split(":")
            values.append((bytes.fromhex(name).decode("utf-16-le"), int(kind), bytes.fromhex(data)))
        last[fields[0].lower()] = (fields[0], values)
    return {name: values for name, values in last.values()}


def apply_flushes(prefix_path, log_path):
    """Writes what the flushes recorded in log_path reached into the prefix's
    registry files. Its server must not run. Returns the keys written."""
    files = [RegistryFile(os.path.join(prefix_path, name)) for name in ("system.reg", "user.reg")]
    written = []
    for full_name, values in read_flushes(log_path).items():
        for registry in files:
            relative = registry.holds(full_name)
            if relative is not None:
                registry.set_key(relative, values)
                written.append(full_name)
                break
        else:
            raise ValueError("no registry file holds " + full_name)
    for registry in files:
        registry.save()
    return written
