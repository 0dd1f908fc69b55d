#!/usr/bin/env python3
"""Fails on a function longer than the limit in the sources (tests and generated code aside):
a long function is where a newcomer stops reading. Uses universal-ctags for where each ends.
Usage: function_lengths.py SOURCE_DIR [LIMIT]"""
import os
import shutil
import subprocess
import sys

FOLDERS = ["app", "audio", "bench", "chat", "fuzz", "hall", "lobby", "net", "options", "platform",
           "play", "protocol", "replay", "results", "rules", "server", "table", "tools", "util",
           "wire"]


def main():
    root = sys.argv[1]
    limit = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    folders = [f for f in FOLDERS if os.path.isdir(os.path.join(root, f))]
    ctags = shutil.which("ctags-universal") or "ctags"
    out = subprocess.run([ctags, "-R", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "-x",
                          "--_xformat=%{end} %{line} %F %N", *folders], cwd=root,
                         capture_output=True, text=True, check=True).stdout
    long = []
    for line in out.splitlines():
        end, start, path, name = line.split(" ", 3)
        if end.isdigit() and int(end) - int(start) + 1 > limit:
            long.append((int(end) - int(start) + 1, path, name))
    for length, path, name in sorted(long, reverse=True):
        print(f"{path}: {name} is {length} lines (at most {limit})")
    print(f"{len(long)} functions over {limit} lines")
    return 1 if long else 0


if __name__ == "__main__":
    sys.exit(main())
