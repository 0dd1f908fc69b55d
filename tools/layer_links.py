#!/usr/bin/env python3
"""Checks the client's link graph: every symbol a folder's library needs from another client
folder is defined in a folder it uses, directly or through another.
Usage: layer_links.py BUILD_DIR FOLDER=USED,USED... (one argument per folder).
Exit 1 and a line per use outside the graph otherwise."""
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


def reach(graph, layer):
    seen, todo = set(), [layer]
    while todo:
        here = todo.pop()
        if here in seen:
            continue
        seen.add(here)
        todo.extend(graph.get(here, []))
    return seen


def main():
    build = sys.argv[1]
    graph = {}
    for arg in sys.argv[2:]:
        layer, _, uses = arg.partition("=")
        graph[layer] = [u for u in uses.split(",") if u]
    layers = list(graph)
    tables = {layer: symbols(f"{build}/libtolvane_{layer}.a") for layer in layers}
    owner = {}
    for layer in layers:
        for name in tables[layer][0]:
            owner.setdefault(name, layer)
    faults = []
    for layer in layers:
        sees = reach(graph, layer)
        for name in sorted(tables[layer][1]):
            home = owner.get(name)
            if home is not None and home not in sees:
                faults.append(f"{layer} uses {name} from {home}, a folder it does not use")
    for line in faults:
        print(line)
    print(f"{len(layers)} folders, {len(faults)} uses outside the graph")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
