#!/usr/bin/env python3
"""The screenshot command that scripts/run.sh prints for its private display works as printed,
from another shell that has no DISPLAY: here against an Xvfb of the check's own.

    check_screenshot_command.py SOURCE_DIR"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    with open(os.path.join(sys.argv[1], "scripts", "run.sh")) as f:
        printed = re.search(r"take a screenshot from another shell:\s+(.*?)\"$", f.read(), re.M)
    if not printed:
        sys.exit("scripts/run.sh prints no screenshot command")
    work = tempfile.mkdtemp(prefix="screenshot-check.")
    xvfb = None
    try:
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "320x200x24", "-nolisten", "tcp"],
                                pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            display = ":" + f.readline().strip()
        command = printed.group(1).replace("$DISPLAY", display)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        done = subprocess.run(command, shell=True, cwd=work, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=60)
        picture = os.path.join(work, "screen.png")
        with open(picture, "rb") if os.path.exists(picture) else open(os.devnull, "rb") as f:
            head = f.read(8)
        if done.returncode != 0 or head != b"\x89PNG\r\n\x1a\n":
            sys.exit(f"the printed command `{command}` failed (status {done.returncode}) without DISPLAY:\n"
                     f"{done.stdout}")
        print(f"`{command}` took the screen without DISPLAY")
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
