#!/usr/bin/env python3
"""Power-cut benchmark (not a test): how often the cut reactor lands in a
window as narrow as the one between two of Wine's renames.

A program renames a, spins 200 microseconds (busy, as a program between two
requests is), then renames b. The reactor (tests/support/cut_reactor.c) is
aimed at a's rename; the cut landed when b was never renamed. Each reactor
named is run RUNS times, in turns, and its landing rate printed. By default
the tree's reactor is compared with the same source built without a
real-time priority (-DCUT_REACTOR_PLAIN).

Usage: BUILD_DIR=... python3 scripts/bench-power-cut.py [RUNS [REACTOR...]]
Run it beside a load to see a busy machine, for example twelve busy loops:
  for i in $(seq 12); do (while :; do :; done) & done    (end them after)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import power_cut  # noqa: E402

RENAMES = """
import os, sys, time
folder = sys.argv[1]
print("ready", flush=True)
sys.stdin.readline()
os.rename(os.path.join(folder, "a"), os.path.join(folder, "a.moved"))
end = time.perf_counter() + 0.0002
while time.perf_counter() < end:
    pass
os.rename(os.path.join(folder, "b"), os.path.join(folder, "b.moved"))
"""


def cut_once(reactor):
    """True when the cut ended the program between its two renames."""
    folder = tempfile.mkdtemp(prefix="bench-power-cut-")
    try:
        for name in ("a", "b"):
            open(os.path.join(folder, name), "w").close()
        named = threading.Event()
        started = []

        def start():
            process = subprocess.Popen([sys.executable, "-c", RENAMES, folder], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE)
            started.append(process)

            def go():
                process.stdout.readline()
                named.wait(60)
                try:
                    process.stdin.write(b"go\n")
                    process.stdin.flush()
                except OSError:
                    pass

            threading.Thread(target=go, daemon=True).start()
            return process

        process, event, ended = power_cut.aim_at(reactor, folder, power_cut.IN_MOVED_FROM, "a", start,
                                                 lambda: [started[0].pid], timeout=60, named=named.set)
        process.wait(60)
        process.stdin.close()
        process.stdout.close()
        if event != "a":
            raise RuntimeError("the reactor did not react to the event: %s" % event)
        # Nothing ended (the event read before the ids) is a miss as well.
        return ended == 1 and not os.path.exists(os.path.join(folder, "b.moved"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    reactors = sys.argv[2:]
    scratch = tempfile.mkdtemp(prefix="bench-power-cut-build-")
    try:
        if not reactors:
            build_dir = os.environ.get("BUILD_DIR") or sys.exit("BUILD_DIR must name the build folder")
            plain = os.path.join(scratch, "cut_reactor_plain")
            subprocess.run(["cc", "-O2", "-DCUT_REACTOR_PLAIN", "-o", plain,
                            os.path.join(ROOT, "tests", "support", "cut_reactor.c")], check=True)
            reactors = [os.path.join(build_dir, "host", "cut_reactor"), plain]
        landed = {reactor: 0 for reactor in reactors}
        for _ in range(runs):
            for reactor in reactors:
                landed[reactor] += cut_once(reactor)
        print("cores: %d, load average: %s" % (os.cpu_count(), " ".join(open("/proc/loadavg").read().split()[:3])))
        for reactor in reactors:
            print("%-60s landed %4d of %d (%.1f%%)" % (reactor, landed[reactor], runs,
                                                     100.0 * landed[reactor] / runs))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
