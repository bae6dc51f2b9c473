#!/usr/bin/env python3
"""Links planted in the game folder by another hand, against the real program under Wine.

Each case lays a game folder whose names lead out of it (Unix symbolic links, which Wine follows
and shows only in a file's final path, and hard links), and files of the player's elsewhere that
those names lead to, some read-only. The program runs /install or /uninstall /quiet as the player
(the Wine user); afterwards every file elsewhere is as it was, byte for byte and mode for mode,
and the run ended as the case says: refused before any change (exit code 2, the game folder as
it was, the refusal naming the link), or done with the link replaced as a name only."""
import os
import shutil
import subprocess
import sys
import tempfile

PREFIX = "wine-links"
LINK_TEXT = "指向别处的链接"
HARD_LINK_TEXT = "硬链接"
# A picture of the archive the tests build.
PICTURE = "_CONFIG_reset.g00"


def wine_shell(wine_env, build, commands, **kwargs):
    script = f'. "{wine_env}" && velmora_wine_vars "{build}" {PREFIX} && {commands}'
    return subprocess.run(["bash", "-c", script], stdin=subprocess.DEVNULL, text=True, **kwargs)


def state(top):
    """Every entry below `top`: what a link says, a file's bytes and mode, a folder's mode."""
    found = {}
    for folder, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, top)
            if os.path.islink(path):
                found[rel] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[rel] = ("folder", os.stat(path).st_mode & 0o777)
            else:
                with open(path, "rb") as f:
                    found[rel] = ("file", f.read(), os.stat(path).st_mode & 0o777)
    return found


class Case:
    def __init__(self, name, procedure, plant, refused, text=LINK_TEXT):
        self.name, self.procedure, self.plant, self.refused, self.text = name, procedure, plant, refused, text


def name_to_file(name, mode=0o444):
    """`name` in the game folder made a link to a file of the player's of that mode (read-only
    unless said), in place of whatever had the name."""
    def plant(game, elsewhere):
        victim = os.path.join(elsewhere, "notes-" + name)
        with open(victim, "wb") as f:
            f.write(b"the player's own file")
        os.chmod(victim, mode)
        if os.path.lexists(os.path.join(game, name)):
            os.remove(os.path.join(game, name))
        os.symlink(victim, os.path.join(game, name))
        return name
    return plant


def g00_to_folder(game, elsewhere):
    """g00 a link to a folder of the player's that holds a file of a picture's name, a read-only
    one and one of the program's temporary name pattern."""
    target = os.path.join(elsewhere, "Startup")
    os.makedirs(target)
    for name, mode in ((PICTURE, 0o444), ("~velmora-0123abcd.tmp", 0o644), ("run.bat", 0o644)):
        with open(os.path.join(target, name), "wb") as f:
            f.write(b"the player's " + name.encode())
        os.chmod(os.path.join(target, name), mode)
    shutil.rmtree(os.path.join(game, "g00"), ignore_errors=True)
    os.symlink(target, os.path.join(game, "g00"))
    return "g00"


def hard_linked_picture(game, elsewhere):
    """A read-only picture of g00 that has a second name elsewhere: clearing it would change both."""
    os.makedirs(os.path.join(game, "g00"), exist_ok=True)
    other = os.path.join(elsewhere, "kept.g00")
    with open(other, "wb") as f:
        f.write(b"the player's picture")
    os.chmod(other, 0o444)
    picture = os.path.join(game, "g00", PICTURE)
    os.link(other, picture)
    return os.path.join("g00", PICTURE)


