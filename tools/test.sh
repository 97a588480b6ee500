#!/bin/sh
# Builds everything (program, tests, benchmarks) with warnings as errors and runs the whole test
# suite, in the build of the preset PRESET of CMakePresets.json: tests by default, clang (as
# tools/clang.sh runs it) or sem-variantes (the baseline row scans only).
#
#   tools/test.sh [PRESET]
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
preset="${1:-tests}"
case "$preset" in
tests | clang | sem-variantes) ;;
*)
  echo "usage: tools/test.sh [tests|clang|sem-variantes]" >&2
  exit 2
  ;;
esac
"$raiz/tools/deps.sh" "to build the test suite and the benchmarks, and time the experiments" \
  libgtest-dev libbenchmark-dev time
constroi "$preset"
testa "$preset"
