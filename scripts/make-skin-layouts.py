#!/usr/bin/env python3
"""Writes a skin's layouts into the folder that make-skin-archive.py packs:
each plain layout (NAME.xml) as it stands, and each template (NAME.xml.in)
once per row of the language table, as NAME_<suffix>.xml.

usage: make-skin-layouts.py TABLE SKIN_FOLDER OUTPUT_FOLDER

TABLE is services/language_table.cpp, read for its rows' columns. A row's
suffix is the one its layout file names (columns 7-13, "<window>_<suffix>.xml")
share, so a template named after a window gives exactly the file name the
programs look up in that column. In a template, "@colN@" stands for the row's
column N and "@key@" for the row's text "key" in the skin's texts.json, a JSON
object keyed by the row's locale code (column 1):
  {"zh_CN": {"dir": "ltr", "texts": {"key": "text", ...}}, ...}
Every row needs every text its templates name, and every text must be named
by a template. An element with the attribute dir="ltr" or dir="rtl" stays only
in the layouts of rows written in that direction (the attribute itself is
dropped), so a row written from right to left keeps its own order of labels.
"""
import json
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

LITERAL = re.compile(r'L?"((?:[^"\\]|\\.)*)"')


def expand_macros(source):
    """The table's rows with its own macros expanded (object-like and
    one-argument function-like), as text."""
    macros = {}
    for m in re.finditer(r'^#define (\w+)(\((\w+)\))?[ \t]+((?:.*\\\n)*.*)$', source, re.M):
        body = m.group(4).replace("\\\n", " ")
        macros[m.group(1)] = (m.group(3), body)
    start = source.index("s_rows[kLanguageCount] = {")
    text = source[start:source.index("};", start)]
    for _ in range(4):  # nested macros
        for name, (param, body) in macros.items():
            if param is None:
                text = re.sub(r'\b%s\b(?!\()' % name, lambda _m, b=body: b, text)
            else:
                text = re.sub(r'\b%s\(([^()]*)\)' % name,
                              lambda m, p=param, b=body: re.sub(r'\b%s\b' % p, m.group(1), b), text)
    return text


def unescape(literal):
    return literal.encode("latin-1", "backslashreplace").decode("unicode_escape") if "\\" in literal else literal


def read_table(path):
    """{row number: [column 1, ..., column 42]}"""
    with open(path, encoding="utf-8") as f:
        text = expand_macros(f.read())
    rows = {}
    for m in re.finditer(r'\{(\d+), \{(.*?)\}\}', text, re.S):
        columns = []
        for part in split_top_level(m.group(2)):
            pieces = LITERAL.findall(part)
            if not pieces:
                sys.exit("make-skin-layouts: row %s: a column without a text: %r" % (m.group(1), part))
            columns.append("".join(unescape(p) for p in pieces))
        if len(columns) != 42:
            sys.exit("make-skin-layouts: row %s has %d columns" % (m.group(1), len(columns)))
        rows[int(m.group(1))] = columns
    if len(rows) != 20:
        sys.exit("make-skin-layouts: %d rows in the table" % len(rows))
    return rows


def split_top_level(text):
    parts, depth, current, quoted = [], 0, [], False
    i = 0
    while i < len(text):
        c = text[i]
        if quoted:
            current.append(c)
            if c == "\\":
                current.append(text[i + 1])
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
            current.append(c)
        elif c == "(":
            depth += 1
            current.append(c)
        elif c == ")":
            depth -= 1
            current.append(c)
        elif c == "," and depth == 0:
            parts.append("".join(current))
            current = []
        else:
            current.append(c)
        i += 1
    if "".join(current).strip():
        parts.append("".join(current))
    return parts


def row_suffix(columns):
    suffixes = set()
    for name in columns[6:13]:
        m = re.fullmatch(r'[A-Za-z]+_(\w+)\.xml', name)
        if not m:
            sys.exit("make-skin-layouts: %s: %r is not a layout file name" % (columns[0], name))
        suffixes.add(m.group(1))
    if len(suffixes) != 1:
        sys.exit("make-skin-layouts: %s: layout names with different suffixes %s" % (columns[0], sorted(suffixes)))
    return suffixes.pop()


def fill(template, columns, texts, used):
    def value(m):
        key = m.group(1)
        if key.startswith("col") and key[3:].isdigit():
            return escape(columns[int(key[3:]) - 1], {'"': "&quot;"})
        if key not in texts:
            sys.exit("make-skin-layouts: no text %r for %s" % (key, columns[0]))
        used.add(key)
        return escape(texts[key], {'"': "&quot;"})
    # Comments go: the layouts carry none, and they may name the placeholders.
    return re.sub(r'@(\w+)@', value, re.sub(r'<!--.*?-->', '', template, flags=re.S))


def keep_direction(element, direction):
    for child in list(element):
        wanted = child.attrib.pop("dir", None)
        if wanted is not None and wanted != direction:
            element.remove(child)
        else:
            keep_direction(child, direction)


def write_templates(rows, folder, names, out):
    templates = {}
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            templates[name[:-len(".xml.in")]] = f.read()
    with open(os.path.join(folder, "texts.json"), encoding="utf-8") as f:
        all_texts = json.load(f)
    unknown = set(all_texts) - set(columns[0] for columns in rows.values())
    if unknown:
        sys.exit("make-skin-layouts: texts for no row: %s" % sorted(unknown))
    for number in sorted(rows):
        columns = rows[number]
        entry = all_texts.get(columns[0])
        if entry is None:
            sys.exit("make-skin-layouts: no texts for %s" % columns[0])
        suffix = row_suffix(columns)
        used = set()
        for window, template in sorted(templates.items()):
            root = ET.fromstring(fill(template, columns, entry["texts"], used).encode("utf-8"))
            keep_direction(root, entry.get("dir", "ltr"))
            body = ET.tostring(root, encoding="unicode")
            path = os.path.join(out, "%s_%s.xml" % (window, suffix))
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write('<?xml version="1.0" encoding="utf-8"?>\n' + body + "\n")
        unused = set(entry["texts"]) - used
        if unused:
            sys.exit("make-skin-layouts: texts of %s that no layout shows: %s" % (columns[0], sorted(unused)))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    table, folder, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    names = sorted(os.listdir(folder))
    for name in names:
        if name.endswith(".xml"):
            shutil.copyfile(os.path.join(folder, name), os.path.join(out, name))
    templates = [name for name in names if name.endswith(".xml.in")]
    if templates:
        write_templates(read_table(table), folder, templates, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
