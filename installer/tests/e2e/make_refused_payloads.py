#!/usr/bin/env python3
"""Browser payloads the installer must refuse, each the sample payload (or
nothing of it) with one fault, for the end-to-end tests.

usage: make_refused_payloads.py PAYLOAD_STAGE OUTPUT_FOLDER

bad_name.7z     the payload and a file whose name Windows refuses ("|")
same_name.7z    the payload, a file "same" and a folder "same" with a file in it
cut_last.7z     the payload with the end of its packed data zeroed: the files
                before its last ones unpack, the last ones fail
unnamed.7z      one entry without a name (data read from standard input)
one_file.7z     a single data file, none of the programs
empty.7z        no entries

And payloads that install but cannot finish, once the browser is placed:

setup_text.7z   the payload with a setup.exe that is no program
browser_text.7z the payload with a Tirvo_Browser.exe that is no program
conf_folder.7z  the payload and a folder "conf.json", where its file is written
"""
import os
import shutil
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_test_archives import pack, pack_unnamed, patch_name, write, write_empty_archive  # noqa: E402

PAYLOAD_FLAGS = ["-ms=on", "-mf=BCJ", "-m0=LZMA2"]


def payload_with(stage, work, extra):
    """A copy of the payload stage with extra files (name -> bytes) added."""
    shutil.rmtree(work, ignore_errors=True)
    shutil.copytree(stage, work)
    for name, data in extra.items():
        write(os.path.join(work, *name.split("/")), data)
    return sorted(os.listdir(work))


def main():
    stage, out = (os.path.abspath(a) for a in sys.argv[1:3])
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    work = os.path.join(out, "work")

    entries = payload_with(stage, work, {"z|refused.txt": b"a name Windows refuses\n"})
    pack(os.path.join(out, "bad_name.7z"), work, entries, PAYLOAD_FLAGS)

    # A file and a folder cannot both be "same" on disk: pack "samf" and patch its name.
    entries = payload_with(stage, work, {"samf": b"a file\n", "same/inner.txt": b"in the folder\n"})
    pack(os.path.join(out, "same_name.7z"), work, entries, PAYLOAD_FLAGS + ["-mhc=off"])
    patch_name(os.path.join(out, "same_name.7z"), "samf", "same")

    entries = payload_with(stage, work, {})
    cut = os.path.join(out, "cut_last.7z")
    pack(cut, work, entries, PAYLOAD_FLAGS + ["-mhc=off"])  # the header right after the data
    with open(cut, "rb") as f:
        data = bytearray(f.read())
    next_offset = struct.unpack_from("<Q", data, 12)[0]
    end = 32 + next_offset  # the packed data ends where the header begins
    data[end - 256:end] = bytes(256)
    with open(cut, "wb") as f:
        f.write(data)

    pack_unnamed(os.path.join(out, "unnamed.7z"), b"payload without names\n" * 100)

    entries = payload_with(stage, work, {})
    pack(os.path.join(out, "one_file.7z"), work, ["version.txt"], PAYLOAD_FLAGS)

    write_empty_archive(os.path.join(out, "empty.7z"))

    for name, extra in (("setup_text.7z", {"setup.exe": b"not a program\n"}),
                        ("browser_text.7z", {"Tirvo_Browser.exe": b"not a program\n"}),
                        ("conf_folder.7z", {"conf.json/inner.txt": b"in the folder\n"})):
        entries = payload_with(stage, work, extra)
        pack(os.path.join(out, name), work, entries, PAYLOAD_FLAGS)
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
