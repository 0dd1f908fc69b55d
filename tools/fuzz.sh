#!/bin/sh
# Runs the fuzz targets: tools/fuzz.sh BUILD SECONDS [TARGET...]
# Each target runs SECONDS over its committed corpus (fuzz/corpus/TARGET, read only) with its
# dictionary; inputs it finds go to BUILD/fuzz-work/TARGET (kept between runs), crashes to
# BUILD/fuzz-artifacts/. Stops at the first target that fails. FUZZ_SEED fixes libFuzzer's seed
# (the short runs of `make test`, so that they do the same work every time).
set -eu
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
targets=${*:-"fuzz_gbk fuzz_launch_line fuzz_ini fuzz_client_dispatch fuzz_server_stream fuzz_proxy_reply fuzz_hand_file fuzz_tls_handshake"}

max_len() {
    case $1 in
    fuzz_client_dispatch) echo 6528 ;; # 24 packets
    fuzz_server_stream) echo 8704 ;;   # 32 packets
    fuzz_ini) echo 4096 ;;
    fuzz_hand_file) echo 8192 ;;     # a head and some 25 packets
    fuzz_tls_handshake) echo 20480 ;; # past the handshake's 16 KiB bound
    *) echo 1024 ;;
    esac
}

# Qt's caches are process-wide and stay, so leaks are checked once at exit instead of per input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$src/fuzz/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
    export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi

mkdir -p "$build/fuzz-artifacts"
for t in $targets; do
    work="$build/fuzz-work/$t"
    mkdir -p "$work"
    log="$build/fuzz-artifacts/$t.log"
    echo "fuzz: $t for ${seconds}s"
    if ! "$build/fuzz/$t" "$work" "$src/fuzz/corpus/$t" \
        -dict="$src/fuzz/dict/$t.dict" -max_len="$(max_len "$t")" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1 \
        ${FUZZ_SEED:+-seed="$FUZZ_SEED"} \
        -artifact_prefix="$build/fuzz-artifacts/$t-" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $t FAILED (log $log)"
        exit 1
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$log" | tail -n 3
done
