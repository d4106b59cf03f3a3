#!/usr/bin/env python3
"""Packs one program's skin folder into the archive the program carries as a
resource: an outer zip holding "Resource.zip", which holds the layouts and
images of the folder (sub-folders kept, "/" separators).

usage: make-skin-archive.py SKIN_FOLDER OUTPUT_ZIP [INNER_ZIP]
(INNER_ZIP, when given, also receives "Resource.zip" itself, for tests.)
"""
import io
import os
import sys
import zipfile


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1], sys.argv[2]
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, "w", zipfile.ZIP_DEFLATED) as z:
        for root, dirs, files in os.walk(source):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(root, name)
                arcname = os.path.relpath(path, source).replace(os.sep, "/")
                info = zipfile.ZipInfo(arcname, date_time=(2020, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                info.external_attr = 0o644 << 16
                with open(path, "rb") as f:
                    z.writestr(info, f.read())
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        info = zipfile.ZipInfo("Resource.zip", date_time=(2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, inner.getvalue())
    os.replace(tmp, output)
    if len(sys.argv) == 4:
        with open(sys.argv[3], "wb") as f:
            f.write(inner.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main())
