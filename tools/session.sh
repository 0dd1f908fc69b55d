# Sourced by the scripts that start a server, the hall and a client for a while: a work directory
# and the clean-up that stops every program they started and removes it. The client is started
# by the hall, detached, so it is known by this session's message directory (TOLVANE_IPC_DIR).
work=$(mktemp -d)
pids=()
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
