#!/usr/bin/env python3
"""Two tolvane-servers on one PostgreSQL, each under its own tolvane-loadgen.

Usage: bench_servers.py BUILD_DIR [CONNECTIONS_EACH] [SECONDS] [WARMUP]

Starts a throwaway PostgreSQL cluster in a temporary directory (its own socket there, no TCP
port), two servers on it (free loopback ports, metrics on loopback), and one load generator per
server; everything stops at the end, also on failure. Prints hands stored per second, the
store's p99 (the servers' tolvane_store_seconds histograms), each server's turn p99 and CPU, the
database's CPU, and the machine's load average.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

PG_PORT = 5433  # names the socket file in the temporary directory only
TICKS = os.sysconf("SC_CLK_TCK")


def pg_bin():
    root = "/usr/lib/postgresql"
    versions = sorted((v for v in os.listdir(root) if v.isdigit()), key=int, reverse=True)
    for v in versions:
        b = os.path.join(root, v, "bin")
        if os.path.exists(os.path.join(b, "initdb")):
            return b
    sys.exit("bench_servers: PostgreSQL is not installed (Debian package postgresql)")


class Cluster:
    def __init__(self, work):
        self.work = work
        self.data = os.path.join(work, "data")
        self.bin = pg_bin()
        # PostgreSQL refuses to run as root; the cluster then belongs to postgres.
        self.prefix = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        if self.prefix:
            shutil.chown(work, "postgres")
        self.started = False

    def run(self, program, *args):
        subprocess.run(self.prefix + [os.path.join(self.bin, program), *args], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)

    def start(self):
        self.run("initdb", "-D", self.data, "-U", "tolvane", "--auth=trust", "-E", "UTF8")
        self.run("pg_ctl", "-D", self.data, "-l", os.path.join(self.work, "postgres.log"), "-w",
                 "-t", "60", "-o", f"-k {self.work} -p {PG_PORT} -c listen_addresses=''",
                 "start")
        self.started = True

    def stop(self):
        if self.started:
            self.run("pg_ctl", "-D", self.data, "-m", "fast", "stop")

    def url(self):
        return f"postgresql:///postgres?host={self.work}&port={PG_PORT}&user=tolvane"

    def cpu_seconds(self):
        """User and system time of the postmaster and every back end it started so far."""
        with open(os.path.join(self.data, "postmaster.pid")) as f:
            root = int(f.readline())
        total = 0.0
        for pid in [root] + children(root):
            total += cpu_of(pid)
        return total


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def cpu_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS
    except (OSError, IndexError):
        return 0.0  # a back end that ended between the listing and the read


class Server:
    def __init__(self, program, name, work, url, connections):
        self.name = name
        self.latency = []
        self.proc = subprocess.Popen(
            [program, "--port", "0", "--db", url, "--server-id", name, "--log",
             os.path.join(work, name + ".log"), "--bot-fill-wait", "120", "--max-connections",
             str(connections + 64), "--seed", "1", "--metrics", "127.0.0.1:0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline()
        second = self.proc.stdout.readline()
        m1 = re.match(r"listening on .*:(\d+)$", first.strip())
        m2 = re.match(r"metrics on .*:(\d+)$", second.strip())
        if not m1 or not m2:
            raise RuntimeError(f"server {name} did not start: {first!r} {second!r}")
        self.port, self.metrics_port = int(m1.group(1)), int(m2.group(1))
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.proc.stdout:
            if line.startswith("turn latency:"):
                self.latency.append(line.strip())

    def metrics(self):
        url = f"http://127.0.0.1:{self.metrics_port}/metrics"
        with urllib.request.urlopen(url, timeout=10) as r:
            text = r.read().decode()
        buckets, hands = {}, 0.0
        for line in text.splitlines():
            m = re.match(r'tolvane_store_seconds_bucket\{le="([^"]+)"\} (\S+)', line)
            if m:
                buckets[float(m.group(1))] = float(m.group(2))
            elif line.startswith("tolvane_hands_finished_total "):
                hands = float(line.split()[1])
        return buckets, hands

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def p99(before, after):
    """The upper bound of the bucket that holds the 99th percentile of the stores in between."""
    bounds = sorted(after)
    counts = [after[b] - before.get(b, 0.0) for b in bounds]
    total = counts[-1] if counts else 0
    if total <= 0:
        return None, 0
    for b, c in zip(bounds, counts):
        if c >= 0.99 * total:
            return b, int(total)
    return bounds[-1], int(total)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
    seconds = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    warmup = int(sys.argv[4]) if len(sys.argv) > 4 else 45
    server_program = os.path.join(build, "server", "tolvane-server")
    loadgen = os.path.join(build, "tools", "loadgen", "tolvane-loadgen")
    work = tempfile.mkdtemp(prefix="tolvane-bench-servers-")
    cluster = Cluster(work)
    servers, loads = [], []
    try:
        cluster.start()
        servers = [Server(server_program, name, work, cluster.url(), n) for name in ("one", "two")]
        logged_in = {}
        outputs = {s.name: [] for s in servers}

        def follow(server, proc):
            for line in proc.stdout:
                outputs[server.name].append(line.rstrip())
                if " logged in, " in line:
                    logged_in[server.name] = time.monotonic()

        for k, s in enumerate(servers):
            # One seat per account across the database: each load has accounts of its own.
            p = subprocess.Popen(
                [loadgen, "--connect", f"127.0.0.1:{s.port}", "--server-pid", str(s.proc.pid),
                 "--first-account", str(k * n), "--connections", str(n), "--seconds", str(seconds), "--warmup", str(warmup),
                 "--think", "500"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            loads.append(p)
            threading.Thread(target=follow, args=(s, p), daemon=True).start()
        deadline = time.monotonic() + n / 500 + 120
        while len(logged_in) < 2 and time.monotonic() < deadline:
            time.sleep(0.5)
        if len(logged_in) < 2:
            raise RuntimeError("the load generators did not log in")
        # The window both generators measure in, give or take their own start.
        time.sleep(max(0.0, max(logged_in.values()) + warmup - time.monotonic()))
        start = [s.metrics() for s in servers]
        db0, t0 = cluster.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        end = [s.metrics() for s in servers]
        db1, t1 = cluster.cpu_seconds(), time.monotonic()
        load = os.getloadavg()
        status = [p.wait(120) for p in loads]
        time.sleep(1)  # the servers' last latency lines
        wall = t1 - t0
        print(f"two servers on one PostgreSQL, {n} connections each, "
              f"--think 500 --seconds {seconds} --warmup {warmup}")
        for s in servers:
            print(f"--- server {s.name} (127.0.0.1:{s.port})")
            for line in outputs[s.name]:
                if not line.startswith("server side: see"):
                    print("  " + line)
            if s.latency:
                print("  server side, packet received -> next turn sent: " +
                      s.latency[-1][len("turn latency:"):].strip())
        hands = sum(e[1] - b[1] for b, e in zip(start, end))
        print(f"hands stored: {hands / wall:.2f} per second ({int(hands)} in {wall:.1f} s)")
        for s, b, e in zip(servers, start, end):
            bound, count = p99(b[0], e[0])
            shown = f"under {bound * 1000:g} ms" if bound is not None else "no store"
            print(f"store p99 at {s.name}: {shown} ({count} stores)")
        print(f"database CPU: {(db1 - db0) / wall * 100:.1f} % of one core")
        print(f"load average: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
        return 0 if all(code == 0 for code in status) else 1
    finally:
        for p in loads:
            if p.poll() is None:
                p.kill()
                p.wait()
        for s in servers:
            s.stop()
        cluster.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
