#!/usr/bin/env python3
"""Installs under Wine with its menu builder on, as a player's Wine has it: the shortcut the first
install saves on the desktop gets its Linux launcher (a .desktop file naming it), and neither that
install nor a second one, which replaces the shortcut, has the menu builder print anything about
it after the program has ended. Then the game is moved to another folder and installed there: the
launcher leads to that folder (its command and its working folder), not to the old one.

The run uses a Wine prefix of its own, with the menu builder on: the other tests' prefixes keep
it off, so they leave no launchers behind."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

PREFIX = "wine-menu-builder"
# What the menu builder says when it meets a link it cannot use (a temporary name moved away).
COMPLAINTS = ("Process_Link", "failed to build menu item", ".tmp", "unable to load")


def wine_shell(wine_env, build, commands, menu_builder=False, **kwargs):
    """Runs shell commands with the Wine environment of this check's prefix."""
    script = f'. "{wine_env}" && velmora_wine_vars "{build}" {PREFIX} && {commands}'
    env = dict(os.environ, VELMORA_WINE_MENU_BUILDER="1" if menu_builder else "")
    return subprocess.run(["bash", "-c", script], stdin=subprocess.DEVNULL, env=env, text=True, **kwargs)


def main():
    source, build, installer = sys.argv[1:4]
    wine_env = os.path.join(source, "scripts", "wine-env.sh")
    xvfb = wine_shell(wine_env, build, 'unset VELMORA_XVFB_PID; velmora_wine_start "$VELMORA_BUILD_DIR" '
                      f'{PREFIX} >/dev/null && echo "${{VELMORA_XVFB_PID:-}}"', stdout=subprocess.PIPE,
                      check=True).stdout.strip()
    try:
        check(build, installer, wine_env)
    finally:
        wine_shell(wine_env, build, f'VELMORA_XVFB_PID="{xvfb}" velmora_wine_stop', stdout=subprocess.DEVNULL)


def launchers(root):
    """The .desktop files that name the shortcut, where the menu builder puts them: the desktop
    folders (the prefix's and the home's) and the home's menu of applications. (Not the whole
    prefix: its drive Z: is the machine's root.)"""
    places = [os.path.join(root, "home", "Desktop"), os.path.join(root, "home", ".local", "share", "applications")]
    places += glob.glob(os.path.join(root, "prefix", "drive_c", "users", "*", "Desktop"))
    found = []
    for place in places:
        for folder, _, files in os.walk(place):
            for name in files:
                if not name.endswith(".desktop"):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    if "Velmora" in f.read():
                        found.append(path)
    return found


def install(build, wine_env, folder, output, root, run):
    """One /install /quiet; what went wrong with it."""
    # Errors shown, as a player's Wine shows them; the fixme lines of Wine's stubs are not ours.
    done = wine_shell(wine_env, build, f'cd "{folder}" && WINEDEBUG=fixme-all velmora_wine wine VelmoraPatch.exe '
                      f'/install /quiet >/dev/null 2>"{output}"', menu_builder=True, stdout=subprocess.DEVNULL)
    with open(output, encoding="utf-8", errors="replace") as f:
        at_exit = f.read()
    # The menu builder runs on after the program (the prefix's server stays up, so there is no
    # end to wait for): wait until the launcher is there and the output has been still a while.
    deadline, still_since, size = time.time() + 60, time.time(), os.path.getsize(output)
    while time.time() < deadline:
        time.sleep(0.5)
        now = os.path.getsize(output)
        if now != size:
            size, still_since = now, time.time()
        if launchers(root) and time.time() - still_since > 3:
            break
    with open(output, encoding="utf-8", errors="replace") as f:
        everything = f.read()
    # The launcher of the sample payload the tests build carries no icon, which the menu builder
    # says as it makes the launcher; the translators' launcher has one.
    later = "\n".join(line for line in everything[len(at_exit):].splitlines() if "failed to extract icon" not in line)
    failures = []
    if done.returncode != 0:
        failures.append(f"{run}: ended with status {done.returncode}:\n{everything}")
    complaints = [line for line in everything.splitlines() if "menubuilder" in line and any(c in line for c in COMPLAINTS)]
    if complaints:
        failures.append(f"{run}: the menu builder could not use the shortcut:\n" + "\n".join(complaints))
    if later.strip():
        failures.append(f"{run}: printed after the program had ended:\n{later}")
    print(f"{run}: status {done.returncode}")
    return failures


def check(build, installer, wine_env):
    root = os.path.join(build, PREFIX)
    for old in launchers(root):
        os.remove(old)
    work = tempfile.mkdtemp(prefix="launcher-check.", dir=build)
    os.chmod(work, 0o777)
    folder, moved = os.path.join(work, "Velmora"), os.path.join(work, "Games", "Velmora")
    for game in (folder, moved):
        os.makedirs(game)
        shutil.copy(installer, os.path.join(game, "VelmoraPatch.exe"))
        with open(os.path.join(game, "Scene.pck"), "wb") as f:
            f.write(b"scene archive")
        for path in (os.path.dirname(game), game, *(os.path.join(game, n) for n in os.listdir(game))):
            os.chmod(path, 0o777)
    for link in glob.glob(os.path.join(root, "prefix", "drive_c", "users", "*", "Desktop", "Velmora.lnk")):
        os.remove(link)
    failures = []
    for run, game in (("first install", folder), ("second install", folder), ("install in another folder", moved)):
        output = os.path.join(work, run.replace(" ", "-") + ".txt")
        failures += install(build, wine_env, game, output, root, run)
    made = launchers(root)
    print(f"launchers: {made}")
    if not made:
        failures.append("no launcher (.desktop) of the shortcut was made")
    # The menu builder runs on after the program: the launcher is read once it names a folder.
    for launcher in made:
        deadline = time.time() + 30
        while True:
            with open(launcher, encoding="utf-8", errors="replace") as f:
                text = f.read()
            if moved in text or time.time() > deadline:
                break
            time.sleep(0.5)
        exec_line = next((line for line in text.splitlines() if line.startswith("Exec=")), "")
        path_line = next((line for line in text.splitlines() if line.startswith("Path=")), "")
        # The menu builder escapes each backslash of the Windows path twice (once for the Exec
        # key's quoting, once for the desktop entry's own).
        windows_moved = "Z:" + moved.replace("/", "\\" * 4)
        if windows_moved not in exec_line or path_line.rstrip("/") != "Path=" + moved:
            failures.append(f"{launcher} does not lead to the folder installed last ({moved}):\n{text}")
    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
