#!/usr/bin/env python3
"""Setup asks for root's rights only for what is missing: with everything present it calls no
privileged command; with a package missing it installs just that one (through sudo when not
root), and a normal user without sudo, or whose sudo wants a password, gets the list and one
line for root to run, with only the missing steps in it, that works with sudo in front of it.
For the release (--release) it asks for nothing that only the tests use."""
import os
import shutil
import subprocess
import sys
import tempfile

MISSING = "velmora-no-such-package"
# Commands that change the machine, replaced by shims that only note their call.
PRIVILEGED = ["sudo", "apt-get", "useradd", "localedef"]


def shim(folder, name, body):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


REFUSING_SUDO = 'echo "sudo: a terminal is required to read the password" >&2\nexit 1\n'


def run_setup(setup, shims, log, with_sudo, sudo_body="", user=None, arguments=()):
    os.makedirs(shims, exist_ok=True)
    for name in PRIVILEGED:
        if name != "sudo" or with_sudo:
            shim(shims, name, f'echo "{name} $*" >>"{log}"\n' + (sudo_body if name == "sudo" else ""))
    # dpkg answers queries as it is; adding an architecture is noted.
    shim(shims, "dpkg", f'case "$*" in *--add-architecture*) echo "dpkg $*" >>"{log}";; *) exec /usr/bin/dpkg "$@";; esac\n')
    open(log, "w").close()
    path = shims + ":" + os.environ["PATH"]
    command = ["bash", setup, *arguments]
    if user:  # root tries the case of a normal user as the test user
        os.chmod(log, 0o666)
        command = ["setpriv", f"--reuid={user}", f"--regid={user}", "--init-groups", "env", f"HOME=/tmp"] + command
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          env={**{k: v for k, v in os.environ.items() if k != "VELMORA_SETUP_FOR_WINE"}, "PATH": path})
    with open(log) as f:
        return done.returncode, done.stdout, f.read().splitlines()


def main():
    source = sys.argv[1]
    work = tempfile.mkdtemp(prefix="setup-check.")
    root = os.geteuid() == 0
    failures = []
    try:
        # As it is: nothing to add, so nothing privileged.
        status, output, calls = run_setup(os.path.join(source, "scripts", "setup.sh"), os.path.join(work, "a"),
                                          os.path.join(work, "a.log"), with_sudo=True)
        if status != 0 or calls:
            failures.append(f"nothing missing: status {status}, called {calls}\n{output}")

        # A copy whose package list names one package that is not installed.
        top = os.path.join(work, "top")
        os.makedirs(os.path.join(top, "scripts"))
        os.makedirs(os.path.join(top, "build"))
        os.symlink(os.path.join(source, "build", "deps"), os.path.join(top, "build", "deps"))
        with open(os.path.join(source, "scripts", "setup.sh")) as f:
            text = f.read()
        with open(os.path.join(top, "scripts", "setup.sh"), "w") as f:
            f.write(text.replace("packages=(", f"packages=({MISSING} ", 1))
        setup = os.path.join(top, "scripts", "setup.sh")
        # A copy that lacks only a package of the tests: the release's setup asks for nothing.
        os.makedirs(os.path.join(top, "tests-only", "scripts"))
        os.symlink(os.path.join(source, "build"), os.path.join(top, "tests-only", "build"))
        tests_only = os.path.join(top, "tests-only", "scripts", "setup.sh")
        with open(tests_only, "w") as f:
            f.write(text.replace("packages+=(", f"packages+=({MISSING} ", 1))
        status, output, calls = run_setup(tests_only, os.path.join(work, "r"), os.path.join(work, "r.log"),
                                          with_sudo=True, arguments=["--release"])
        if status != 0 or calls:
            failures.append(f"--release, a test package missing: status {status}, called {calls}\n{output}")
        # As root apt-get itself runs (through env); otherwise sudo is asked to run it.
        prefix = "" if root else "sudo env DEBIAN_FRONTEND=noninteractive "
        expected = ([] if root else ["sudo -n true"]) + [
            f"{prefix}apt-get update -qq", f"{prefix}apt-get install -y -qq --no-install-recommends {MISSING}"]
        status, output, calls = run_setup(setup, os.path.join(work, "b"), os.path.join(work, "b.log"), with_sudo=True)
        if status != 0 or calls != expected or MISSING not in output:
            failures.append(f"one package missing: status {status}, called {calls}, expected {expected}\n{output}")
        # A normal user whose sudo refuses (a stand-in that wants a terminal for the password)
        # and, where the machine has no sudo, one without: the list and the line for root, with
        # no --add-architecture on a machine that has i386, and nothing privileged run.
        i386 = "i386" in subprocess.run(["dpkg", "--print-foreign-architectures"], stdout=subprocess.PIPE,
                                        text=True).stdout.split()
        user = None
        if root:
            user = "velmora-test"  # made by setup for the Wine tests
            for folder in (work, top, os.path.join(top, "scripts")):
                os.chmod(folder, 0o755)
        cases = [("refusing sudo", True, ["sudo -n true"], "cannot be used without a password prompt")]
        if shutil.which("sudo") is None:
            cases.append(("no sudo", False, [], "there is no sudo"))
        for k, (title, with_sudo, expected_calls, reason) in enumerate(cases):
            status, output, calls = run_setup(setup, os.path.join(work, f"c{k}"), os.path.join(work, f"c{k}.log"),
                                              with_sudo=with_sudo, sudo_body=REFUSING_SUDO, user=user)
            wanted = [reason, f"packages: {MISSING}", f"apt-get install -y --no-install-recommends {MISSING}",
                      "as root (su -, or sudo in a terminal), run this one line"]
            absent = [w for w in wanted if w not in output]
            if i386 and "--add-architecture" in output:
                absent.append("no --add-architecture (the machine has i386)")
            if status == 0 or calls != expected_calls or absent:
                failures.append(f"{title}: status {status}, called {calls}, lacks {absent}\n{output}")
            # The line, with sudo in front, runs every step as root: one sh -c '...'.
            line = output.rstrip("\n").split("\n")[-1]
            root_run = os.path.join(work, f"root{k}")
            os.makedirs(root_run)
            steps_log = os.path.join(root_run, "log")
            shim(root_run, "sudo", "VELMORA_AS_ROOT=yes exec \"$@\"\n")
            for name in ("apt-get", "dpkg", "localedef"):
                shim(root_run, name, f'echo "{name} $* (as root: ${{VELMORA_AS_ROOT:-no}})" >>"{steps_log}"\n')
            subprocess.run(["sh", "-c", "sudo " + line], env={**os.environ, "PATH": root_run + ":" + os.environ["PATH"]},
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            steps = open(steps_log).read().splitlines() if os.path.exists(steps_log) else []
            wanted_steps = ["apt-get update (as root: yes)",
                            f"apt-get install -y --no-install-recommends {MISSING} (as root: yes)"]
            if not line.startswith("sh -c '") or [s for s in steps if s.startswith("apt-get")] != wanted_steps or \
                    any(not s.endswith("(as root: yes)") for s in steps):
                failures.append(f"{title}: 'sudo' + the line {line!r} ran {steps}, expected {wanted_steps}")
        print(f"checked as {'root' if root else 'a normal user'}")
    finally:
        shutil.rmtree(work)
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
