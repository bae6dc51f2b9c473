#!/usr/bin/env python3
"""The floor check (layers.py) finds an include planted from a floor above, in each spelling a
source might use, and lets the includes the floors allow pass: each case is a small source tree
checked by running layers.py on it.

Usage: layers_planted.py LAYERS_PY WORK_FOLDER"""
import os
import shutil
import subprocess
import sys

from planted_trees import judged, removed_if_right, report

# Headers every tree has, so that includes relative to a file resolve as in the real sources.
HEADERS = ["base/path.h", "payload/catalogue.h", "installer/unpack.h", "app/main_window.h",
           "app/skin/colours.h"]

CASES = [  # title, file planted in the tree, its text, the file:line the check must name or None
    ("base includes payload", "base/path.cpp", '#include "payload/catalogue.h"\n', "base/path.cpp:1"),
    ("base includes installer", "base/owners.h", '#pragma once\n#include "installer/unpack.h"\n',
     "base/owners.h:2"),
    ("base includes app", "base/folders.cpp", '#include <app/main_window.h>\n', "base/folders.cpp:1"),
    ("payload includes installer", "payload/catalogue.cpp", '  #  include "installer/unpack.h"\n',
     "payload/catalogue.cpp:1"),
    ("payload includes app", "payload/resources.rc.in", '#include "app/main_window.h"\n',
     "payload/resources.rc.in:1"),
    ("installer includes app", "installer/install.cpp", '#include "base/path.h"\n#include "app/main_window.h"\n',
     "installer/install.cpp:2"),
    ("installer includes app by a relative name", "installer/sub/x.cpp", '#include "../../app/main_window.h"\n',
     "installer/sub/x.cpp:1"),
    ("base includes app from a subfolder of app", "base/decimal.h", '#include "app/skin/colours.h"\n',
     "base/decimal.h:1"),
    ("app includes every floor below", "app/main.cpp",
     '#include "installer/unpack.h"\n#include "payload/catalogue.h"\n#include "base/path.h"\n', None),
    ("installer includes payload and base", "installer/probe.cpp",
     '#include "payload/catalogue.h"\n#include "base/path.h"\n#include <windows.h>\n', None),
    ("base includes a header beside it and the system's", "base/path.cpp",
     '#include "path.h"\n#include <unzip.h>\n#include "payload_crc.h"\n', None),
    ("an include named in a comment", "base/path.cpp", '// not #include "app/main_window.h"\n', None),
]


def run_case(layers, work, index, case):
    title, planted, text, culprit = case
    root = os.path.join(work, f"case{index}")
    shutil.rmtree(root, ignore_errors=True)
    for name in HEADERS + [planted]:
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text if name == planted else "#pragma once\n")
    run = subprocess.run([sys.executable, "-B", layers, root], capture_output=True, text=True)
    return removed_if_right(root, judged(title, run.returncode, run.stdout + run.stderr, culprit, "an allowed include"))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    layers, work = sys.argv[1], sys.argv[2]
    failures = [f for i, case in enumerate(CASES) for f in run_case(layers, work, i, case)]
    return report(CASES, failures)


if __name__ == "__main__":
    sys.exit(main())
