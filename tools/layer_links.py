#!/usr/bin/env python3
"""Checks the client's link graph: every symbol a layer library needs from another client layer
is defined in a layer below it. Usage: layer_links.py BUILD_DIR LAYER... (bottom first).
Exit 1 and a line per upward use otherwise."""
import subprocess
import sys


def symbols(archive):
    out = subprocess.run(["nm", "-C", "--defined-only", "-g", archive], capture_output=True,
                         text=True, check=True).stdout
    defined = {l.split(" ", 2)[2] for l in out.splitlines() if l.count(" ") >= 2 and
               l.split(" ")[1] not in ("U", "w", "V", "W")}
    out = subprocess.run(["nm", "-C", "-u", archive], capture_output=True, text=True,
                         check=True).stdout
    undefined = {l.strip().split(" ", 1)[1] for l in out.splitlines() if " U " in " " + l.strip()}
    return defined, undefined


def main():
    build, layers = sys.argv[1], sys.argv[2:]
    tables = {layer: symbols(f"{build}/libtolvane_{layer}.a") for layer in layers}
    owner = {}
    for layer in layers:
        for name in tables[layer][0]:
            owner.setdefault(name, layer)
    faults = []
    for rank, layer in enumerate(layers):
        for name in sorted(tables[layer][1]):
            home = owner.get(name)
            if home is not None and layers.index(home) > rank:
                faults.append(f"{layer} uses {name} from {home}, a layer above it")
    for line in faults:
        print(line)
    print(f"{len(layers)} layers, {len(faults)} upward uses")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
