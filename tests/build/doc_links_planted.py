#!/usr/bin/env python3
"""The link check (doc_links.py) finds a broken link planted in a small tree of pages, in each
way a link can break, and lets the links that lead somewhere pass: each case is a README and a
docs/ page, checked by running doc_links.py on them.

Usage: doc_links_planted.py DOC_LINKS_PY WORK_FOLDER"""
import os
import shutil
import subprocess
import sys

# The page every tree has beside the README, with headings of each kind the anchors must follow.
GUIDE = """# The guide

## What the boxes mean

### 安装失败 / 卸载失败: refused before any change

## `/quiet` and the exit code

## Notes

## Notes
"""

CASES = [  # title, the README's text, the file:line the check must name or None
    ("a page that exists", "See [the guide](docs/guide.md).\n", None),
    ("a page that does not exist", "Intro.\n\nSee [the guide](docs/guides.md).\n", "README.md:3"),
    ("a folder that exists", "[docs](docs/)\n", None),
    ("a file beside, by a name relative to docs/", "[x](docs/../docs/guide.md)\n", None),
    ("an anchor of a heading", "[boxes](docs/guide.md#what-the-boxes-mean)\n", None),
    ("an anchor of a heading in Chinese with punctuation",
     "[refused](docs/guide.md#安装失败--卸载失败-refused-before-any-change)\n", None),
    ("an anchor of a heading with code", "[quiet](docs/guide.md#quiet-and-the-exit-code)\n", None),
    ("the anchor of a repeated heading", "[second notes](docs/guide.md#notes-1)\n", None),
    ("a repeated heading's anchor past the last", "[third](docs/guide.md#notes-2)\n", "README.md:1"),
    ("an anchor no heading has", "a\nb\n[boxes](docs/guide.md#what-the-box-means)\n", "README.md:3"),
    ("an anchor in the page itself", "# Top part\n\n[up](#top-part)\n", None),
    ("an anchor the page itself lacks", "# Top part\n\n[up](#bottom-part)\n", "README.md:3"),
    ("a reference link to a missing page", "[guide][g]\n\n[g]: docs/missing.md\n", "README.md:3"),
    ("a picture that is missing", "![screen](docs/screen.png)\n", "README.md:1"),
    ("a link to the web", "[forum](https://example.com/velmora/missing.md)\n", None),
    ("a link in a code span", "Write `[x](nowhere.md)` for a link.\n", None),
    ("a link in a fenced block", "```\n[x](nowhere.md)\n```\n", None),
    ("a heading in a fenced block is no anchor", "```\n# Fake\n```\n[x](#fake)\n", "README.md:4"),
]


def run_case(check, work, index, case):
    title, readme, culprit = case
    root = os.path.join(work, f"case{index}")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "docs"))
    for name, text in (("README.md", readme), ("docs/guide.md", GUIDE)):
        with open(os.path.join(root, name), "w", encoding="utf-8") as f:
            f.write(text)
    run = subprocess.run([sys.executable, "-B", check, root], capture_output=True, text=True)
    output = run.stdout + run.stderr
    if culprit is None:
        if run.returncode != 0:
            return [f"{title}: refused a link that leads somewhere (exit {run.returncode}):\n{output}"]
    elif run.returncode != 1 or culprit + ":" not in output:
        return [f"{title}: expected exit 1 naming {culprit}, got exit {run.returncode}:\n{output}"]
    shutil.rmtree(root)
    return []


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    check, work = sys.argv[1], sys.argv[2]
    failures = [f for i, case in enumerate(CASES) for f in run_case(check, work, i, case)]
    for failure in failures:
        print(failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} planted trees judged right")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
