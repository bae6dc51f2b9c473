#!/usr/bin/env python3
"""Makes delay-load import libraries of Windows DLLs from MinGW-w64's own import libraries.

    delayed_import_library.py --nm NM --cc CC --ar AR --output-dir DIR [--static LIBRARY]...
                              IMPORT_LIBRARY=DLL...

DIR/lib<dll>_delayed.a for each DLL (user32 for user32.dll). Each library defines the same symbols as the import library for each of its functions (each
`__imp_` symbol with a call thunk beside it; data has none and cannot be loaded late), so the
code calls them as before:

    __imp__MessageBoxW@16  a pointer, at first to the function's loader stub
    _MessageBoxW@16        the call thunk, jmp *__imp__MessageBoxW@16
    loader stub            asks VelmoraResolveDelayedImport (base/system_library.cpp) for the
                           function, which loads the DLL from the system folder at the first call
                           into it and stores the function in the pointer, then jumps to it

The stubs are the program's own code and data, not import-library members: binutils' ld drops
the thunks of dlltool's delay-load members (--output-delaylib) when nothing names them, as it
does for unused import thunks, and the program then jumps to address 0. Each function has
sections of its own, so --gc-sections keeps only the functions the program calls. The name the
DLL exports is the symbol without its leading underscore and its stdcall "@N", as for every
function of the system DLLs this is used for. A name that more than one of the libraries, or a
--static one (kernel32, which the loader resolves), has is left out: each library is one object,
and the linker takes the first definition it meets.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile


def functions(nm, library):
    """The decorated names ("MessageBoxW@16") of the library's functions, in order."""
    listing = subprocess.run([nm, library], stdout=subprocess.PIPE, text=True, check=True).stdout
    imports, thunks = set(), set()
    for line in listing.splitlines():
        m = re.match(r"^[0-9a-f]*\s+([IT])\s+(\S+)$", line)
        if not m:
            continue
        kind, symbol = m.groups()
        if kind == "I" and symbol.startswith("__imp__"):
            imports.add(symbol[len("__imp__"):])
        elif kind == "T" and symbol.startswith("_"):
            thunks.add(symbol[1:])
    return sorted(imports & thunks)


def assembly(dll, names):
    """GNU assembler text of the stubs of every function in names."""
    tag = re.sub(r"\W", "_", dll.lower())
    descriptor = f"__velmora_delayed_{tag}"
    # The DLL's record for the resolver: its name and, once loaded, its module handle.
    lines = [f'\t.section .rdata$velmora_delayed_{tag},"dr"',
             f"{descriptor}_name:", f'\t.asciz "{dll}"',
             f'\t.section .data$velmora_delayed_{tag},"w"', "\t.balign 4",
             f"{descriptor}:", f"\t.long {descriptor}_name", "\t.long 0"]
    for k, name in enumerate(names):
        exported = re.sub(r"@\d+$", "", name)
        load, text = f"{descriptor}_load_{k}", f"{descriptor}_text_{k}"
        lines += [
            f'\t.section .text$velmora_delayed_{tag}_{k},"x"',
            f"\t.globl _{name}",
            f"_{name}:",
            f"\tjmp *__imp__{name}",
            f"{load}:",
            f"\tpushl $__imp__{name}",
            f"\tpushl ${text}",
            f"\tpushl ${descriptor}",
            "\tcall _VelmoraResolveDelayedImport@12",
            "\tjmp *%eax",
            f'\t.section .data$velmora_delayed_{tag}_{k},"w"',
            "\t.balign 4",
            f"\t.globl __imp__{name}",
            f"__imp__{name}:",
            f"\t.long {load}",
            f'\t.section .rdata$velmora_delayed_{tag}_{k},"dr"',
            f"{text}:",
            f'\t.asciz "{exported}"',
        ]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--nm", required=True)
    ap.add_argument("--cc", required=True)
    ap.add_argument("--ar", required=True)
    ap.add_argument("--output-dir", required=True)
    ap.add_argument("--static", action="append", default=[], metavar="LIBRARY")
    ap.add_argument("libraries", nargs="+", metavar="IMPORT_LIBRARY=DLL")
    args = ap.parse_args()
    delayed = [word.rsplit("=", 1) for word in args.libraries]
    names = {library: functions(args.nm, library) for library, _ in delayed}
    seen = {}
    for listing in list(names.values()) + [functions(args.nm, library) for library in args.static]:
        for name in listing:
            seen[name] = seen.get(name, 0) + 1
    for library, dll in delayed:
        own = [name for name in names[library] if seen[name] == 1]
        if not own:
            sys.exit(f"{library}: no functions found")
        output = os.path.join(os.path.abspath(args.output_dir), f"lib{dll.lower().removesuffix('.dll')}_delayed.a")
        with tempfile.TemporaryDirectory(dir=os.path.dirname(output)) as work:
            source, obj = os.path.join(work, "stubs.s"), os.path.join(work, "stubs.o")
            with open(source, "w") as f:
                f.write(assembly(dll, own))
            subprocess.run([args.cc, "-c", source, "-o", obj], check=True)
            archive = os.path.join(work, os.path.basename(output))
            # D: no time stamps or owners in the archive, so two builds make the same file.
            subprocess.run([args.ar, "rcsD", archive, obj], check=True)
            os.replace(archive, output)


if __name__ == "__main__":
    main()
