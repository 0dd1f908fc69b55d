#!/usr/bin/env python3
"""Client benchmark: start-up, idle cost, memory and one whole hand of the release client.

Each run starts tolvane-server on a free loopback port (bots fill the table at once), vexo-hall
seated at it, and the client (launched by the hall through a small wrapper that notes the moment
of its exec) under its own Xvfb 1280x1024. It measures
  - start to window: exec until a viewable top-level window of the client's process exists
    (the X tree polled every 2 ms);
  - start to login: exec until the server logs the login (its log has millisecond times);
  - idle CPU: the client's CPU time over two intervals of IDLE seconds while seated before the
    first deal (the server holds it back 35 s): the first while the chat box's caret still
    blinks (it rests 10 s after the last key, click or focus change), the second at rest. Summed
    over all threads from /proc/PID/task/*/schedstat (nanoseconds; /proc/PID/stat counts in
    10 ms ticks, too coarse for a tenth of a percent);
  - resident memory (VmRSS) at the end of the second interval;
  - one whole hand (turn 1 s, the user's turns answered by the countdown): CPU seconds from the
    deal to the result, and the peak resident memory (VmHWM) when it is over.
  - idle CPU in a hand (separate runs, turn 20 s, bots thinking 15 s): the client's CPU over
    IDLE seconds while a bot's turn runs and nothing arrives but what the client itself asks for
    (its keep-alive), the turn clock counting down on the table.
With --web, the login result also names a page served on loopback, so the web view is built and
the memory with a page shown can be compared.
Every figure is printed as median [min .. max] over the runs. Nothing leaves loopback.
"""

import argparse
import ctypes
import ctypes.util
import datetime
import http.server
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
# The first deal waits this long after the table filled, so both idle intervals fit before it.
FIRST_DEAL_S = 35


class XTree:
    """A minimal Xlib client: the viewable top-level windows and their _NET_WM_PID."""

    def __init__(self, display):
        lib = ctypes.util.find_library("X11")
        if not lib:
            raise RuntimeError("libX11 not found")
        x = ctypes.cdll.LoadLibrary(lib)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        # A window may go away between listing and asking: ignore such errors instead of the
        # default handler's exit.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.on_error = handler_type(lambda display, event: 0)
        x.XSetErrorHandler.argtypes = [handler_type]
        x.XSetErrorHandler.restype = ctypes.c_void_p
        x.XSetErrorHandler(self.on_error)
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)
        self.pid_atom = x.XInternAtom(self.dpy, b"_NET_WM_PID", 0)
        # XWindowAttributes is large; only map_state (an int at a fixed offset) is read.
        self.attrs = ctypes.create_string_buffer(256)
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.map_state_offset = self._map_state_offset()

    @staticmethod
    def _map_state_offset():
        # int x, y, width, height, border_width, depth; Visual*; Window root; int class,
        # bit_gravity, win_gravity, backing_store; unsigned long backing_planes, backing_pixel;
        # Bool save_under; Colormap colormap; Bool map_installed; int map_state.
        class Attrs(ctypes.Structure):
            _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                        ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                        ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                        ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                        ("map_state", ctypes.c_int)]
        return Attrs.map_state.offset

    def _pid_of(self, window):
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.x.XGetWindowProperty(self.dpy, window, self.pid_atom, 0, 1, 0, 6,
                                           ctypes.byref(actual_type), ctypes.byref(actual_format),
                                           ctypes.byref(count), ctypes.byref(after),
                                           ctypes.byref(data))
        pid = None
        if status == 0 and data.value:
            if count.value == 1 and actual_format.value == 32:
                pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
            self.x.XFree(data)
        return pid

    def has_viewable_window(self, pid):
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        n = ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(n)):
            return False
        found = False
        try:
            for i in range(n.value):
                w = children[i]
                if not self.x.XGetWindowAttributes(self.dpy, w, self.attrs):
                    continue
                state = int.from_bytes(
                    self.attrs.raw[self.map_state_offset:self.map_state_offset + 4], "little")
                if state == 2 and self._pid_of(w) == pid:  # IsViewable
                    found = True
                    break
        finally:
            if children:
                self.x.XFree(children)
        return found

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def start_xvfb(log):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    # Read up to the line's end: Xvfb writes the number and its newline apart, and dies when the
    # pipe is closed between the two.
    number = b""
    end = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < end:
        if not select.select([read_end], [], [], max(0.0, end - time.monotonic()))[0]:
            break
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        kill(xvfb)
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def task_cpu_ns(pid):
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass  # a thread that has just ended
    return total


