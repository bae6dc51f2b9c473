#!/usr/bin/env python3
"""The players' guide's commands run as written (docs/guide.zh.txt): every block of commands in it
(lines indented four spaces or more after an empty line, beginning with a command) is run by bash
in a home of its own that looks as the guide supposes a player's does (a Steam library with the
game, its prefix and a Proton; the program in ~/Downloads), with stand-ins for the programs that
are not there (Proton's wine, flatpak), and what it did is checked against the table below. A
block the table does not know fails, so a new command cannot go untested; the one placeholder
the guide asks the player to replace, APPID, is given the game's number. A LANG must be a
locale every system has (C.UTF-8), but in a block that looks with `locale -a`; a block holding
`locale -a` runs once with zh_CN.utf8 among the locales and once without, as on SteamOS.

Usage: guide_commands.py SOURCE_ROOT WORK_FOLDER"""
import hashlib
import os
import re
import shutil
import subprocess
import sys

APPID = "1234560"
USER = "player"
STEAMAPPS = ".steam/steam/steamapps"
PROTON = f"{STEAMAPPS}/common/Proton 9.0 (Beta)"
GAME = f"{STEAMAPPS}/common/Velmora"
PROGRAM = b"MZ the program as downloaded"
LOCALES_WITHOUT_ZH = "C\nC.utf8\nPOSIX\nen_US.utf8\n"
LOCALES_WITH_ZH = LOCALES_WITHOUT_ZH + "zh_CN.utf8\n"

# A stand-in for a program the guide starts: it writes down how it was called, and fails as a
# program would when the file it is to run is not there.
RECORDER = """#!/bin/bash
{ printf 'WINEPREFIX=%s\\n' "${WINEPREFIX:-}"; printf 'LANG=%s\\n' "${LANG:-}"; printf '%s\\n' "$@"; } >"$HOME/called-$(basename "$0")"
for argument in "$@"; do
  case $argument in *.exe) [ -f "$argument" ] || { echo "$0: $argument: no such file" >&2; exit 2; } ;; esac
done
"""


def blocks(path):
    """(line number, lines) of each block of commands in the guide."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    found, i = [], 0
    while i < len(lines):
        starts = (i == 0 or not lines[i - 1].strip()) and re.match(r"^ {4,}[\x21-\x7e]", lines[i])
        if not starts:
            i += 1
            continue
        first = i
        while i < len(lines) and lines[i].strip() and re.match(r"^ {4,}", lines[i]):
            i += 1
        found.append((first + 1, [line.strip() for line in lines[first:i]]))
    return found


def make_home(home):
    """A player's home as the guide supposes it."""
    for folder in (f"{GAME}/g00", f"{STEAMAPPS}/compatdata/{APPID}/pfx/drive_c/users/steamuser/Desktop",
                   f"{STEAMAPPS}/compatdata/1000/pfx", f"{PROTON}/files/bin",
                   ".steam/steam/compatibilitytools.d/GE-Proton9-20", "Downloads", "Desktop", "bin",
                   f".wine/drive_c/users/{USER}/Desktop"):
        os.makedirs(os.path.join(home, folder), exist_ok=True)
    # The game's folder with the game's program, and the launcher the install puts beside it.
    for name in ("Scene.pck", "SiglusEngine.exe", "mirelo_chs.exe"):
        with open(os.path.join(home, GAME, name), "wb") as f:
            f.write(b"the game's " + name.encode())
    with open(os.path.join(home, STEAMAPPS, f"appmanifest_{APPID}.acf"), "w") as f:
        f.write(f'"AppState"\n{{\n\t"appid"\t\t"{APPID}"\n\t"name"\t\t"Velmora"\n}}\n')
    with open(os.path.join(home, "Downloads", "VelmoraPatch.exe"), "wb") as f:
        f.write(PROGRAM)
    with open(os.path.join(home, "Downloads", "VelmoraPatch.exe.sha256"), "w") as f:
        f.write(f"{hashlib.sha256(PROGRAM).hexdigest()}  VelmoraPatch.exe\n")
    for launcher in ("Desktop/Velmora.desktop", f".wine/drive_c/users/{USER}/Desktop/Velmora.lnk"):
        with open(os.path.join(home, launcher), "w") as f:
            f.write("Velmora\n")
    for stand_in in (f"{PROTON}/files/bin/wine", "bin/wine", "bin/flatpak", f"{PROTON}/proton"):
        path = os.path.join(home, stand_in)
        with open(path, "w") as f:
            f.write(RECORDER)
        os.chmod(path, 0o755)


