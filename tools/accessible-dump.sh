#!/usr/bin/env bash
# What a screen reader (Orca, over AT-SPI) is given of the table in play: starts the server with
# bots on a free loopback port and the hall seating the client offscreen, waits for the user's
# first turn and prints the table's accessible tree as the client wrote it then (role, name,
# value and states per visible object; TOLVANE_ACCESSIBLE_DUMP). Everything stops at the end.
# Usage: tools/accessible-dump.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
build=${1:-build/release}
server="$build/tolvane-server"
[ -x "$server" ] || server="$build/server/tolvane-server"
for program in "$server" "$build/vexo-hall" "$build/tolvane"; do
    [ -x "$program" ] || { echo "accessible-dump: $program is not built" >&2; exit 1; }
done

# shellcheck source=session.sh
. "$(dirname "$0")/session.sh"

export TOLVANE_IPC_DIR="$work/ipc" TOLVANE_HOME="$work/home" TOLVANE_NO_SOUND=1
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
export TOLVANE_ACCESSIBLE_DUMP="$work/tree.txt"
mkdir -p "$TOLVANE_IPC_DIR" "$TOLVANE_HOME"

mkfifo "$work/server.out"
"$server" --port 0 --drain-seconds 0 --turn 60 --bot-delay 300 --db "$work/players.db" \
    --log "$work/server.log" >"$work/server.out" &
pids+=($!)
exec 3<"$work/server.out"
first=""
read -r -t 30 first <&3 || true
case "$first" in
listening\ on\ *:*) port=${first##*:} ;;
*)
    echo "accessible-dump: the server did not start (${first:-no output})" >&2
    exit 1
    ;;
esac
cat <&3 >/dev/null &
pids+=($!)

"$build/vexo-hall" --auto-seat --server "127.0.0.1:$port" >/dev/null 2>&1 &
pids+=($!)
for ((i = 0; i < 240; i++)); do
    [ -s "$TOLVANE_ACCESSIBLE_DUMP" ] && break
    sleep 0.5
done
if [ ! -s "$TOLVANE_ACCESSIBLE_DUMP" ]; then
    echo "accessible-dump: no turn of the user's came in 2 minutes" >&2
    exit 1
fi
cat "$TOLVANE_ACCESSIBLE_DUMP"
