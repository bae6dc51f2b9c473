#!/usr/bin/env python3
"""The format check (source_format.py) names a file that differs from clang-format's output,
with the line, and passes files that do not and files outside the checked folders; after its
fix mode the same tree passes. Each case is a small tree with the checkout's .clang-format.

Usage: source_format_planted.py SOURCE_FORMAT_PY SOURCE_ROOT WORK_FOLDER [CLANG_FORMAT]"""
import os
import shutil
import subprocess
import sys

FORMATTED = "int Add(int a, int b) { return a + b; }\n"
# Two statements on one line and a call wider than the column limit, on line 3.
MISFORMATTED = ("#include <string>\n\nvoid Call() { First(); Second(); }\n")
LONG = ("void Long() {\n    Call(" + ", ".join(f"argument{i}" for i in range(14)) + ");\n}\n")

CASES = [  # title, {file: text}, the file:line the check must name or None
    ("formatted sources pass", {"app/add.cpp": FORMATTED, "base/add.h": "#pragma once\n" + FORMATTED}, None),
    ("a misformatted test source", {"app/add.cpp": FORMATTED, "tests/unit/call_test.cpp": MISFORMATTED},
     "tests/unit/call_test.cpp:3"),
    ("a line over the column limit in a header of a subfolder", {"app/skin/long.h": LONG}, "app/skin/long.h:2"),
    ("a misformatted file outside the checked folders is left alone", {"build/x.cpp": MISFORMATTED}, None),
    ("a misformatted file of another kind is left alone", {"installer/notes.txt": MISFORMATTED}, None),
]


def run(check, mode, root, program):
    done = subprocess.run([sys.executable, "-B", check, mode, root, program], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def run_case(check, source, work, program, index, case):
    title, files, culprit = case
    root = os.path.join(work, f"case{index}")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    shutil.copy(os.path.join(source, ".clang-format"), root)
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    status, output = run(check, "check", root, program)
    if culprit is None:
        if status != 0:
            return [f"{title}: refused (exit {status}):\n{output}"]
    else:
        if status != 1 or culprit + ":" not in output:
            return [f"{title}: expected exit 1 naming {culprit}, got exit {status}:\n{output}"]
        run(check, "fix", root, program)
        status, output = run(check, "check", root, program)
        if status != 0:
            return [f"{title}: still refused after the fix (exit {status}):\n{output}"]
    shutil.rmtree(root)
    return []


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    check, source, work = sys.argv[1:4]
    program = sys.argv[4] if len(sys.argv) == 5 else "clang-format"
    failures = [f for i, case in enumerate(CASES) for f in run_case(check, source, work, program, i, case)]
    for failure in failures:
        print(failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} planted trees judged right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
