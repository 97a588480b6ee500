#!/bin/sh
# Colours GRAPH (default: the bundled data/DSJC125.1.col) with quilvar, unchanged: the program
# reads only the path compiled into it, ../../../../../../NetBeansProjects/Instancias/
# ColoracaoGrafo/DSJC125.1.col from its working directory. This script makes a private folder,
# puts a symbolic link to GRAPH where that path leads, runs quilvar from six levels below it and
# removes the folder, also when it is stopped by INT, TERM or HUP; GRAPH itself is only read.
#
#   tools/run.sh [GRAPH] [-- COMMAND...]
#
# After "--", a command to run quilvar under, e.g. tools/run.sh g.col -- valgrind -q.
# QUILVAR_BINARIO names a quilvar built elsewhere with the default path (tools/sanitize.sh);
# otherwise quilvar is built in build-run/, one build at a time (flock). Output and exit status
# are quilvar's; a usage error gives status 2, a GRAPH that is missing or not a regular file 1.
set -eu
uso() {
  echo "usage: tools/run.sh [GRAPH] [-- COMMAND...]" >&2
  exit 2
}
raiz=$(cd -- "$(dirname -- "$0")/.." && pwd)
grafo="$raiz/data/DSJC125.1.col"
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  grafo=$1
  shift
fi
if [ $# -gt 0 ]; then
  [ "$1" = "--" ] || uso
  shift
fi
if [ ! -e "$grafo" ]; then
  echo "tools/run.sh: $grafo: no such file" >&2
  exit 1
fi
if [ ! -f "$grafo" ]; then
  echo "tools/run.sh: $grafo: not a regular file" >&2
  exit 1
fi
grafo=$(cd -- "$(dirname -- "$grafo")" && pwd)/$(basename -- "$grafo")
if [ -z "${QUILVAR_BINARIO:-}" ]; then
  "$raiz/tools/deps.sh" "to build quilvar"
  mkdir -p -- "$raiz/build-run"
  (
    flock 9
    cmake -S "$raiz" -B "$raiz/build-run" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_TESTS=OFF \
      -DQUILVAR_BENCHMARKS=OFF >/dev/null
    cmake --build "$raiz/build-run" --target quilvar -j "$(nproc)" >/dev/null
  ) 9>"$raiz/build-run/.lock"
  QUILVAR_BINARIO="$raiz/build-run/quilvar"
fi
case "$QUILVAR_BINARIO" in
/*) ;;
*) QUILVAR_BINARIO=$(pwd)/$QUILVAR_BINARIO ;;
esac

pasta=""
trap 'rm -rf -- "$pasta"' EXIT
# A signal ends the script through the EXIT trap above, once quilvar, which gets the signal too
# when it comes from the terminal, has ended.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-run-XXXXXX")
mkdir -p -- "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo" "$pasta/1/2/3/4/5/6"
ln -s -- "$grafo" "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"
cd -- "$pasta/1/2/3/4/5/6"
status=0
"$@" "$QUILVAR_BINARIO" || status=$?
exit "$status"
