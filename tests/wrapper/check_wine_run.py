#!/usr/bin/env python3
"""CTest's Wine wrapper (tests/wine-run.sh): a program's output reaches the caller although a
process it started keeps that output open; a run is repeated only when Wine crashed as the
program exited after its tests passed, and the repeat is named; every other failure stands."""
import os
import subprocess
import sys
import tempfile
import time

RETRY = "running it once more"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def main():
    wrapper, build, probe = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="wine-run-check.", dir=build)
    os.chmod(work, 0o777)  # the Wine user writes the markers
    marker = lambda name: windows_path(os.path.join(work, name))
    cases = [  # mode, arguments, exit status 0, repeated, text the output must hold
        ("pass", [], True, False, "[  PASSED  ] 1 test."),
        ("crash-after-pass", [marker("crashed-once")], True, True, "[  PASSED  ] 1 test."),
        ("fail", [], False, False, "[  FAILED  ] 1 test"),
        ("crash", [], False, False, ""),
        ("linger", [marker("copy-ended")], True, False, "started a copy that keeps the output open"),
    ]
    failures = []
    for mode, args, passes, repeated, text in cases:
        done = subprocess.run([wrapper, build, probe, mode, *args], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, errors="replace")
        out = done.stdout
        problems = []
        if (done.returncode == 0) != passes:
            problems.append(f"exit status {done.returncode}")
        if (RETRY in out) != repeated:
            problems.append("repeated" if not repeated else "not repeated")
        if repeated and f"run_probe.exe {mode}" not in out:
            problems.append("the repeated program is not named")
        if text not in out:
            problems.append(f"no '{text}' in the output")
        if mode == "linger" and os.path.exists(os.path.join(work, "copy-ended")):
            problems.append("the wrapper waited for the process the program started")
        if problems:
            failures.append(f"{mode}: {', '.join(problems)}\n{out}")
        print(f"{mode}: status {done.returncode}{', repeated' if RETRY in out else ''}")
    # The lingering copy ends by itself; wait for it so that the check leaves nothing running.
    deadline = time.time() + 60
    while not os.path.exists(os.path.join(work, "copy-ended")) and time.time() < deadline:
        time.sleep(0.2)
    if failures:
        sys.exit("\n".join(failures))
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    os.rmdir(work)


if __name__ == "__main__":
    main()
