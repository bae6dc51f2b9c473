"""Scratch configures and builds of this source tree, with the settings of the calling build."""
import argparse
import os
import shutil
import subprocess


def parse_args(description, extra=None):
    ap = argparse.ArgumentParser(description=description)
    for name in ("source", "cmake", "generator", "make-program", "toolchain", "python", "deps", "payload",
                 "work"):
        ap.add_argument("--" + name, required=True)
    if extra:
        extra(ap)
    return ap.parse_args()


def configure(args, build_dir, payload=None):
    """A fresh configure into build_dir; returns (exit status, combined output)."""
    shutil.rmtree(build_dir, ignore_errors=True)
    os.makedirs(build_dir)
    command = [args.cmake, "-S", args.source, "-B", build_dir, "-G", args.generator,
               "-DCMAKE_MAKE_PROGRAM=" + args.make_program, "-DCMAKE_TOOLCHAIN_FILE=" + args.toolchain,
               "-DPython3_EXECUTABLE=" + args.python, "-DVELMORA_DEPS_PREFIX=" + args.deps,
               "-DVELMORA_PAYLOAD_DIR=" + (payload or args.payload)]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout


def build(args, build_dir, target):
    done = subprocess.run([args.cmake, "--build", build_dir, "--target", target],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return done.returncode, done.stdout
