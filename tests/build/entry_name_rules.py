#!/usr/bin/env python3
"""The release check of the picture archive accepts and refuses the same entry names as the
installer: both are held to one table (tests/unit/entry_names.tsv), here through the check's own
name rule and through an archive that holds every name of the table.

    entry_name_rules.py SOURCE_DIR"""
import io
import os
import sys
import tempfile
import zipfile


def read_table(path):
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line or line.startswith("#"):
                continue
            verdict, raw = line.split("\t", 1)
            name, k = "", 0
            while k < len(raw):
                if raw[k] == "\\" and k + 1 < len(raw):
                    name += "\t" if raw[k + 1] == "t" else raw[k + 1]
                    k += 2
                else:
                    name += raw[k]
                    k += 1
            cases.append((name, verdict == "yes"))
    return cases


def main():
    source = sys.argv[1]
    sys.path.insert(0, os.path.join(source, "payload", "tools"))
    import check_payload

    cases = read_table(os.path.join(source, "tests", "unit", "entry_names.tsv"))
    failures = []
    for name, safe in cases:
        if check_payload.is_safe_entry_name(name.replace("/", "\\")) != safe:
            failures.append(f"rule: {name!r} should be {'accepted' if safe else 'refused'}")

    # One archive with every name but the empty one (an archiver cannot store it): the check
    # must name exactly the refused ones, UTF-8-flagged where the name needs it.
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, _ in cases:
            if name:
                z.writestr(zipfile.ZipInfo(name), b"x")
    with tempfile.NamedTemporaryFile(suffix=".zip") as f:
        f.write(buffer.getvalue())
        f.flush()
        problems = check_payload.archive_problems(f.name)
    refused = {p.split('"')[1] for p in problems if "is not a safe name" in p}
    # Names that start with "./" are refused with their own line, which says how to zip without it.
    refused |= {n for p in problems if 'named with "./" in front' in p
                for n in p.split(" named with ")[0].split('"')[1::2]}
    expected = {name.replace("\\", "/") for name, safe in cases if name and not safe}
    if refused != expected:
        failures.append(f"archive: refused {sorted(refused - expected)} wrongly, "
                        f"accepted {sorted(expected - refused)} wrongly")
    if failures:
        sys.exit("\n".join(failures))
    print(f"{len(cases)} names: the release check agrees with the installer's table")


if __name__ == "__main__":
    main()
