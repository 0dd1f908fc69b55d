#!/bin/sh
# Pictures of the table for looking at: build/screens/table-{empty,midhand}-WxH.png at three
# screen sizes. Usage: tools/screens.sh [BUILD_DIR]   (default build/release)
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
ls "$OUT"