CASES = [
    Case("install: g00 a link to another folder", "install", g00_to_folder, True),
    Case("uninstall: g00 a link to another folder", "uninstall", g00_to_folder, True),
    Case("install: reg.ini a link", "install", name_to_file("reg.ini"), True),
    Case("install: data2.bin a link", "install", name_to_file("data2.bin"), True),
    Case("uninstall: data.bin a link", "uninstall", name_to_file("data.bin"), True),
    Case("uninstall: patch.xp3 a link", "uninstall", name_to_file("patch.xp3"), True),
    Case("uninstall: SiglusUniversalPatch.dll a link", "uninstall", name_to_file("SiglusUniversalPatch.dll"), True),
    Case("uninstall: mirelo_chs.exe a link", "uninstall", name_to_file("mirelo_chs.exe"), True),
    Case("install: a read-only picture with a second name", "install", hard_linked_picture, True,
         text=HARD_LINK_TEXT),
    # A game file the install replaces: the name is replaced, never the file; over a read-only one
    # (which Wine 10 will not replace by a rename) the run is refused, naming the link.
    Case("install: Scene.pck a link, replaced as a name", "install", name_to_file("Scene.pck", 0o644), False),
    Case("install: Gameexe.dat a link to a read-only file", "install", name_to_file("Gameexe.dat"), True),
    # A name of the program's temporary pattern: the leftover sweep leaves it, the install goes on.
    Case("install: a leftover's name a link, left alone", "install", name_to_file("~velmora-89abcdef.tmp"), False),
]


def run(build, wine_env, folder, desktop, procedure):
    out = os.path.join(os.path.dirname(folder), procedure + ".txt")
    done = wine_shell(wine_env, build, f'cd "{folder}" && velmora_wine wine VelmoraPatch.exe /{procedure} /quiet '
                      f'/desktop "$(velmora_wine winepath -w "{desktop}")" >/dev/null 2>"{out}"',
                      stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        text = f.read().decode("utf-8", errors="replace")
    return done.returncode, text


def check_case(case, build, wine_env, installer, work):
    top = tempfile.mkdtemp(prefix="case.", dir=work)
    game, elsewhere, desktop = (os.path.join(top, n) for n in ("Velmora", "elsewhere", "Desktop"))
    for folder in (game, elsewhere, desktop):
        os.makedirs(folder)
    shutil.copy(installer, os.path.join(game, "VelmoraPatch.exe"))
    with open(os.path.join(game, "Scene.pck"), "wb") as f:
        f.write(b"the game's scene archive")
    subprocess.run(["chown", "-R", "velmora-test:velmora-test", top], check=False)
    failures = []
    if case.procedure == "uninstall":
        code, text = run(build, wine_env, game, desktop, "install")
        if code != 0:
            return [f"{case.name}: the install before it ended with {code}: {text}"]
    planted = case.plant(game, elsewhere)
    subprocess.run(["chown", "-R", "-h", "velmora-test:velmora-test", elsewhere, game], check=False)
    before_elsewhere, before_game = state(elsewhere), state(game)
    code, text = run(build, wine_env, game, desktop, case.procedure)
    if state(elsewhere) != before_elsewhere:
        failures.append(f"{case.name}: files outside the game folder changed (exit {code})")
    if case.refused:
        if code != 2:
            failures.append(f"{case.name}: ended with exit code {code}, not 2 (refused): {text.strip()}")
        if state(game) != before_game:
            failures.append(f"{case.name}: the game folder changed although the run was refused")
        if case.text not in text or planted.split(os.sep)[-1] not in text:
            failures.append(f"{case.name}: the refusal does not name the link: {text.strip()}")
    elif code != 0:
        failures.append(f"{case.name}: ended with exit code {code}, not 0: {text.strip()}")
    print(f"{case.name}: exit {code}{'; ' + failures[-1] if failures else ''}")
    if os.environ.get("VELMORA_LINKS_SHOW"):
        print(text)
    return failures


def main():
    source, build, installer = sys.argv[1:4]
    wine_env = os.path.join(source, "scripts", "wine-env.sh")
    xvfb = wine_shell(wine_env, build, 'unset VELMORA_XVFB_PID; velmora_wine_start "$VELMORA_BUILD_DIR" '
                      f'{PREFIX} >/dev/null && echo "${{VELMORA_XVFB_PID:-}}"', stdout=subprocess.PIPE,
                      check=True).stdout.strip()
    work = tempfile.mkdtemp(prefix="links-check.", dir=build)
    os.chmod(work, 0o755)
    try:
        failures = []
        for case in CASES:
            failures += check_case(case, build, wine_env, installer, work)
    finally:
        wine_shell(wine_env, build, f'VELMORA_XVFB_PID="{xvfb}" velmora_wine_stop', stdout=subprocess.DEVNULL)
    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(work, ignore_errors=True)
    print(f"every one of the {len(CASES)} cases held")


if __name__ == "__main__":
    main()
