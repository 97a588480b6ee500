#!/bin/sh
# Builds everything (program, tests, benchmarks) and runs the whole test suite.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
"$raiz/tools/deps.sh" "to build the test suite and the benchmarks" libgtest-dev libbenchmark-dev
cmake -S "$raiz" -B "$raiz/build" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_TESTS=ON -DQUILVAR_BENCHMARKS=ON \
  -DQUILVAR_EXIGE_PACOTES=ON -DQUILVAR_WERROR=ON
cmake --build "$raiz/build" -j "$(nproc)"
ctest --test-dir "$raiz/build" --output-on-failure -j "$(nproc)"
