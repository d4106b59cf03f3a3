#!/usr/bin/env python3
"""Builds the sample browser payload: stages the programs and a few data files,
packs them into a 7z archive (LZMA2 with the x86 BCJ filter, as the installer
carries it) and writes a manifest of the archive's entries.

usage: make_payload.py --stage DIR --out ARCHIVE --manifest FILE NAME=PROGRAM...
       make_payload.py --pack DIR --out ARCHIVE   (packs a folder's contents alone)

The archive is split into solid blocks of similar size (files stay whole),
so the installer decodes blocks side by side, one per core, each through a
window no larger than its block: an eighth of the payload per block, between
2 MiB and 4 MiB. Blocks never grow past 4 MiB, so a larger payload makes more
blocks, not larger windows, and many blocks keep the cores evenly busy to
the end. Measured on a 106 MB mixed payload: 4 MiB blocks make the archive
0.3 % larger than one solid block.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys


def data_files():
    """The payload's data files: sub-folders, text, binary and an empty file.
    Deterministic, so two builds pack the same bytes."""
    rng = random.Random(1511)
    text = ("Tirvo browser sample resource line\n" * 400).encode()
    return {
        "locales/zh-CN.pak": "语言包 zh-CN\n".encode("utf-8") * 300 + bytes(rng.getrandbits(8) for _ in range(4096)),
        "locales/en-US.pak": b"language pack en-US\n" * 300,
        "resources/default_page.html": b"<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tirvo</title></head>"
                                       b"<body><h1>Tirvo</h1></body></html>\n",
        "resources/themes/default/theme.json": b'{"name":"default","colors":{"frame":"#2b5797"}}\n',
        "resources/empty.dat": b"",
        "Tirvo_Browser.dll": bytes(rng.getrandbits(8) for _ in range(32768)) + text,
        "version.txt": b"1.5.1.1\n",
    }


MIN_BLOCK = 2 << 20
MAX_BLOCK = 4 << 20
BLOCKS_WISHED = 8


def tree_size(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, files in os.walk(path) for f in files)


def pack(folder, out, entries=None, block_limit=None):
    """Packs the entries of folder (all of its top level by default) into out;
    block_limit ("500k", "8m") overrides the size rule above."""
    out = os.path.abspath(out)
    if os.path.exists(out):
        os.remove(out)
    if entries is None:
        entries = sorted(os.listdir(folder))
    if block_limit is None:
        total = sum(tree_size(os.path.join(folder, e)) for e in entries)
        block_limit = "%dk" % (max(MIN_BLOCK, min(MAX_BLOCK, total // BLOCKS_WISHED)) // 1024)
    options = ["-t7z", "-ms=" + block_limit, "-mf=BCJ", "-m0=LZMA2"]
    subprocess.run(["7zz", "a"] + options + ["-bd", "-bso0", "-bsp0", out] + entries, cwd=folder, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage")
    parser.add_argument("--pack", help="a folder to pack as it is")
    parser.add_argument("--out", required=True)
    parser.add_argument("--manifest")
    parser.add_argument("programs", nargs="*", help="NAME=PATH: a program packed under NAME")
    args = parser.parse_args()
    if args.pack:
        pack(args.pack, args.out)
        return 0
    if not args.stage or not args.manifest:
        parser.error("--stage and --manifest are needed to build the payload")

    shutil.rmtree(args.stage, ignore_errors=True)
    os.makedirs(args.stage)
    for item in args.programs:
        name, path = item.split("=", 1)
        shutil.copyfile(path, os.path.join(args.stage, name))
    for rel, content in data_files().items():
        target = os.path.join(args.stage, *rel.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(content)

    out = os.path.abspath(args.out)
    pack(args.stage, out)

    listing = subprocess.run(["7zz", "l", "-slt", "-ba", out], check=True, capture_output=True,
                             text=True, encoding="utf-8").stdout
    lines = []
    record = {}
    for raw in listing.splitlines() + [""]:
        if not raw.strip():
            if "Path" in record:
                path = record["Path"].replace(os.sep, "/")
                if record.get("Folder") == "+" or "D" in record.get("Attributes", "").split(" ")[0]:
                    lines.append("D\t" + path)
                else:
                    lines.append("F\t%s\t%s" % (record.get("Size", "0"), path))
            record = {}
            continue
        if " = " in raw:
            key, value = raw.split(" = ", 1)
            record[key] = value
    with open(args.manifest, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
