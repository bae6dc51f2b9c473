#!/usr/bin/env python3
"""A checkout where the Wine user cannot enter (a clone under a root-only folder): the test and
run commands stop at once, naming the folder and the fix, before building anything."""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77  # CTest's SKIP_RETURN_CODE for this check


def main():
    source, build = sys.argv[1:3]
    if os.geteuid() != 0:
        print("skipped: only as root does Wine run as another user (velmora-test)")
        sys.exit(SKIP)
    work = tempfile.mkdtemp(prefix="unreachable.", dir=build)
    try:
        locked = os.path.join(work, "locked")
        checkout = os.path.join(locked, "clone")
        os.makedirs(checkout)
        os.chmod(work, 0o755)
        os.chmod(locked, 0o700)  # like /root
        shutil.copytree(os.path.join(source, "scripts"), os.path.join(checkout, "scripts"))
        failures = []
        for command in ("test.sh", "run.sh"):
            done = subprocess.run(["bash", os.path.join(checkout, "scripts", command)], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True, timeout=60)
            expected = [f"cannot enter {locked} ", f"chmod o+x {locked}"]
            missing = [e for e in expected if e not in done.stdout]
            if done.returncode == 0 or missing or os.path.exists(os.path.join(checkout, "build")):
                failures.append(f"{command}: status {done.returncode}, lacking {missing}:\n{done.stdout}")
            print(f"{command}: status {done.returncode}")
        os.chmod(locked, 0o755)
        done = subprocess.run(["bash", "-c", '. "$1/scripts/wine-env.sh" && velmora_wine_reachable "$2"', "-",
                               checkout, checkout], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            failures.append(f"an open folder is refused:\n{done.stdout}")
        if failures:
            sys.exit("\n".join(failures))
    finally:
        os.chmod(os.path.join(work, "locked"), 0o755)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
