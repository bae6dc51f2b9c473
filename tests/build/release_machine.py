"""What a machine set up for the release alone has: Debian's required packages and apt (what
`debootstrap --variant=minbase` installs), the packages `scripts/setup.sh --release` adds, and
everything those depend on. On this machine, set up for the tests as well, the release command is
run with only their programs on its PATH, and the programs its build's configure step found are
checked to come from them, so that a tool only the tests use (clang-format, zip, Wine) cannot slip
into the release unnoticed.

    release_packages(source) -> {package, ...}
    release_path(source, folder) -> a folder of links to the packages' programs, for PATH
    foreign_programs(source, build) -> ["NAME=/path (package)", ...] for the configure step's
                                       programs that come from other packages"""
import os
import re
import subprocess

BIN_FOLDERS = ("/usr/bin", "/usr/sbin", "/bin", "/sbin")


def installed_packages():
    """{name: (priority, [dependency groups, each a list of alternatives])} and {virtual: {name}},
    of this machine's own architecture (a machine for the release has no i386 packages)."""
    native = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True,
                            check=True).stdout.strip()
    listing = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Priority}\t${Depends}\t"
                              "${Pre-Depends}\t${Provides}\t${Architecture}\n"], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    packages, provided = {}, {}
    for line in listing.splitlines():
        name, status, priority, depends, pre_depends, provides, arch = (line.split("\t") + [""] * 7)[:7]
        if not status.endswith(" installed") or arch not in (native, "all"):
            continue
        groups = []
        for group in filter(None, (g.strip() for g in f"{depends},{pre_depends}".split(","))):
            groups.append([re.sub(r"[\s(:].*", "", a.strip()) for a in group.split("|")])
        packages[name] = (priority, groups)
        for virtual in filter(None, (re.sub(r"[\s(:].*", "", p.strip()) for p in provides.split(","))):
            provided.setdefault(virtual, set()).add(name)
    return packages, provided


def release_packages(source):
    """The packages of a Debian 12 minbase root after `scripts/setup.sh --release`, as installed here."""
    wanted = subprocess.run(["bash", os.path.join(source, "scripts", "setup.sh"), "--release", "--list"],
                            stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    packages, provided = installed_packages()
    todo = [n for n, (priority, _) in packages.items() if priority == "required"] + ["apt"] + wanted
    found = set()
    while todo:
        name = todo.pop()
        if name in found:
            continue
        if name not in packages:
            # A virtual package: the installed ones that provide it.
            todo += sorted(provided.get(name, ()))
            continue
        found.add(name)
        for group in packages[name][1]:
            # One alternative is enough: the first installed one, as apt would have chosen it.
            chosen = next((a for a in group if a in packages or a in provided), None)
            if chosen:
                todo.append(chosen)
    return found


def package_files(packages):
    native = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE, text=True,
                            check=True).stdout.strip()
    # Qualified by the architecture: a name installed for i386 too is ambiguous to dpkg-query.
    archs = subprocess.run(["dpkg-query", "-W", "-f", "${Package}:${Architecture}\n", *sorted(packages)],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.split()
    names = sorted({n for n in archs if n.split(":")[0] in packages and n.split(":")[1] in (native, "all")})
    listing = subprocess.run(["dpkg-query", "-L", *names], stdout=subprocess.PIPE, text=True, check=True).stdout
    return {os.path.realpath(line) for line in listing.splitlines() if line.startswith("/")}


def release_path(source, folder):
    """A folder of links to every program of the release's packages in the usual bin folders
    (alternatives' links included when they lead to such a program)."""
    files = package_files(release_packages(source))
    os.makedirs(folder, exist_ok=True)
    for parent in BIN_FOLDERS:
        for name in os.listdir(parent):
            path = os.path.join(parent, name)
            real = os.path.realpath(path)
            if real in files and os.path.isfile(real) and os.access(real, os.X_OK) and \
                    not os.path.lexists(os.path.join(folder, name)):
                os.symlink(real, os.path.join(folder, name))
    return folder


def foreign_programs(source, build):
    """The configure step's programs (FILEPATH entries of the cache that are programs) that no
    package of the release's setup holds, each with the package it comes from."""
    files = package_files(release_packages(source))
    programs = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([^#/][^:]*):FILEPATH=(/.+)$", line.rstrip("\n"))
            if m and os.path.isfile(m[2]) and os.access(m[2], os.X_OK):
                programs[m[1]] = m[2]
    foreign = []
    for name, path in sorted(programs.items()):
        real = os.path.realpath(path)
        if real not in files:
            owner = subprocess.run(["dpkg-query", "-S", real], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   text=True).stdout.split(":")[0] or "no package"
            foreign.append(f"{name}={path} ({owner})")
    return foreign
