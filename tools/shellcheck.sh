#!/bin/sh
# Runs shellcheck over every shell script of the repository: the *.sh of tools/, bench/ and tests/,
# and .ci/run. Any finding fails it.
set -eu
uso="usage: tools/shellcheck.sh
Runs shellcheck over every shell script of the repository; any finding fails it.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
command -v shellcheck >/dev/null 2>&1 ||
  "$raiz/tools/deps.sh" "to check the shell scripts" shellcheck
cd -- "$raiz"
find tools bench tests -name '*.sh' -type f | sort >"$tmp/scripts"
echo .ci/run >>"$tmp/scripts"
# -x follows the sourced tools/comum.sh, named relative to the root.
xargs shellcheck -x <"$tmp/scripts"
echo "shellcheck.sh: $(wc -l <"$tmp/scripts") scripts, no findings"
