#!/bin/sh
# Fails when a type is defined twice with different layouts anywhere among the libraries: GCC
# builds each for link-time optimisation and merges them all whole into one object under -Wodr
# (cmake/OdrProbe.cmake), each library compiled as one file, which is quickest and also proves no
# two files of a library repeat a file-local name. First it proves on two tiny files that such a
# clash does fail here.
# Usage: tools/odr_check.sh SOURCE_DIR BUILD_DIR
set -eu
src=$1
out=$2
flags="-O0 -g0 -flto"
mkdir -p "$out/self-test"
cd "$out/self-test"
printf 'struct Twice { int a; };\nint first() { Twice t{1}; return t.a; }\n' >a.cpp
printf 'struct Twice { long b; int c; };\nint second() { Twice t{2, 3}; return t.c; }\nint main() { return 0; }\n' >b.cpp
g++ $flags -c a.cpp b.cpp
if g++ $flags -Wodr -Werror=odr -r -flinker-output=rel -o probe.o a.o b.o 2>self-test.log; then
    echo "odr_check: a type defined twice linked without an error; the check cannot work" >&2
    exit 1
fi
cd - >/dev/null

cmake -S "$src" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE= \
    "-DCMAKE_CXX_FLAGS=-O0 -g0" -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON \
    -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DTOLVANE_ODR_CHECK=ON -DTOLVANE_TESTS=OFF -DTOLVANE_BENCHMARKS=OFF -DTOLVANE_FUZZ=OFF \
    -DTOLVANE_SANITIZE=OFF >"$out/configure.log"
cmake --build "$out" -j 2 --target tolvane-odr-probe
