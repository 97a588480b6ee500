#!/bin/sh
# Runs shellcheck over every shell script of the repository: the *.sh of tools/, bench/ and tests/,
# and .ci/run. Any finding fails it.
set -eu
uso="usage: tools/shellcheck.sh
Runs shellcheck over every shell script of the repository; any finding fails it.
  -h, --help  print this text"
case "${1:-}" in
-h | --help)
  printf '%s\n' "$uso"
  exit 0
  ;;
esac
[ $# -eq 0 ] || {
  printf '%s\n' "$uso" >&2
  exit 2
}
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
