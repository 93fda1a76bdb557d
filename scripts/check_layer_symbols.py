#!/usr/bin/env python3
"""Fails when a core library uses a function or global defined in a library above it.

The include check (check_layers.py) sees the headers; this sees the built
libraries, so a declaration kept low whose definition stayed in an upper
folder is caught too, even where the test program's link happens to hide it.

Usage: check_layer_symbols.py NM LIBRARY...   (libraries from the bottom up)
"""

import os
import subprocess
import sys


def symbols(nm, library, *flags):
    out = subprocess.run([nm, "-C", *flags, library], capture_output=True, text=True, check=True).stdout
    member = None
    for line in out.splitlines():
        if line.endswith(":"):
            member = line[:-1]
            continue
        text = line.strip()
        if text.startswith("U "):
            yield member, "U", text[2:]
            continue
        parts = text.split(" ", 2)  # address, kind, name
        if len(parts) == 3:
            yield member, parts[1], parts[2]


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    nm, libraries = argv[1], argv[2:]
    owner = {}
    for rank, library in enumerate(libraries):
        for _, kind, name in symbols(nm, library, "--defined-only", "-g"):
            if kind not in "UwvV":
                owner.setdefault(name, rank)
    found = 0
    for rank, library in enumerate(libraries):
        for member, kind, name in symbols(nm, library, "-u"):
            above = owner.get(name)
            if above is not None and above > rank:
                found += 1
                print(f"{os.path.basename(library)}({member}) uses {name}, defined in "
                      f"{os.path.basename(libraries[above])}, a library above it")
    if found:
        print(f"{found} use(s) run upward through the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
