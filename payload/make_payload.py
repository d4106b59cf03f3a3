#!/usr/bin/env python3
"""Builds the sample browser payload: stages the programs and a few data files,
packs them into one solid 7z archive (LZMA2 with the x86 BCJ filter, as the
installer carries it) and writes a manifest of the archive's entries.

usage: make_payload.py --stage DIR --out ARCHIVE --manifest FILE NAME=PROGRAM...

The manifest lists the entries in archive order, one per line:
"D<TAB>path" for a folder, "F<TAB>size<TAB>path" for a file; paths use "/".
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stage", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("programs", nargs="*", help="NAME=PATH: a program packed under NAME")
    args = parser.parse_args()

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
    if os.path.exists(out):
        os.remove(out)
    entries = sorted(os.listdir(args.stage))
    subprocess.run(["7zz", "a", "-t7z", "-ms=on", "-mf=BCJ", "-m0=LZMA2", "-bd", "-bso0", "-bsp0", out] + entries,
                   cwd=args.stage, check=True)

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
