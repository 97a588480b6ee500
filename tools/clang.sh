#!/bin/sh
# The whole test suite built with clang++ (the preset clang), warnings as errors, as
# tools/test.sh builds it with g++.
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
command -v clang++ >/dev/null 2>&1 || "$raiz/tools/deps.sh" "to build the test suite with Clang" clang
"$raiz/tools/test.sh" clang
