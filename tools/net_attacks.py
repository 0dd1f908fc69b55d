#!/usr/bin/env python3
"""Reproduces three network attacks on a tolvane-server it starts on loopback, and prints what
each cost the server.

  slots      peers that ask for many table lists and never read: are their connection slots
             free once the login deadline is over?
  healthz    idle sockets renewed every 4 s against the metrics port: do scrapes still work?
  tablelist  one connection asking for the table list again and again: bytes out per byte in,
             and the server's CPU for it.

Usage: tools/net_attacks.py PATH/TO/tolvane-server [slots|healthz|tablelist ...]
"""

import os
import selectors
import socket
import subprocess
import sys
import threading
import time

PACKET = 272
COMMAND = 3


def packet(command, account=b"", credential=b""):
    p = bytearray(PACKET)
    p[COMMAND] = command
    p[16:16 + len(account)] = account
    p[32:32 + len(credential)] = credential
    return bytes(p)


TABLE_LIST_REQUEST = packet(30)


class Server:
    def __init__(self, binary, extra):
        args = [binary, "--port", "0", "--db", ":memory:", "--metrics", "127.0.0.1:0",
                "--login-deadline", "2", "--bot-delay", "200"] + extra
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        self.port = self.metrics = None
        while self.port is None or self.metrics is None:
            line = self.process.stdout.readline()
            if not line:
                raise SystemExit("the server did not start")
            if line.startswith("listening on "):
                self.port = int(line.rsplit(":", 1)[1])
            elif line.startswith("metrics on "):
                self.metrics = int(line.rsplit(":", 1)[1])

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def connect(port, source, rcvbuf=None, timeout=2.0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def answered(port, source):
    """A fresh connection from source gets a table list."""
    try:
        s = connect(port, source)
        s.sendall(TABLE_LIST_REQUEST)
        got = s.recv(PACKET)
        s.close()
        return len(got) > 0
    except OSError:
        return False


def slots(binary, requests=int(os.environ.get("SLOTS_REQUESTS", "500"))):
    server = Server(binary, [])
    source = "127.0.0.50"
    sloths = []
    for _ in range(16):  # the default cap per address
        s = connect(server.port, source, rcvbuf=4096)
        s.setblocking(False)
        for _ in range(requests):
            try:
                s.send(TABLE_LIST_REQUEST)
            except OSError:  # full, or already dropped
                break
        sloths.append(s)
    start = time.monotonic()
    time.sleep(2.0)  # the login deadline
    admitted_after = None
    while time.monotonic() - start < 32:
        if answered(server.port, source):
            admitted_after = time.monotonic() - start - 2.0
            break
        time.sleep(0.5)
    server.stop()
    for s in sloths:
        s.close()
    if admitted_after is None:
        return (f"slots: 16 sloths of {requests} requests; a new connection from their address "
                f"still refused 30 s after the login deadline")
    return (f"slots: 16 sloths of {requests} requests; a new connection from their address "
            f"admitted {admitted_after:.1f} s after the login deadline")


def http_get(port, source, path=b"/healthz"):
    try:
        s = connect(port, source, timeout=2.0)
        s.sendall(b"GET " + path + b" HTTP/1.1\r\nHost: x\r\n\r\n")
        reply = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                break
            reply += chunk
        s.close()
        return reply.startswith(b"HTTP/1.1 200")
    except OSError:
        return False


def healthz(binary):
    server = Server(binary, [])
    idle = []
    stop = threading.Event()

    def keep_idle():
        while not stop.is_set():
            for s in idle:
                s.close()
            idle.clear()
            for _ in range(16):
                try:
                    s = connect(server.metrics, "127.0.0.60")
                    s.sendall(b"GET /healthz HTTP/1.1\r\n")
                    idle.append(s)
                except OSError:
                    pass
            stop.wait(4.0)

    t = threading.Thread(target=keep_idle)
    t.start()
    time.sleep(0.5)
    ok = total = 0
    end = time.monotonic() + 12
    while time.monotonic() < end:
        total += 1
        ok += http_get(server.metrics, "127.0.0.61")
        time.sleep(0.25)
    stop.set()
    t.join()
    for s in idle:
        s.close()
    server.stop()
    return f"healthz: 16 idle sockets renewed every 4 s; {ok} of {total} scrapes answered"


def tablelist(binary, players=200, requests=200):
    server = Server(binary, ["--max-connections", "1000"])
    seated = []
    for i in range(players):
        s = connect(server.port, f"127.0.1.{1 + i // 8}")
        s.sendall(packet(18, b"p%d" % i, b"x"))
        s.setblocking(False)
        seated.append(s)
    stop = threading.Event()

    def drain():
        sel = selectors.DefaultSelector()
        for s in seated:
            sel.register(s, selectors.EVENT_READ)
        while not stop.is_set():
            for key, _ in sel.select(0.1):
                try:
                    key.fileobj.recv(65536)
                except OSError:
                    pass

    t = threading.Thread(target=drain)
    t.start()
    time.sleep(3.0)
    s = connect(server.port, "127.0.0.70", timeout=0.5)
    cpu = server.cpu_seconds()
    sent = received = 0
    for _ in range(requests):
        s.sendall(TABLE_LIST_REQUEST)
        sent += PACKET
    end = time.monotonic() + 3
    while time.monotonic() < end:
        try:
            chunk = s.recv(65536)
            if not chunk:
                break
            received += len(chunk)
        except socket.timeout:
            pass
        except OSError:
            break
    cpu = server.cpu_seconds() - cpu
    stop.set()
    t.join()
    s.close()
    for p in seated:
        p.close()
    server.stop()
    return (f"tablelist: {players // 4} tables; {requests} requests ({sent} bytes) got "
            f"{received} bytes ({received / sent:.2f}x), server CPU {cpu * 1000:.0f} ms")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    binary = sys.argv[1]
    chosen = sys.argv[2:] or ["slots", "healthz", "tablelist"]
    runs = {"slots": slots, "healthz": healthz, "tablelist": tablelist}
    for name in chosen:
        print(runs[name](binary), flush=True)


if __name__ == "__main__":
    main()
