#!/usr/bin/env python3
"""Makes the players' guide that ships beside the program from its one source in the repository:
the same text as UTF-8 with a byte-order mark and CRLF line ends, which Notepad reads right from
Windows 7 on (without the mark it takes the text for the ANSI code page; without CR it shows one
long line). Notepad does not wrap lines unless asked, so a source line wider than WIDTH columns
(a Chinese character takes two) is refused, as is a source that would not come through as
written: not UTF-8, a byte-order mark or a CR of its own, a tab (Notepad's tab stops are not the
editor's), or no line end at the end. Each refusal names the source's file:line.

Usage: notepad_text.py SOURCE OUTPUT"""
import os
import sys
import unicodedata

WIDTH = 80
BOM = "\ufeff"


def columns(line):
    """The columns a line takes in a Chinese Windows' fixed font: wide and ambiguous characters
    (CJK, full-width punctuation, “”, →) take two."""
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in line)


def problems(name, data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        return [f"{name}:{line}: not UTF-8 (byte {data[e.start]:#04x})"]
    found = []
    if text.startswith(BOM):
        found.append(f"{name}:1: starts with a byte-order mark: the made file gets its own")
    if not text.endswith("\n"):
        found.append(f"{name}:{text.count(chr(10)) + 1}: the last line has no line end")
    for number, line in enumerate(text.split("\n"), 1):
        if "\r" in line:
            found.append(f"{name}:{number}: a CR: the source keeps LF line ends, the made file gets CRLF")
        if "\t" in line:
            found.append(f"{name}:{number}: a tab: indent with spaces")
        if columns(line.lstrip(BOM)) > WIDTH:
            found.append(f"{name}:{number}: {columns(line)} columns, wider than {WIDTH}")
    return found


def notepad_text(data):
    return (BOM + data.decode("utf-8").replace("\n", "\r\n")).encode("utf-8")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    found = problems(source, data)
    if found:
        sys.exit("\n".join(found))
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    # Written beside and moved into place, so a build that stops leaves no half guide.
    with open(output + ".tmp", "wb") as f:
        f.write(notepad_text(data))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    main()
