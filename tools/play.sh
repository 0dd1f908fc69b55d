#!/usr/bin/env bash
# Starts a game against bots: the server on a free loopback port, then the hall seated at it.
# Ends when the hall's window is closed. Without a display the same runs under xvfb-run for
# PLAY_SECONDS (default 30) and leaves a screenshot in build/play/table.png.
set -euo pipefail
build=${1:-build/release}
seconds=${PLAY_SECONDS:-30}

# Inside xvfb-run: the hall, a screenshot after 20 s, the end after $seconds.
if [ "${2:-}" = --headless ]; then
    "$build/vexo-hall" --auto-seat --server "127.0.0.1:$3" &
    hall=$!
    sleep 20
    import -window root "$4" && echo "play: screenshot in $4"
    sleep $((seconds > 20 ? seconds - 20 : 0))
    kill "$hall" 2>/dev/null || true
    wait "$hall" 2>/dev/null || true
    exit 0
fi

work=$(mktemp -d)
pids=()
# The client is started by the hall, detached; it is known by this session's message directory.
stop_clients() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        if { tr '\0' '\n' <"$environ"; } 2>/dev/null | grep -qxF "TOLVANE_IPC_DIR=$TOLVANE_IPC_DIR"; then
            [ "$pid" != $$ ] && kill "$pid" 2>/dev/null || true
        fi
    done
}
cleanup() {
    stop_clients
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export TOLVANE_IPC_DIR="$work/ipc"
mkdir -p "$TOLVANE_IPC_DIR"

server="$build/tolvane-server"
[ -x "$server" ] || server="$build/server/tolvane-server"
mkfifo "$work/server.out"
"$server" --port 0 >"$work/server.out" &
pids+=($!)
exec 3<"$work/server.out"
first=""
read -r -t 30 first <&3 || true
case "$first" in
listening\ on\ *:*) port=${first##*:} ;;
*)
    echo "play: the server did not start (${first:-no output})" >&2
    exit 1
    ;;
esac
# Keep draining the server's output so it never blocks on a full pipe.
cat <&3 >/dev/null &
pids+=($!)
echo "play: server listening on 127.0.0.1:$port"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/vexo-hall" --auto-seat --server "127.0.0.1:$port" || true
    exit 0
fi

echo "play: no display (DISPLAY and WAYLAND_DISPLAY are empty): running for ${seconds}s" \
    "under xvfb-run"
mkdir -p build/play
export TOLVANE_NO_SOUND=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$0" "$build" --headless "$port" "$(pwd)/build/play/table.png" || true
