#!/usr/bin/env python3
"""Types lines into an interactive shell on a terminal of its own, as a person would, answering
sudo's password prompts; everything the terminal shows goes into LOG.

    terminal.py PASSWORD LOG -- COMMAND...     (the lines to type on standard input)

The shell must show the prompt "READY$ ": each line is typed once the prompt is back."""
import os
import pty
import select
import sys
import time

PROMPT = b"READY$"


def main():
    password, log = sys.argv[1], sys.argv[2]
    command = sys.argv[sys.argv.index("--") + 1:]
    lines = sys.stdin.read().splitlines()
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(command[0], command)
    seen = b""
    with open(log, "ab") as out:
        def show():
            nonlocal seen
            if not select.select([fd], [], [], 1.0)[0]:
                return
            try:
                data = os.read(fd, 65536)
            except OSError:  # the shell has ended
                data = b""
            if not data:
                raise EOFError
            out.write(data)
            out.flush()
            seen += data

        def until_prompt():
            nonlocal seen
            while True:
                show()
                if b"[sudo] password for" in seen[-200:]:
                    seen = b""
                    time.sleep(0.3)
                    os.write(fd, password.encode() + b"\n")
                if seen.rstrip().endswith(PROMPT):
                    seen = b""
                    return

        try:
            until_prompt()
            for line in lines:
                os.write(fd, line.encode() + b"\n")
                until_prompt()
            os.write(fd, b"exit\n")
            while True:
                show()
        except EOFError:
            pass
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status))


if __name__ == "__main__":
    main()
