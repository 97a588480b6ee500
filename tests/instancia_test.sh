#!/bin/bash
# tests/instancia_test.sh SOURCE_DIR: a configure of quilvar, in a temporary folder of its own,
# refuses an instance path that the program and tools/run.sh would take for another file, or
# that would break the build (a backslash, a double quote, a line feed, ";", "#", "$"), and
# accepts one with blanks and dashes.
set -u
fonte=$1
# The private folder $tmp, removed on EXIT, INT, TERM and HUP.
# shellcheck source=tools/comum.sh
. "$fonte/tools/comum.sh"
falhas=0
n=0
configura() {
  n=$((n + 1))
  cmake -S "$fonte" -B "$tmp/$n" -DQUILVAR_TESTS=OFF -DQUILVAR_BENCHMARKS=OFF \
    "-DQUILVAR_INSTANCE=$1" >/dev/null 2>"$tmp/erro"
}
# shellcheck disable=SC2016 # the "$" of a path, not an expansion
for caminho in 'a\tb.col' 'a"b.col' $'a\nb.col' $'a.col\n' 'a;b.col' 'a#b.col' 'a$(x)b.col'; do
  if configura "$caminho"; then
    echo "FAIL: QUILVAR_INSTANCE=$caminho accepted" >&2
    falhas=$((falhas + 1))
  elif ! grep -q "QUILVAR_INSTANCE must be a path without backslashes, double quotes," \
    "$tmp/erro"; then
    echo "FAIL: QUILVAR_INSTANCE=$caminho refused without saying why: $(cat "$tmp/erro")" >&2
    falhas=$((falhas + 1))
  fi
done
if ! configura '../a b/c-d.col'; then
  echo "FAIL: a path with a blank refused: $(cat "$tmp/erro")" >&2
  falhas=$((falhas + 1))
fi
exit $((falhas > 0))
