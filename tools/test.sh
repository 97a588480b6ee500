#!/bin/sh
# Builds everything (program, tests, benchmarks) with warnings as errors and runs the whole test
# suite, in the build of the preset PRESET of CMakePresets.json: tests by default, clang (as
# tools/clang.sh runs it), sem-variantes (the baseline row scans only) or checked (optimised,
# with the assertions of every room compiled in).
#
#   tools/test.sh [PRESET]
set -eu
uso="usage: tools/test.sh [tests|clang|sem-variantes|checked]
Builds everything with warnings as errors and runs the whole test suite in the build of the
preset (default tests); installs with apt-get, as root, the Debian packages that it needs.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
ajuda "$@"
preset="${1:-tests}"
case "$#:$preset" in
[01]:tests | [01]:clang | [01]:sem-variantes | [01]:checked) ;;
*)
  erro_de_uso "$*: one preset, tests, clang, sem-variantes or checked"
  ;;
esac
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
# python3 for the colouring checker and its tests, and matplotlib for the plots' test; GNU
# parallel for the test of an experiment split over machines;
# e2fsprogs for the file systems of the test of a file replaced by one on another device.
"$raiz/tools/deps.sh" "to build the test suite and the benchmarks, and run the tests of the scripts" \
  libgtest-dev libbenchmark-dev python3 python3-matplotlib parallel e2fsprogs
# slurmctld, slurmd, slurm-client and munge for the private Slurm cluster of the campaign's test,
# which skips, saying why, where they are missing: a system where they cannot be installed (munge
# cannot set itself up in some containers) still runs the rest of the suite.
"$raiz/tools/deps.sh" "for the test of a campaign through Slurm" \
  slurmctld slurmd slurm-client munge ||
  echo "test.sh: Slurm or munge could not be installed: the test of a campaign through Slurm will be skipped" >&2
constroi "$preset"
testa "$preset"
