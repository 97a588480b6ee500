#!/bin/sh
# The whole test suite built with clang++ (the preset clang), warnings as errors, as
# tools/test.sh builds it with g++.
set -eu
uso="usage: tools/clang.sh
Builds the whole test suite with clang++ (the preset clang), warnings as errors, and runs it;
installs clang when it is missing.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
command -v clang++ >/dev/null 2>&1 || "$raiz/tools/deps.sh" "to build the test suite with Clang" clang
"$raiz/tools/test.sh" clang