def called(home, name):
    path = os.path.join(home, f"called-{name}")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return f.read().split("\n")[:-1]


def locale_of(lang, locales):
    """Whether LANG names a locale of that list (zh_CN.UTF-8 is listed as zh_CN.utf8)."""
    return lang.replace("UTF-8", "utf8") in locales.split("\n")


def expect_call(home, name, arguments, prefix=None, locales=None):
    """What went wrong with the call of the stand-in `name`."""
    call = called(home, name)
    if call is None:
        return [f"{name} was not started"]
    problems = []
    if call[2:] != arguments:
        problems.append(f"{name} was started with {call[2:]}, not {arguments}")
    if prefix is not None and call[0] != f"WINEPREFIX={prefix}":
        problems.append(f"{name} was started with {call[0]}, not the prefix {prefix}")
    if prefix is not None and not os.path.isdir(prefix):
        problems.append(f"the prefix {prefix} is no folder")
    lang = call[1][len("LANG="):]
    if locales is not None and not locale_of(lang, locales):
        problems.append(f"LANG={lang} is none of the locales there: {locales.split()}")
    return problems


def in_output(*texts):
    return lambda home, run, locales: [f"the output lacks {t!r}" for t in texts if t not in run.stdout]


def steam_deck(home, run, locales):
    game = os.path.join(home, GAME)
    problems = expect_call(home, "wine", [f"{game}/VelmoraPatch.exe"],
                           f"{home}/{STEAMAPPS}/compatdata/{APPID}/pfx", locales)
    if open(os.path.join(game, "VelmoraPatch.exe"), "rb").read() != PROGRAM:
        problems.append("the program was not copied into the game's folder")
    return problems


def chosen_lang(home, run, locales):
    lang = run.stdout.strip().split("\n")[-1]
    wanted = "zh_CN.UTF-8" if "zh_CN" in locales else "C.UTF-8"
    return [] if lang == wanted and locale_of(lang, locales) else [f"chose LANG={lang}, not {wanted}"]


def launchers_removed(home, run, locales):
    return [f"{p} is still there" for p in ("Desktop/Velmora.desktop", f".wine/drive_c/users/{USER}/Desktop/Velmora.lnk")
            if os.path.exists(os.path.join(home, p))]


def script_install(home, run, locales):
    game = os.path.join(home, "games", "velmora")
    problems = expect_call(home, "wine", [f"{game}/VelmoraPatch.exe", "/install", "/quiet", "/desktop",
                                          f"Z:{home}/Desktop"], os.path.join(home, "prefix"), locales)
    return problems + in_output("exit code 0")(home, run, locales)


def protontricks(home, run, locales):
    return expect_call(home, "flatpak", ["run", "--command=protontricks-launch", "com.github.Matoking.protontricks",
                                         "--appid", APPID, f"{home}/{GAME}/VelmoraPatch.exe"])


def launch_option(home, run, locales):
    return expect_call(home, "proton", ["waitforexitandrun", f"{home}/{GAME}/mirelo_chs.exe"])


def script_home(home):
    game = os.path.join(home, "games", "velmora")
    os.makedirs(os.path.join(home, "prefix"))
    os.makedirs(game)
    open(os.path.join(game, "Scene.pck"), "w").close()
    return {"GAME_DIR": game, "PREFIX": os.path.join(home, "prefix"), "WINE": os.path.join(home, "bin", "wine")}