def stat_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return None


def log_time(line):
    # The server writes local ISO times with milliseconds at the head of each line.
    stamp = line.split(" ", 1)[0]
    return time.mktime(datetime.datetime.fromisoformat(stamp).timetuple()) + \
        datetime.datetime.fromisoformat(stamp).microsecond / 1e6


def wait_until(predicate, seconds, step=0.002):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def find_in_log(path, pattern):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if re.search(pattern, line):
                    return line
    except OSError:
        pass
    return None


class PageServer:
    """A tiny page on loopback for the web-view runs."""

    def __init__(self):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = b"<html><body style='background:#cde'><p>Tolvane</p></body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.httpd = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def close(self):
        self.httpd.shutdown()


def kill(proc_or_pid):
    pid = proc_or_pid if isinstance(proc_or_pid, int) else proc_or_pid.pid
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if not isinstance(proc_or_pid, int):
        proc_or_pid.wait()


# The in-hand runs: bots think this long, well inside the turn (the server answers for a seat
# after the turn plus 5 s), and the deal comes after the chat box's caret has come to rest.
IN_HAND_TURN_S = 20
IN_HAND_BOT_MS = 15000
IN_HAND_DEAL_S = 12


def one_run(args, page_url, with_hand, in_hand=False):
    build = args.build
    work = tempfile.mkdtemp(prefix="tolvane-bench-")
    procs = []
    client_pid = None
    result = {}
    try:
        # A display of its own for every run, so that one lost display costs one run only.
        xvfb, display = start_xvfb(open(os.path.join(work, "xvfb.log"), "w"))
        procs.append(xvfb)
        env = dict(os.environ, DISPLAY=display, TOLVANE_NO_SOUND="1",
                   TOLVANE_IPC_DIR=os.path.join(work, "ipc"),
                   TOLVANE_HOME=os.path.join(work, "home"))
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        os.makedirs(env["TOLVANE_IPC_DIR"], mode=0o700)
        os.makedirs(env["TOLVANE_HOME"])
        if page_url:
            # The engine refuses to run as root with its sandbox; only this benchmark says so.
            if os.geteuid() == 0:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        log = os.path.join(work, "server.log")
        server_program = os.path.join(build, "server", "tolvane-server")
        if not os.path.exists(server_program):
            server_program = os.path.join(build, "tolvane-server")
        if in_hand:
            timing = ["--turn", str(IN_HAND_TURN_S), "--bot-delay", str(IN_HAND_BOT_MS),
                      "--first-hand-wait", str(IN_HAND_DEAL_S)]
        else:
            timing = ["--turn", "1", "--bot-delay", "300", "--first-hand-wait", str(FIRST_DEAL_S)]
        server_args = [server_program, "--port", "0", "--db", ":memory:", "--log", log,
                       "--seed", "7"] + timing
        if page_url:
            server_args += ["--web-url", page_url]
        server = subprocess.Popen(server_args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  env=env)
        procs.append(server)
        first = server.stdout.readline().decode().strip()
        m = re.match(r"listening on .*:(\d+)$", first)
        if not m:
            raise RuntimeError(f"the server did not start ({first!r})")
        port = m.group(1)
        # Drain the server's standard output so it never blocks.
        threading.Thread(target=server.stdout.read, daemon=True).start()

        start_file = os.path.join(work, "client.start")
        wrapper = os.path.join(work, "tolvane")
        with open(wrapper, "w") as f:
            f.write("#!/bin/bash\n"
                    f"printf '%s %s\\n' \"$$\" \"$EPOCHREALTIME\" >'{start_file}.tmp'\n"
                    f"mv '{start_file}.tmp' '{start_file}'\n"
                    f"exec '{os.path.abspath(os.path.join(build, 'tolvane'))}' \"$@\"\n")
        os.chmod(wrapper, 0o700)
        hall = subprocess.Popen([os.path.join(build, "vexo-hall"), "--auto-seat", "--server",
                                 f"127.0.0.1:{port}", "--client", wrapper],
                                stdout=open(os.path.join(work, "hall.out"), "w"),
                                stderr=subprocess.STDOUT, env=env)
        procs.append(hall)

        def started():
            try:
                with open(start_file) as f:
                    return f.read().split()
            except OSError:
                return None

        fields = wait_until(started, 30)
        if not fields:
            with open(os.path.join(work, "hall.out")) as f:
                tail = f.read()[-400:]
            with open(os.path.join(work, "xvfb.log")) as f:
                tail += f.read()[-400:]
            raise RuntimeError("the hall did not launch the client: " + tail)
        client_pid, t0 = int(fields[0]), float(fields[1])
        xtree = XTree(display)
        try:
            seen = wait_until(lambda: xtree.has_viewable_window(client_pid), 30)
            t_window = time.time()
        finally:
            xtree.close()
        if not seen:
            raise RuntimeError("no client window")
        result["window"] = t_window - t0
        line = wait_until(lambda: find_in_log(log, r" logged in, table "), 30, 0.02)
        if not line:
            raise RuntimeError("no login")
        result["login"] = log_time(line) - t0

        if in_hand:
            result["in_hand"] = idle_in_hand(args, log, client_pid)
            return result

        # Seated, bots at the table, the first deal FIRST_DEAL_S after the table filled. The
        # first interval has the chat box's caret blinking (it rests 10 s after the window got
        # the focus), the second is the client at rest.
        time.sleep(args.settle)
        cpu0, wall0 = task_cpu_ns(client_pid), time.monotonic()
        time.sleep(args.idle)
        cpu1, wall1 = task_cpu_ns(client_pid), time.monotonic()
        tick1 = stat_cpu_seconds(client_pid)
        time.sleep(args.idle)
        cpu2, wall2 = task_cpu_ns(client_pid), time.monotonic()
        tick2 = stat_cpu_seconds(client_pid)
        if find_in_log(log, r"hand 1 dealt"):
            raise RuntimeError("the first deal came during the idle interval")
        result["idle_first"] = 100.0 * (cpu1 - cpu0) / 1e9 / (wall1 - wall0)
        result["idle"] = 100.0 * (cpu2 - cpu1) / 1e9 / (wall2 - wall1)
        result["idle_ticks"] = 100.0 * (tick2 - tick1) / (wall2 - wall1)
        result["rss"] = status_kb(client_pid, "VmRSS") / 1024.0

        if with_hand:
            if not wait_until(lambda: find_in_log(log, r"hand 1 dealt"), 40, 0.005):
                raise RuntimeError("no deal")
            hand0 = task_cpu_ns(client_pid)
            if not wait_until(lambda: find_in_log(log, r"hand 1 over"), 300, 0.005):
                raise RuntimeError("the hand did not end")
            hand1 = task_cpu_ns(client_pid)
            result["hand_cpu"] = (hand1 - hand0) / 1e9
            result["hand_hwm"] = status_kb(client_pid, "VmHWM") / 1024.0
        return result
    finally:
        if client_pid:
            kill(client_pid)
        for p in reversed(procs):
            kill(p)
        shutil.rmtree(work, ignore_errors=True)


