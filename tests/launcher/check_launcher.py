#!/usr/bin/env python3
"""Installs under Wine with its menu builder on, as a player's Wine has it: the shortcut the first
install saves on the desktop gets its Linux launcher (a .desktop file naming it), and neither that
install nor a second one, which replaces the shortcut, has the menu builder print anything about
it after the program has ended. Then the game is moved to another folder and installed there: the
launcher leads to that folder (its command and its working folder), not to the old one.

The run uses a Wine prefix of its own, with the menu builder on: the other tests' prefixes keep
it off, so they leave no launchers behind. Each Wine's pass has its own (the Wine 10 pass's is
build/wine-menu-builder10), and the check looks only at what its own pass made: it removes its
own old link and launchers first, and never counts the other pass's.

With --planted it checks itself: with the menu builder off, so that its own pass makes no
launcher, and one planted where the other pass's prefix keeps its launchers, the check must
fail for want of a launcher.

Usage: check_launcher.py SOURCE_ROOT BUILD_DIR INSTALLER [--planted]"""
import fcntl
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


def wine_shell(wine_env, build, commands, menu_builder=False, prefix=PREFIX, **kwargs):
    """Runs shell commands with the Wine environment of this check's prefix."""
    script = f'. "{wine_env}" && velmora_wine_vars "{build}" {prefix} && {commands}'
    env = dict(os.environ, VELMORA_WINE_MENU_BUILDER="1" if menu_builder else "")
    return subprocess.run(["bash", "-c", script], stdin=subprocess.DEVNULL, env=env, text=True, **kwargs)


def pass_root(wine_env, build, prefix):
    """The folder of this pass's prefix of that name, as the Wine environment names it (under
    Wine 10 the name gets a "10")."""
    return wine_shell(wine_env, build, 'echo "$VELMORA_WINE_ROOT"', prefix=prefix, stdout=subprocess.PIPE,
                      check=True).stdout.strip()


def run_check(build, installer, wine_env, prefix, menu_builder):
    """Starts the prefix's Wine, installs twice and returns what went wrong."""
    xvfb = wine_shell(wine_env, build, 'unset VELMORA_XVFB_PID; velmora_wine_start "$VELMORA_BUILD_DIR" '
                      f'{prefix} >/dev/null && echo "${{VELMORA_XVFB_PID:-}}"', prefix=prefix,
                      stdout=subprocess.PIPE, check=True).stdout.strip()
    try:
        return check(build, installer, wine_env, prefix, menu_builder)
    finally:
        wine_shell(wine_env, build, f'VELMORA_XVFB_PID="{xvfb}" velmora_wine_stop', prefix=prefix,
                   stdout=subprocess.DEVNULL)


NO_LAUNCHER = "no launcher (.desktop) of the shortcut was made"


def planted(build, installer, wine_env):
    """The check with no launcher of its own pass and one of the other pass's: it must fail."""
    prefix = PREFIX + "-planted"
    # Both passes run this at the same time, each planting into the other's folder: they take turns.
    with open(os.path.join(build, prefix + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        own = pass_root(wine_env, build, prefix)
        other = own[:-2] if own.endswith("10") else own + "10"
        plant = os.path.join(other, "home", "Desktop", "Velmora.desktop")
        os.makedirs(os.path.dirname(plant), exist_ok=True)
        with open(plant, "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nName=Velmora\nExec=env WINEPREFIX=x wine C:\\\\Velmora.lnk\n")
        try:
            failures = run_check(build, installer, wine_env, prefix, menu_builder=False)
        finally:
            kept = os.path.exists(plant)
            if kept:
                os.remove(plant)
    if not kept:
        sys.exit(f"the check of {own} removed the launcher of the other pass at {plant}")
    if NO_LAUNCHER not in failures:
        sys.exit(f"the check of {own} found a launcher its own pass did not make (one was planted at {plant}):\n"
                 + "\n".join(failures))
    print(f"the check of {own} failed as it must: {NO_LAUNCHER}")


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ["--planted"]):
        sys.exit(__doc__)
    source, build, installer = sys.argv[1:4]
    wine_env = os.path.join(source, "scripts", "wine-env.sh")
    if sys.argv[4:] == ["--planted"]:
        planted(build, installer, wine_env)
        return
    failures = run_check(build, installer, wine_env, PREFIX, menu_builder=True)
    if failures:
        sys.exit("\n".join(failures))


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


def install(build, wine_env, folder, output, root, run, prefix, menu_builder):
    """One /install /quiet; what went wrong with it."""
    # Errors shown, as a player's Wine shows them; the fixme lines of Wine's stubs are not ours.
    done = wine_shell(wine_env, build, f'cd "{folder}" && WINEDEBUG=fixme-all velmora_wine wine VelmoraPatch.exe '
                      f'/install /quiet >/dev/null 2>"{output}"', menu_builder=menu_builder, prefix=prefix,
                      stdout=subprocess.DEVNULL)
    with open(output, encoding="utf-8", errors="replace") as f:
        at_exit = f.read()
    # The menu builder runs on after the program (the prefix's server stays up, so there is no
    # end to wait for): wait until the launcher is there and the output has been still a while.
    # Without the menu builder there is no launcher to wait for: only a short while for the output.
    deadline = time.time() + (60 if menu_builder else 5)
    still_since, size = time.time(), os.path.getsize(output)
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


def check(build, installer, wine_env, prefix, menu_builder):
    """Two installs in this pass's prefix; what went wrong, with a launcher looked for only there."""
    root = pass_root(wine_env, build, prefix)
    # What an earlier run of this pass left: the second run must test a first install again.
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
        failures += install(build, wine_env, game, output, root, run, prefix, menu_builder)
    made = launchers(root)
    print(f"launchers in {root}: {made}")
    if not made:
        failures.append(NO_LAUNCHER)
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
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    return failures


if __name__ == "__main__":
    main()
