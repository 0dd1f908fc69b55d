#!/usr/bin/env bash
# Starts a game against bots: the server on a free loopback port, then the hall seated at it.
# Ends when the hall's window is closed. Without a display it plays one hand headless under
# xvfb-run (turn length 1 s, the own seat answered by the client's countdown), saves screenshots
# of the table during and after the hand to build/play/ and prints the record board's lines.
set -euo pipefail
build=${1:-build/release}

# Inside xvfb-run: seat the hall, watch the server's log, photograph the hand and its result.
if [ "${2:-}" = --headless ]; then
    port=$3 log=$4 out=$5
    "$build/vexo-hall" --auto-seat --server "127.0.0.1:$port" >/dev/null 2>&1 &
    hall=$!
    wait_for() { # pattern, seconds
        local i
        for ((i = 0; i < $2 * 2; i++)); do
            grep -q "$1" "$log" 2>/dev/null && return 0
            sleep 0.5
        done
        return 1
    }
    status=0
    if wait_for "hand 1 dealt" 60; then
        sleep 8
        import -window root "$out/during-hand.png" && echo "play: $out/during-hand.png"
        if wait_for "hand 1 over" 300; then
            sleep 3
            import -window root "$out/after-hand.png" && echo "play: $out/after-hand.png"
            grep -m1 "hand 1 over" "$log" | sed 's/^/play: server: /'
        else
            echo "play: the hand did not end in time" >&2
            status=1
        fi
    else
        echo "play: no hand was dealt" >&2
        status=1
    fi
    kill "$hall" 2>/dev/null || true
    wait "$hall" 2>/dev/null || true
    exit $status
fi

# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"

export TOLVANE_IPC_DIR="$work/ipc"
mkdir -p "$TOLVANE_IPC_DIR"

server="$build/tolvane-server"
[ -x "$server" ] || server="$build/server/tolvane-server"
mkfifo "$work/server.out"
# When play ends, the server's stop voids a running hand at once instead of letting it finish.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$server" --port 0 --drain-seconds 0 >"$work/server.out" &
else
    "$server" --port 0 --drain-seconds 0 --turn 1 --bot-delay 300 --log "$work/server.log" >"$work/server.out" &
fi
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
# Players (and their coins) are kept between runs in the server's default database.
[ -f "$work/server.log" ] && grep -m1 -o "database .*" "$work/server.log" | sed 's/^/play: /' || true

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/vexo-hall" --auto-seat --server "127.0.0.1:$port" || true
    exit 0
fi

echo "play: no display (DISPLAY and WAYLAND_DISPLAY are empty): playing one hand headless" \
    "under a virtual X server"
mkdir -p build/play
out=$(cd build/play && pwd)
export TOLVANE_NO_SOUND=1
export TOLVANE_HOME="$work/home"
mkdir -p "$TOLVANE_HOME"
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$0" "$build" --headless "$port" "$work/server.log" "$out" || status=$?
# The record board's lines of the hand, as the client saved them in its hand record file:
# lists 0..3 are the four columns (0 is you), lists 4..7 their final lines.
if [ -f "$TOLVANE_HOME/info.lz" ]; then
    echo "play: the record board (战绩板):"
    iconv -f GBK -t UTF-8 "$TOLVANE_HOME/info.lz" | tr -d '\r' | awk '
        match($0, /^count\( [0-9]+ \)\( [0-9]+ \)=/) {
            split(substr($0, 8), n, " ")
            value = substr($0, RLENGTH + 1)
            if (value ~ /^ *$/) next
            list = n[1] + 0
            column = list % 4
            lines[column] = lines[column] "      " value "\n"
        }
        END {
            for (c = 0; c < 4; c++) {
                printf "    %s\n%s", (c == 0 ? "you:" : "seat " c ":"), lines[c]
            }
        }'
fi
exit $status