def idle_in_hand(args, log, client_pid):
    """The client's CPU, % of a core, over IDLE seconds of a bot's turn in the first hand."""
    dealt = wait_until(lambda: find_in_log(log, r"hand 1 dealt, seat \d+ leads"),
                       IN_HAND_DEAL_S + 30, 0.005)
    if not dealt:
        raise RuntimeError("no deal")
    t_deal = time.time()
    leader = int(re.search(r"seat (\d+) leads", dealt).group(1))
    own = find_in_log(log, r"table \d+: (?!bot )\S+ takes seat \d+")
    own_seat = int(own.split()[-1]) if own else -1
    # A bot leads: its 15 s start at the deal. The user leads: the countdown answers after the
    # turn, then the next seat, a bot, thinks 15 s.
    start = t_deal + 3 if leader != own_seat else t_deal + IN_HAND_TURN_S + 4
    if start + args.idle > t_deal + IN_HAND_BOT_MS / 1000 + (
            0 if leader != own_seat else IN_HAND_TURN_S + 1) - 1:
        raise RuntimeError("the interval does not fit in the bot's turn")
    time.sleep(max(0.0, start - time.time()))
    cpu0, wall0 = task_cpu_ns(client_pid), time.monotonic()
    time.sleep(args.idle)
    cpu1, wall1 = task_cpu_ns(client_pid), time.monotonic()
    if find_in_log(log, r"hand 1 (over|void)"):
        raise RuntimeError("the hand ended during the interval")
    return 100.0 * (cpu1 - cpu0) / 1e9 / (wall1 - wall0)