# The first line of each block: what it is checked for, and what the home gets beside the usual
# (variables a script has, the folder it starts in). None: for Windows, not run here.
TABLE = {
    "certutil -hashfile VelmoraPatch.exe SHA256": None,
    "cd ~/Downloads": "see SECOND_LINES",
    "lang=C.UTF-8; locale -a | grep -qix 'zh_CN.utf-\\?8' && lang=zh_CN.UTF-8": (chosen_lang, {}),
    "bash -c 'exec \"${@/SiglusEngine.exe/mirelo_chs.exe}\"' -- %command%": (launch_option, {}),
    "rm -f ~/Desktop/Velmora.desktop": (launchers_removed, {}),
    "grep -H '\"name\"' ~/.steam/steam/steamapps/appmanifest_*.acf":
        (in_output(f"appmanifest_{APPID}.acf", '"Velmora"'), {}),
    "ls -t ~/.steam/steam/steamapps/compatdata": (in_output(APPID), {}),
    "ls -d ~/.steam/steam/steamapps/common/Proton*": (in_output("Proton 9.0 (Beta)", "GE-Proton9-20"), {}),
    'cp VelmoraPatch.exe "$GAME_DIR/"': (script_install, "script"),
}
# Blocks that begin in the download folder, told apart by their second line.
SECOND_LINES = {
    "sha256sum VelmoraPatch.exe": in_output(hashlib.sha256(PROGRAM).hexdigest() + "  VelmoraPatch.exe"),
    "sha256sum -c VelmoraPatch.exe.sha256": in_output("VelmoraPatch.exe: OK"),
    "appid=APPID": steam_deck,
    'game="$HOME/.steam/steam/steamapps/common/Velmora"': protontricks,
}


def run_block(work, number, lines, check, extra):
    failures = []
    commands = "\n".join(lines).replace("APPID", APPID)
    if "%command%" in commands:
        commands = commands.replace("%command%", f'"$HOME/{PROTON}/proton" waitforexitandrun "$HOME/{GAME}/SiglusEngine.exe"')
    for locales in ([LOCALES_WITH_ZH, LOCALES_WITHOUT_ZH] if "locale -a" in commands else [None]):
        home = os.path.join(work, f"line{number}-{'zh' if locales and 'zh_CN' in locales else 'no-zh'}", USER)
        shutil.rmtree(os.path.dirname(home), ignore_errors=True)
        make_home(home)
        env = {"HOME": home, "USER": USER, "PATH": f"{home}/bin:/usr/bin:/bin", "LANG": "C.UTF-8"}
        if locales is not None:
            stub = os.path.join(home, "bin", "locale")
            with open(stub, "w") as f:
                f.write(f"#!/bin/sh\n[ \"$1\" = -a ] && printf '{locales.replace(chr(10), chr(92) + 'n')}'\n")
            os.chmod(stub, 0o755)
        cwd = home
        if extra == "script":  # a script runs in the folder that holds the program
            env.update(script_home(home))
            cwd = os.path.join(home, "Downloads")
        # The block as a player types it, and the LANG it chose, for the check of that line.
        script = commands + ('\necho "$lang"' if "lang=" in commands else "")
        run = subprocess.run(["bash", "-c", script], cwd=cwd, env=env, capture_output=True, text=True,
                             stdin=subprocess.DEVNULL, timeout=60)
        where = f"guide.zh.txt:{number}" + (f" (locales: {' '.join(locales.split())})" if locales else "")
        if run.returncode != 0:
            failures.append(f"{where}: the commands ended with status {run.returncode}:\n{commands}\n{run.stderr}")
            continue
        failures += [f"{where}: {problem}" for problem in check(home, run, locales or LOCALES_WITHOUT_ZH)]
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures, ran = [], 0
    for number, lines in blocks(os.path.join(root, "docs", "guide.zh.txt")):
        entry = TABLE.get(lines[0], "unknown")
        if entry == "see SECOND_LINES":
            check = SECOND_LINES.get(lines[1] if len(lines) > 1 else "")
            entry = (check, {}) if check else "unknown"
        if entry == "unknown":
            failures.append(f"guide.zh.txt:{number}: commands this check does not know: {lines}")
            continue
        if entry is None:
            continue
        ran += 1
        failures += run_block(work, number, lines, *entry)
    if ran == 0:
        failures.append("guide.zh.txt: no commands found")
    for failure in failures:
        print(failure)
    if not failures:
        print(f"{ran} blocks of commands ran as written")
        shutil.rmtree(work)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
