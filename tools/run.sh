#!/bin/sh
# Colours GRAPH (default: the bundled data/DSJC125.1.col) with quilvar, unchanged: the program
# reads only the path compiled into it, ../../../../../../NetBeansProjects/Instancias/
# ColoracaoGrafo/DSJC125.1.col from its working directory. This script makes a private folder,
# puts a symbolic link to GRAPH where that path leads, runs quilvar from six levels below it and
# removes the folder; GRAPH itself is only read.
#
#   tools/run.sh [GRAPH] [-- COMMAND...]
#
# After "--", a command to run quilvar under, e.g. tools/run.sh g.col -- valgrind -q.
# QUILVAR_BINARIO names a quilvar built elsewhere with the default path (tools/sanitize.sh);
# otherwise quilvar is built in build-run/. Output and exit status are quilvar's.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
grafo="$raiz/data/DSJC125.1.col"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  grafo=$1
  shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
if [ ! -f "$grafo" ]; then
  echo "tools/run.sh: $grafo: no such file" >&2
  exit 1
fi
grafo=$(cd "$(dirname "$grafo")" && pwd)/$(basename "$grafo")
if [ -z "${QUILVAR_BINARIO:-}" ]; then
  "$raiz/tools/deps.sh" "to build quilvar"
  cmake -S "$raiz" -B "$raiz/build-run" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_TESTS=OFF \
    -DQUILVAR_BENCHMARKS=OFF >/dev/null
  cmake --build "$raiz/build-run" --target quilvar -j "$(nproc)" >/dev/null
  QUILVAR_BINARIO="$raiz/build-run/quilvar"
fi
case "$QUILVAR_BINARIO" in
/*) ;;
*) QUILVAR_BINARIO=$(pwd)/$QUILVAR_BINARIO ;;
esac
pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-run-XXXXXX")
trap 'rm -rf "$pasta"' EXIT
mkdir -p "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo" "$pasta/1/2/3/4/5/6"
ln -s "$grafo" "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"
cd "$pasta/1/2/3/4/5/6"
status=0
"$@" "$QUILVAR_BINARIO" || status=$?
exit $status
