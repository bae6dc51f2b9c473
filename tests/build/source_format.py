#!/usr/bin/env python3
"""The C++ sources as clang-format writes them, in the style of the checkout's .clang-format: the
program's folders, the benchmark and the tests, every .cpp and .h file.

Usage: source_format.py check|fix SOURCE_ROOT [CLANG_FORMAT]
  check  prints each file that differs, with its first line that does, and exits 1; exits 0
         when every file is as clang-format writes it
  fix    formats every file in place (scripts/format.sh)
CLANG_FORMAT is the program to use, clang-format by default. Its output changes between its
major versions, so the check and the formatting must use the same one: Debian 12's, 14."""
import os
import re
import subprocess
import sys

FOLDERS = ["app", "base", "bench", "installer", "payload", "tests"]
ENDINGS = (".cpp", ".h")
# clang-format --dry-run names each place that differs as "file:line:column: error: ...".
PLACE = re.compile(r"^(.*):(\d+):\d+: (?:error|warning): code should be clang-formatted")


def sources(root):
    found = []
    for top in FOLDERS:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(ENDINGS)]
    return found


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in ("check", "fix"):
        sys.exit(__doc__)
    mode, root = sys.argv[1], os.path.abspath(sys.argv[2])
    program = sys.argv[3] if len(sys.argv) == 4 else "clang-format"
    files = sources(root)
    if not files:  # clang-format would read its standard input instead
        print("no C++ sources")
        return 0
    style = "--style=file:" + os.path.join(root, ".clang-format")
    if mode == "fix":
        return subprocess.run([program, style, "-i", *files]).returncode
    run = subprocess.run([program, style, "--dry-run", "--Werror", *files], capture_output=True, text=True)
    first = {}
    for line in run.stderr.splitlines():
        place = PLACE.match(line)
        if place:
            first.setdefault(place.group(1), int(place.group(2)))
    if run.returncode != 0 and not first:
        print(f"{program} failed (exit {run.returncode}):\n{run.stderr}")
        return 2
    for path, line in first.items():
        print(f"{os.path.relpath(path, root)}:{line}: differs from clang-format's output (scripts/format.sh formats it)")
    print(f"{len(files) - len(first)} of {len(files)} files as clang-format writes them")
    return 1 if first else 0


if __name__ == "__main__":
    sys.exit(main())
