#!/bin/sh
# Builds the program and the test suite with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the suite; any report fails it.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/tools/deps.sh" libgtest-dev
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$raiz" -B "$raiz/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DQUILVAR_BENCHMARKS=OFF >/dev/null
cmake --build "$raiz/build-asan" -j "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$raiz/build-asan" --output-on-failure -j "$(nproc)"
