#!/usr/bin/env python3
"""Checks link graphs: every symbol a library needs from another library of its graph is defined
in one it uses, directly or through another. The client's folders are one graph, the server's
rooms another; each is checked alone.
Usage: layer_links.py BUILD_DIR NAME=USED,USED... [-- NAME=USED,USED...]
(one argument per library, `--` between graphs; NAME's archive is libtolvane_NAME.a anywhere under
BUILD_DIR). Exit 1 and a line per use outside a graph otherwise."""
import glob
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


def archive(build, layer):
    found = glob.glob(f"{build}/**/libtolvane_{layer}.a", recursive=True)
    if len(found) != 1:
        sys.exit(f"libtolvane_{layer}.a: {len(found)} archives under {build}, expected one")
    return found[0]


def check(build, args):
    graph = {}
    for arg in args:
        layer, _, uses = arg.partition("=")
        graph[layer] = [u for u in uses.split(",") if u]
    layers = list(graph)
    tables = {layer: symbols(archive(build, layer)) for layer in layers}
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
    print(f"{len(layers)} libraries, {len(faults)} uses outside the graph")
    return len(faults)


def main():
    build, graphs, current = sys.argv[1], [], []
    for arg in sys.argv[2:]:
        if arg == "--":
            graphs.append(current)
            current = []
        else:
            current.append(arg)
    graphs.append(current)
    faults = sum(check(build, args) for args in graphs if args)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
