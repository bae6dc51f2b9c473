#!/usr/bin/env python3
"""The program's folders are floors: base/ at the bottom, then payload/, installer/ and app/. A
file may include from its own floor or one below, never from one above, so that base/ stays
usable without any installer and the procedures without any window. Prints every include that
breaks this as file:line and exits 1; exits 0 when there is none.

Usage: layers.py SOURCE_ROOT"""
import os
import re
import sys

FLOORS = ["base", "payload", "installer", "app"]  # lowest first
SOURCE_ENDINGS = (".h", ".cpp", ".rc", ".rc.in", ".h.in", ".cpp.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def floor_of(root, path):
    """The floor a path inside root lies on, or None for a path outside the four folders."""
    relative = os.path.relpath(os.path.normpath(path), root)
    top = relative.split(os.sep)[0]
    return top if top in FLOORS else None


def included_file(root, including, name):
    """Where an include names a file: a name relative to the including file that exists there
    ("../app/x.h", a header beside it), else a name from the source root ("app/x.h")."""
    beside = os.path.join(os.path.dirname(including), name)
    return beside if os.path.exists(beside) else os.path.join(root, name)


def violations(root):
    found = []
    for floor in FLOORS:
        for folder, _, files in os.walk(os.path.join(root, floor)):
            for file in sorted(files):
                if not file.endswith(SOURCE_ENDINGS):
                    continue
                path = os.path.join(folder, file)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = floor_of(root, included_file(root, path, match.group(1)))
                        if target and FLOORS.index(target) > FLOORS.index(floor):
                            found.append(f"{os.path.relpath(path, root)}:{number}: {floor}/ includes "
                                         f"{target}/ ({match.group(1)})")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = os.path.abspath(sys.argv[1])
    if not all(os.path.isdir(os.path.join(root, floor)) for floor in FLOORS):
        sys.exit(f"{root}: not a source folder with {', '.join(FLOORS)}")
    found = violations(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) from a floor above")
        return 1
    print("every include stays on its floor or goes below")
    return 0


if __name__ == "__main__":
    sys.exit(main())
