#!/usr/bin/env python3
"""Archives for the extraction tests, made with Debian's 7zz at build time.

usage: make_test_archives.py OUTPUT_FOLDER

OUTPUT_FOLDER/source/tree    the files packed into tree.7z (the tests compare
                             extracted bytes with them)
tree.7z          solid LZMA2 + BCJ: nested folders, an empty folder, an empty
                 file, x86 code, text
big.7z           solid LZMA2 + BCJ over a few MB (code across many decoding steps)
big_bad.7z       big.7z with its packed data damaged in the middle
big_bcj2.7z      the same files with BCJ2 and LZMA (a block shape of four coders,
                 which the installer refuses)
multi.7z         the payload packer's archive of OUTPUT_FOLDER/source/multi with a
                 small block limit: six solid LZMA2 + BCJ blocks of similar size
multi_lzma.7z    the same with LZMA in place of LZMA2
multi_bad.7z     multi.7z with a block in the middle damaged
duplicate.7z     two one-file blocks whose entries name one path ("dup1.txt"),
                 the later holding "second"
expected/NAME    what "7zz x" unpacks from NAME.7z (multi, big), for comparison
tree_copy.7z     tree.7z's files stored uncompressed
coders_*.7z      big.7z's files through LZMA and LZMA2 with small dictionaries
                 and the literal and position contexts at their ends
blocks.7z        one block per file (not solid), three files
blocks_bad.7z    blocks.7z with the last file's packed data damaged
empty.7z         an archive without entries
unnamed.7z       one entry without a name (7zz a -si: data read from standard input)
unsafe_*.7z      one safe file and one entry whose name leaves the folder
long_name.7z     an entry whose name does not fit a 260-character path
running.7z       "Tirvo_Browser.exe" and "setup.exe" at the top level
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "payload"))
import make_payload  # noqa: E402  the payload packer


def pack(archive, folder, entries, extra=()):
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-bsp0"] + list(extra) + [archive] + entries,
                   cwd=folder, check=True)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def fix_crcs(data):
    """Recomputes the next-header and start-header CRCs after a patch."""
    next_offset, next_size = struct.unpack_from("<QQ", data, 12)
    header = data[32 + next_offset: 32 + next_offset + next_size]
    struct.pack_into("<I", data, 28, zlib.crc32(header) & 0xFFFFFFFF)
    struct.pack_into("<I", data, 8, zlib.crc32(bytes(data[12:32])) & 0xFFFFFFFF)


def patch_name(archive, placeholder, name):
    assert len(placeholder) == len(name)
    with open(archive, "rb") as f:
        data = bytearray(f.read())
    old = placeholder.encode("utf-16-le") + b"\0\0"
    pos = data.find(old)
    assert pos > 0, "name not found in " + archive
    data[pos:pos + len(old)] = name.encode("utf-16-le") + b"\0\0"
    fix_crcs(data)
    with open(archive, "wb") as f:
        f.write(data)


def write_empty_archive(path):
    """A 7z archive without entries: the signature header and nothing after it."""
    with open(path, "wb") as f:
        start = bytes(20)
        f.write(b"7z\xBC\xAF\x27\x1C\x00\x04" + struct.pack("<I", zlib.crc32(start) & 0xFFFFFFFF) + start)


def pack_unnamed(archive, data):
    """7-Zip writes no name for data it reads from standard input."""
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["7zz", "a", "-t7z", "-bd", "-bso0", "-bsp0", "-si", archive], input=data, check=True)


def main():
    out = os.path.abspath(sys.argv[1])
    src = os.path.join(out, "source")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(src)
    rng = random.Random(7)

    tree = os.path.join(src, "tree")
    code = bytearray()
    for i in range(4000):  # call and jump instructions: what the BCJ filter rewrites
        code += bytes([0xE8]) + struct.pack("<i", rng.randint(-100000, 100000)) + bytes([0x90, 0xC3])
        code += bytes([0xE9]) + struct.pack("<i", i * 16)
    write(os.path.join(tree, "program.exe"), bytes(code))
    write(os.path.join(tree, "readme.txt"), "自述 readme\n".encode("utf-8") * 50)
    write(os.path.join(tree, "sub", "dir", "file.txt"), b"nested file\n" * 10)
    write(os.path.join(tree, "sub", "random.bin"), bytes(rng.getrandbits(8) for _ in range(20000)))
    write(os.path.join(tree, "sub", "empty.dat"), b"")
    write(os.path.join(tree, "浏览器", "名字.txt"), "中文\n".encode("utf-8"))
    os.makedirs(os.path.join(tree, "empty_folder"))
    pack(os.path.join(out, "tree.7z"), tree, sorted(os.listdir(tree)),
         ["-ms=on", "-mf=BCJ", "-m0=LZMA2"])

    big = os.path.join(src, "big")
    code = bytearray()
    while len(code) < 3500000:
        code += bytes([0x55, 0x8B, 0xEC, 0xE8]) + struct.pack("<i", rng.randint(-(1 << 20), 1 << 20))
        code += bytes([0x83, 0xC4, 0x08, 0xE9]) + struct.pack("<i", rng.randint(-4096, 4096)) + bytes([0x5D, 0xC3])
        code += bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 6)))
    write(os.path.join(big, "module.dll"), bytes(code))
    write(os.path.join(big, "media", "data.bin"), bytes(rng.getrandbits(8) for _ in range(1500000)))
    write(os.path.join(big, "notes.txt"), b"".join(b"line %d of the notes\n" % i for i in range(60000)))
    big_entries = sorted(os.listdir(big))
    pack(os.path.join(out, "big.7z"), big, big_entries, ["-ms=on", "-mf=BCJ", "-m0=LZMA2"])
    pack(os.path.join(out, "big_bcj2.7z"), big, big_entries, ["-ms=on", "-mf=BCJ2", "-m0=LZMA"])
    pack(os.path.join(out, "tree_copy.7z"), tree, sorted(os.listdir(tree)), ["-m0=Copy"])
    # The decoder's paths that the default settings leave out: a window far
    # smaller than the block (matches and literals across its wrap), and the
    # literal and position contexts at their ends.
    for name, coder in (("coders_small_window", "LZMA2:d=64k"),
                        ("coders_lzma_no_contexts", "LZMA:d=64k:lc=0:lp=4:pb=0"),
                        ("coders_lzma_wide_contexts", "LZMA:d=1m:lc=8:lp=0:pb=4"),
                        ("coders_lzma2_mixed_contexts", "LZMA2:d=256k:lc=1:lp=3:pb=2:fb=273")):
        pack(os.path.join(out, name + ".7z"), big, big_entries, ["-ms=on", "-mf=off", "-mhc=off", "-m0=" + coder])
    with open(os.path.join(out, "big.7z"), "rb") as f:
        data = bytearray(f.read())
    next_offset = struct.unpack_from("<Q", data, 12)[0]
    for i in range(64):
        data[32 + next_offset // 2 + i] ^= 0x5A
    with open(os.path.join(out, "big_bad.7z"), "wb") as f:
        f.write(data)

    blocks = os.path.join(out, "blocks")
    for name, size in (("a.bin", 30000), ("b.bin", 30000), ("c.bin", 30000)):
        write(os.path.join(blocks, name), bytes(rng.getrandbits(8) for _ in range(size // 2)) + b"x" * (size // 2))
    pack(os.path.join(out, "blocks.7z"), blocks, ["a.bin", "b.bin", "c.bin"], ["-ms=off", "-m0=LZMA2", "-mhc=off"])
    with open(os.path.join(out, "blocks.7z"), "rb") as f:
        data = bytearray(f.read())
    next_offset = struct.unpack_from("<Q", data, 12)[0]
    for i in range(64):  # inside the last packed stream
        data[32 + next_offset - 200 + i] ^= 0x5A
    with open(os.path.join(out, "blocks_bad.7z"), "wb") as f:
        f.write(data)

    multi = os.path.join(src, "multi")
    for n in range(12):
        kind = n % 3
        size = 150000 + rng.randint(0, 100000)
        if kind == 0:  # x86 code across block and chunk boundaries
            data = bytearray()
            while len(data) < size:
                data += bytes([0xE8]) + struct.pack("<i", rng.randint(-50000, 50000)) + bytes([0x5D, 0xC3])
            data = bytes(data[:size])
        elif kind == 1:
            data = bytes(rng.getrandbits(8) for _ in range(size))
        else:
            data = b"".join(b"block test line %d\n" % i for i in range(size // 20))
        write(os.path.join(multi, "part%d" % (n % 4), "file%02d.bin" % n), data)
    write(os.path.join(multi, "part0", "empty.dat"), b"")
    os.makedirs(os.path.join(multi, "empty_folder"))
    multi_entries = sorted(os.listdir(multi))
    make_payload.pack(multi, os.path.join(out, "multi.7z"), multi_entries, block_limit="500k")
    pack(os.path.join(out, "multi_lzma.7z"), multi, multi_entries, ["-ms=500k", "-mf=BCJ", "-m0=LZMA"])
    with open(os.path.join(out, "multi.7z"), "rb") as f:
        data = bytearray(f.read())
    next_offset = struct.unpack_from("<Q", data, 12)[0]
    for i in range(64):  # the packed blocks lie one after the other: this is one in the middle
        data[32 + next_offset // 2 + i] ^= 0x5A
    with open(os.path.join(out, "multi_bad.7z"), "wb") as f:
        f.write(data)
    for name in ("multi", "big"):
        subprocess.run(["7zz", "x", "-bd", "-bso0", "-bsp0", "-o" + os.path.join(out, "expected", name),
                        os.path.join(out, name + ".7z")], check=True)

    dup = os.path.join(out, "dup")
    write(os.path.join(dup, "dup1.txt"), b"first\n" * 1000)
    write(os.path.join(dup, "dup2.txt"), b"second\n" * 1000)
    pack(os.path.join(out, "duplicate.7z"), dup, ["dup1.txt", "dup2.txt"], ["-ms=off", "-m0=LZMA2", "-mhc=off"])
    patch_name(os.path.join(out, "duplicate.7z"), "dup2.txt", "dup1.txt")

    write_empty_archive(os.path.join(out, "empty.7z"))
    pack_unnamed(os.path.join(out, "unnamed.7z"), b"data without a name\n" * 100)

    unsafe = {
        "dotdot": "../evil.txt",
        "nested_dotdot": "a/../../e.txt",
        "rooted": "/evil.txt",
        "backslash_rooted": "\\evil.txt",
        "drive": "C:evil.txt",
    }
    for key, name in unsafe.items():
        folder = os.path.join(out, "unsafe_" + key)
        placeholder = "z" * (len(name) - 4) + ".txt"  # packed after good.txt
        write(os.path.join(folder, placeholder), b"must not be written\n")
        write(os.path.join(folder, "good.txt"), b"good\n")
        archive = os.path.join(out, "unsafe_%s.7z" % key)
        pack(archive, folder, ["good.txt", placeholder], ["-ms=on", "-m0=LZMA2", "-mhc=off"])
        patch_name(archive, placeholder, name)

    longf = os.path.join(out, "long")
    write(os.path.join(longf, "a" * 120, "b" * 120 + ".txt"), b"long\n")
    pack(os.path.join(out, "long_name.7z"), longf, ["a" * 120], ["-m0=LZMA2"])

    running = os.path.join(out, "running")
    write(os.path.join(running, "Tirvo_Browser.exe"), b"MZ new program\n")
    write(os.path.join(running, "setup.exe"), b"MZ new setup\n")
    pack(os.path.join(out, "running.7z"), running, ["Tirvo_Browser.exe", "setup.exe"], ["-m0=LZMA2"])
    return 0


if __name__ == "__main__":
    sys.exit(main())
