#!/usr/bin/env python3
"""The installer started with /quiet from a terminal: under Wine its standard error is then
Wine's console on a pseudo-terminal, and what the terminal shows must be the program's text
exactly, whatever the locale (a console reads bytes in its own code page, not as UTF-8).

The runs use a Wine prefix of their own: Wine's desktop process, started by the first program
that needs it, would belong to the pseudo-terminal's session and end when the terminal closes,
under the feet of every other test in a shared prefix."""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

LOCALES = ["zh_CN.UTF-8", "en_US.UTF-8", "C.UTF-8"]
PREFIX = "wine-terminal"
# What the terminal draws with, but the program never writes: cursor and colour sequences of
# Wine's console, and the carriage returns it puts before every line feed.
ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


def box_from_texts(source, name):
    """The caption and text of a FixedBox in installer/texts.h, as the program writes them."""
    with open(os.path.join(source, "installer", "texts.h"), encoding="utf-8") as f:
        header = f.read()
    found = re.search(r"FixedBox " + name + r" = \{(.*?)\};", header, re.S)
    literals = re.findall(r'L"((?:[^"\\]|\\.)*)"', found.group(1))
    unescape = lambda s: s.replace(r"\r", "\r").replace(r"\n", "\n").replace(r"\"", '"').replace("\\\\", "\\")
    # The text is every literal but the last, which is the caption.
    return unescape(literals[-1]), unescape("".join(literals[:-1]))


def run_in_terminal(wine_env, build, folder, locale, arguments):
    """Runs the installer in `folder` with the pseudo-terminal as its terminal; the exit status and
    everything the terminal received."""
    script = (f'. "{wine_env}" && velmora_wine_vars "{build}" {PREFIX} && cd "{folder}" && '
              f'velmora_wine wine VelmoraPatch.exe {arguments}')
    master, slave = os.openpty()
    env = dict(os.environ, LANG=locale)
    child = subprocess.Popen(["bash", "-c", script], stdin=slave, stdout=slave, stderr=slave, env=env,
                             start_new_session=True)
    os.close(slave)
    received = b""
    deadline = time.time() + 120
    # A process Wine starts on the way may keep the terminal open after the program ended: read
    # until the program has ended and the terminal has been quiet for a moment.
    quiet_since = None
    while time.time() < deadline:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # every writer is gone
                break
            if not chunk:
                break
            received += chunk
            quiet_since = None
        elif child.poll() is not None:
            quiet_since = quiet_since or time.time()
            if time.time() - quiet_since > 1.0:
                break
    status = child.wait(timeout=max(1, deadline - time.time()))
    os.close(master)
    return status, received


def shown(received):
    """The terminal's text: UTF-8 (the terminal's own encoding), without the console's escape
    sequences, with each line's end as one line feed."""
    text = received.decode("utf-8", errors="replace")
    text = ESCAPES.sub("", text)
    return re.sub(r"\r*\n", "\n", text)


def wine_shell(wine_env, commands):
    """Runs shell commands with the Wine environment's functions, outside any terminal."""
    return subprocess.run(["bash", "-c", f'. "{wine_env}" && {commands}'], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, text=True, check=True).stdout.strip()


def main():
    source, build, installer = sys.argv[1:4]
    wine_env = os.path.join(source, "scripts", "wine-env.sh")
    # Its own prefix, server and display; the display is ended afterwards only if started here.
    xvfb = wine_shell(wine_env, f'unset VELMORA_XVFB_PID; velmora_wine_start "{build}" {PREFIX} >/dev/null && '
                                'echo "${VELMORA_XVFB_PID:-}"')
    try:
        check(source, build, installer, wine_env)
    finally:
        wine_shell(wine_env, f'velmora_wine_vars "{build}" {PREFIX}; VELMORA_XVFB_PID="{xvfb}" velmora_wine_stop')


def check(source, build, installer, wine_env):
    usage = box_from_texts(source, "kCommandLineUsage")
    installed = box_from_texts(source, "kInstallDone")
    uninstalled = box_from_texts(source, "kUninstallDone")
    work = tempfile.mkdtemp(prefix="terminal-check.", dir=build)
    os.chmod(work, 0o777)  # the Wine user writes into the game folder
    failures = []
    for locale in LOCALES:
        folder = os.path.join(work, locale, "Velmora")
        desktop = os.path.join(work, locale, "Desktop")
        for d in (folder, desktop):
            os.makedirs(d)
        shutil.copy(installer, os.path.join(folder, "VelmoraPatch.exe"))
        with open(os.path.join(folder, "Scene.pck"), "wb") as f:
            f.write(b"scene archive")
        for path in (os.path.join(work, locale), folder, desktop, *(os.path.join(folder, n) for n in os.listdir(folder))):
            os.chmod(path, 0o777)  # the procedures replace the game's files as the Wine user
        desktop_arg = '"Z:' + desktop.replace("/", "\\") + '"'
        # Each case: its arguments, the exit code, and the box whose caption and text it writes.
        cases = [
            ("/repair /quiet", 64, usage),
            (f"/install /quiet /desktop {desktop_arg}", 0, installed),
            ("/uninstall /quiet", 0, uninstalled),
        ]
        for arguments, code, (caption, text) in cases:
            status, received = run_in_terminal(wine_env, build, folder, locale, arguments)
            expected = (caption + "\r\n" + text + "\r\n").replace("\r\n", "\n")
            seen = shown(received)
            problems = []
            if status != code:
                problems.append(f"exit status {status}, expected {code}")
            if expected not in seen:
                problems.append(f"the terminal shows {seen!r}, expected to hold {expected!r}")
            print(f"{locale} {arguments.split()[0]}: status {status}, {'as written' if expected in seen else 'garbled'}")
            if problems:
                failures.append(f"{locale} {arguments}: " + "; ".join(problems))
    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