FIGURES = [
    ("window", "start to visible window", "s", 3),
    ("login", "start to login received by the server", "s", 3),
    ("idle_first", "idle CPU, first interval seated (caret blinks)", "%", 3),
    ("idle", "idle CPU at rest, % of one core (schedstat)", "%", 3),
    ("idle_ticks", "idle CPU at rest (/proc stat ticks)", "%", 2),
    ("rss", "resident memory while idle (VmRSS)", "MB", 1),
    ("hand_cpu", "CPU for one whole hand", "s", 3),
    ("hand_hwm", "peak resident memory after the hand (VmHWM)", "MB", 1),
    ("in_hand", "idle CPU in a hand, others thinking, % of a core", "%", 3),
]


def report(title, runs):
    print(f"{title} ({len(runs)} runs): median [min .. max]")
    for key, label, unit, digits in FIGURES:
        values = [r[key] for r in runs if key in r]
        if not values:
            continue
        fmt = f"{{:.{digits}f}}"
        print(f"  {label:45s} {fmt.format(statistics.median(values)):>8s} {unit:2s} "
              f"[{fmt.format(min(values))} .. {fmt.format(max(values))}]")
    sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=10.0, help="idle interval, seconds")
    parser.add_argument("--settle", type=float, default=2.0,
                        help="seconds after the login before the idle interval")
    parser.add_argument("--no-hand", action="store_true", help="skip the whole-hand figures")
    parser.add_argument("--no-in-hand", action="store_true",
                        help="skip the runs measuring the idle cost during a hand")
    parser.add_argument("--only-in-hand", action="store_true",
                        help="only the runs measuring the idle cost during a hand")
    parser.add_argument("--web", action="store_true",
                        help="also runs whose login result names a page (web view shown)")
    args = parser.parse_args()
    if args.settle + 2 * args.idle > FIRST_DEAL_S - 3:
        sys.exit(f"bench_client: settle + 2 idle intervals must stay under {FIRST_DEAL_S - 3} s "
                 f"(the first deal comes at {FIRST_DEAL_S} s)")
    if not shutil.which("Xvfb"):
        sys.exit("bench_client: Xvfb is missing (make deps installs it)")
    page = None
    try:
        modes = [] if args.only_in_hand else [("no page", None)]
        if args.web and not args.only_in_hand:
            page = PageServer()
            modes.append(("page shown", page.url))
        for title, url in modes:
            runs = []
            failures = 0
            while len(runs) < args.runs and failures < args.runs:
                try:
                    runs.append(one_run(args, url, not args.no_hand and url is None))
                except RuntimeError as e:
                    failures += 1
                    print(f"bench_client: run failed: {e}", file=sys.stderr)
            report(f"client, {title}", runs)
        if not args.no_in_hand:
            runs = []
            failures = 0
            while len(runs) < args.runs and failures < args.runs:
                try:
                    runs.append(one_run(args, None, False, in_hand=True))
                except RuntimeError as e:
                    failures += 1
                    print(f"bench_client: run failed: {e}", file=sys.stderr)
            report("client, in a hand while the bots think", runs)
    finally:
        if page:
            page.close()


if __name__ == "__main__":
    main()
