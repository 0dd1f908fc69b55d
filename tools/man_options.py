#!/usr/bin/env python3
"""Keeps a man page's list of options in step with the program's option table, which the
program prints with its hidden --help-man.
Usage: man_options.py PROGRAM PAGE            rewrite the list in PAGE
       man_options.py --check PROGRAM PAGE    exit 1, with the difference and the command that
                                              rewrites PAGE, when they differ
The list sits between two comment lines of PAGE, BEGIN and END below."""
import difflib
import os
import subprocess
import sys

BEGIN = '.\\" The options, from the option table: tools/man_options.py rewrites them.\n'
END = '.\\" The end of the options from the option table.\n'


def split(page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if text.count(BEGIN) != 1 or text.count(END) != 1 or text.index(BEGIN) > text.index(END):
        sys.exit(f"{page}: needs one line\n{BEGIN}and after it one line\n{END}")
    head, rest = text.split(BEGIN)
    body, tail = rest.split(END)
    return head, body, tail


def main(argv):
    check = argv[1:2] == ["--check"]
    if check:
        argv = argv[1:]
    if len(argv) != 3:
        sys.exit(__doc__)
    program, page = argv[1], argv[2]
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QT_QPA_PLATFORM="offscreen")
    table = subprocess.run([program, "--help-man"], capture_output=True, text=True, check=True,
                           env=env).stdout
    head, body, tail = split(page)
    if body == table:
        return 0
    if check:
        sys.stdout.writelines(difflib.unified_diff(body.splitlines(True), table.splitlines(True),
                                                   page, program + " --help-man"))
        print(f"\n{page} does not list the options {os.path.basename(program)} has. Rewrite it "
              f"with:\n  python3 {os.path.abspath(__file__)} {program} {page}")
        return 1
    with open(page, "w", encoding="utf-8") as f:
        f.write(head + BEGIN + table + END + tail)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
