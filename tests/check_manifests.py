#!/usr/bin/env python3
"""Each program must start on Windows Vista and later as its invoker.

Without an application manifest that names an execution level, Windows takes
a 32-bit program whose file name or version record holds "install", "setup"
or "update" for an installer and asks for elevation; a program that is not
elevated then cannot start it at all (error 740). Wine ignores manifests, so
the embedded one (resource type RT_MANIFEST, id 1) is read from the files
themselves, as the import check reads their import tables.
"""
import struct
import sys
import xml.etree.ElementTree as ET

RT_MANIFEST = 24
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"


def manifest_bytes(data):
    """The bytes of resource RT_MANIFEST 1 (any language), or None."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    if rsrc_rva == 0:
        return None
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, table + i * 40 + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("address outside every section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", data, base + directory + 16 + i * 8)
            yield name, target

    for kind, types in entries(0):
        if kind != RT_MANIFEST:
            continue
        for rid, languages in entries(types & 0x7FFFFFFF):
            if rid != 1:
                continue
            for _, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", data, base + leaf)
                start = offset(rva)
                return data[start:start + size]
    return None


def problems(path):
    with open(path, "rb") as f:
        raw = manifest_bytes(f.read())
    if raw is None:
        return ["no embedded manifest (RT_MANIFEST 1)"]
    root = ET.fromstring(raw)
    found = []
    levels = root.findall(f".//{{{ASM_V3}}}requestedExecutionLevel")
    if [(e.get("level"), e.get("uiAccess")) for e in levels] != [("asInvoker", "false")]:
        found.append("execution level is not asInvoker alone: %s" % [e.attrib for e in levels])
    ids = {e.get("Id", "").lower() for e in root.findall(f".//{{{COMPAT}}}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in ids]
    if missing:
        found.append("supportedOS lacks Windows " + ", ".join(missing))
    if ids - set(SUPPORTED_OS):
        found.append("unknown supportedOS entries: %s" % sorted(ids - set(SUPPORTED_OS)))
    # Nothing else: no side-by-side dependency (common controls 6), no
    # application settings such as dpiAware.
    extra = [child.tag for child in root if child.tag not in (
        f"{{{ASM_V3}}}trustInfo", f"{{{COMPAT}}}compatibility")]
    if extra:
        found.append("other elements: %s" % extra)
    return found


def main(paths):
    status = 0
    for path in paths:
        name = path.rsplit("/", 1)[-1]
        try:
            found = problems(path)
        except (OSError, ValueError, struct.error, ET.ParseError) as error:
            found = ["unreadable: %s" % error]
        for problem in found:
            print("%s: %s" % (name, problem))
            status = 1
        if not found:
            print("%s: asInvoker, Windows Vista to 11" % name)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
