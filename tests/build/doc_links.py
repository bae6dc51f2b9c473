#!/usr/bin/env python3
"""Every relative link in the README and the pages under docs/ leads somewhere: the file or
folder it names exists, and an anchor (#...) names a heading of that page as the repository's
web view spells it. Links to the web (http:, https:, mailto:) are not followed. Prints each
broken link as file:line and exits 1; exits 0 when there is none.

Usage: doc_links.py SOURCE_ROOT"""
import os
import re
import sys

INLINE_LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+.*)?$")
CODE_SPAN = re.compile(r"`+[^`]*`+")
HEADING = re.compile(r"^\s{0,3}#{1,6}\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s{0,3}(```|~~~)")


def pages(root):
    found = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        for folder, _, files in os.walk(docs):
            found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return found


def text_lines(path):
    """(line number, line) outside fenced code blocks, where nothing is a link or a heading."""
    inside = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if FENCE.match(line):
                inside = not inside
            elif not inside:
                yield number, line.rstrip("\n")


def anchor_of(heading):
    """A heading's anchor as the web view makes it: lower case, the code marks and every
    character but letters, digits, '_', '-' and spaces dropped, spaces turned into '-'."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading).replace("`", "").lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    """The anchors of a page's headings; a repeated heading gets -1, -2... as on the web view."""
    seen = {}
    found = set()
    for _, line in text_lines(path):
        match = HEADING.match(line)
        if not match:
            continue
        anchor = anchor_of(match.group(1))
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        found.add(anchor if count == 0 else f"{anchor}-{count}")
    return found


def links(path):
    for number, line in text_lines(path):
        line = CODE_SPAN.sub("", line)  # `[a](b)` in a code span is text, not a link
        for match in INLINE_LINK.finditer(line):
            yield number, match.group(1)
        match = REFERENCE_LINK.match(line)
        if match:
            yield number, match.group(1)


def broken(root):
    found = []
    for page in pages(root):
        for number, target in links(page):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # the web, mail
            where = f"{os.path.relpath(page, root)}:{number}"
            name, _, anchor = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
            if not os.path.exists(linked):
                found.append(f"{where}: {target}: no such file")
            elif anchor and not linked.endswith(".md"):
                found.append(f"{where}: {target}: an anchor in a file that is not a page")
            elif anchor and anchor not in anchors(linked):
                found.append(f"{where}: {target}: no heading with this anchor")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = broken(sys.argv[1])
    for line in found:
        print(line)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
