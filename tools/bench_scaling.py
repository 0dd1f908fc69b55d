#!/usr/bin/env python3
"""How the server scales: one tolvane-loadgen run per connection count, then a table.

Usage: bench_scaling.py BUILD_DIR SECONDS WARMUP THINK N1 N2 ...

For each N: the server's CPU per connection (microseconds of CPU per second per connection),
its resident memory per connection, and the turn p99 from arrival (the server's own figure).
The last line compares CPU per connection at the largest N with the smallest and says
"superlinear" when it grew more than 1.5 times: work that grows with connections times
something else (tables, other connections) is back.
"""
import re
import subprocess
import sys

SUPERLINEAR = 1.5


def run(build, n, seconds, warmup, think):
    command = [f"{build}/tools/loadgen/tolvane-loadgen",
               "--server-program", f"{build}/server/tolvane-server",
               "--connections", str(n), "--seconds", str(seconds), "--warmup", str(warmup),
               "--think", str(think)]
    out = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    sys.stdout.write(out.stdout)
    cpu = re.search(r"server CPU: ([\d.]+) %", out.stdout)
    kb = re.search(r"([\d.]+) KB per connection", out.stdout)
    p99 = re.search(r"from arrival median [\d.]+ ms, p99 ([\d.]+) ms", out.stdout)
    playing = re.search(r"with (\d+) of (\d+) connections playing", out.stdout)
    if not (cpu and kb and p99 and playing):
        sys.exit(f"bench_scaling: no figures from the run at {n} (exit {out.returncode})")
    return {"n": n, "cpu": float(cpu.group(1)), "kb": float(kb.group(1)),
            "p99": float(p99.group(1)), "playing": int(playing.group(1)), "ok": out.returncode == 0}


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    build, seconds, warmup, think = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
    counts = [int(n) for n in sys.argv[5:]]
    rows = []
    for n in counts:
        print(f"--- {n} connections", flush=True)
        rows.append(run(build, n, seconds, warmup, think))
    print("\nconnections | server CPU (% of a core) | CPU per connection (µs/s) | "
          "KB per connection | turn p99 from arrival (ms) | playing")
    for r in rows:
        per = r["cpu"] / 100.0 * 1e6 / r["n"]
        r["per"] = per
        print(f"{r['n']:>11} | {r['cpu']:>24.1f} | {per:>25.2f} | {r['kb']:>17.1f} | "
              f"{r['p99']:>26.3f} | {r['playing']}{'' if r['ok'] else ' (not all)'}")
    first, last = rows[0], rows[-1]
    growth = last["per"] / first["per"] if first["per"] > 0 else 0.0
    verdict = "superlinear" if growth > SUPERLINEAR else "linear"
    print(f"CPU per connection from {first['n']} to {last['n']}: {growth:.2f}x, {verdict}")
    return 0 if all(r["ok"] for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
