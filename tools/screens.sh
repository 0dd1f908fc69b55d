#!/bin/sh
# Pictures for looking at, in build/screens/: the table (empty, mid-hand, the illegal-play
# notice, after a hand, on the second cloth, with the side windows open over a hand), the
# record board, the exit, chat, phrase and settings windows, a replay (after a bomb, at the
# end) at three screen sizes, the hall, and the 1024x768 table again at a device pixel ratio
# of 2 ("@2x").
# Usage: tools/screens.sh [BUILD_DIR]   (default build/release)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
[ -f "$BUILD/build.ninja" ] || [ -f "$BUILD/Makefile" ] || cmake --preset "$(basename "$BUILD")"
cmake --build "$BUILD" --target tolvane-screens
OUT=build/screens
mkdir -p "$OUT"
for screen in 1024x768 800x600 1280x1024; do
    QT_QPA_PLATFORM=offscreen TOLVANE_SCREEN=$screen TOLVANE_NO_SOUND=1 \
        ASAN_OPTIONS=detect_leaks=0 "$BUILD/tools/screens/tolvane-screens" "$OUT"
done
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 TOLVANE_SCREEN=1024x768 TOLVANE_NO_SOUND=1 \
    ASAN_OPTIONS=detect_leaks=0 "$BUILD/tools/screens/tolvane-screens" "$OUT"
ls "$OUT"
