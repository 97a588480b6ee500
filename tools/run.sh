#!/bin/sh
# Colours GRAPH (default: the bundled data/DSJC125.1.col) with quilvar, unchanged: the program
# reads only the path compiled into it (CMake's QUILVAR_INSTANCE; by default six levels up from
# its working directory, then down into an instance folder). This script makes a private folder,
# puts a symbolic link to GRAPH where that path leads, runs quilvar from as deep below it as the
# path climbs, and removes the folder, also when a signal stops it (INT, TERM, HUP, QUIT, PIPE,
# USR1, USR2, ALRM and the others of comum.sh's $sinais), which stops quilvar too; GRAPH itself
# is only read.
#
#   tools/run.sh [GRAPH] [-- COMMAND...]
#
# After "--", a command to run quilvar under, e.g. tools/run.sh g.col -- valgrind -q.
# QUILVAR_BINARIO names a quilvar built elsewhere by CMake (tools/sanitize.sh), whose path is
# read from QUILVAR_BINARIO.instancia; otherwise quilvar is built in build/release (the preset
# release), one build at a time (flock). Output and exit status are quilvar's; a usage error
# gives status 2, a GRAPH that is missing or not a regular file 1.
set -eu
uso() {
  echo "usage: tools/run.sh [GRAPH] [-- COMMAND...]" >&2
  exit 2
}
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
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
# $PWD rather than a command's output, which would lose the line feeds that a name ends in.
case "$grafo" in
/*) ;;
*) grafo=$PWD/$grafo ;;
esac
if [ -z "${QUILVAR_BINARIO:-}" ]; then
  "$raiz/tools/deps.sh" "to build quilvar"
  constroi -q release quilvar
  QUILVAR_BINARIO="$obras/release/quilvar"
fi
case "$QUILVAR_BINARIO" in
/*) ;;
*) QUILVAR_BINARIO=$PWD/$QUILVAR_BINARIO ;;
esac

# The path that quilvar reads: the levels it climbs ("../" each), then the rest, which must stay
# below where it climbed to.
caminho=$(instancia "$QUILVAR_BINARIO") || {
  echo "tools/run.sh: $QUILVAR_BINARIO.instancia not found: CMake writes there the path that" \
    "quilvar reads" >&2
  exit 1
}
resto=$caminho
trabalho=$tmp
nivel=0
while [ "${resto#../}" != "$resto" ]; do
  resto=${resto#../}
  nivel=$((nivel + 1))
  trabalho="$trabalho/$nivel"
done
case "/$resto/" in
//* | */../*)
  echo "tools/run.sh: quilvar reads $caminho, a path that this script does not lay out" >&2
  exit 1
  ;;
esac
mkdir -p -- "$tmp/$(dirname -- "$resto")" "$trabalho"
ln -s -- "$grafo" "$tmp/$resto"
cd -- "$trabalho"
# quilvar runs in the background, on this script's standard input, and the script waits for it:
# a signal to the script alone (kill PID, not only a terminal's to the whole group) then stops
# quilvar too, by TERM (a command started in the background of a script ignores INT), and the
# private folder goes as soon as quilvar has stopped. The traps are set before quilvar starts,
# and take its pid from $! until filho holds it, so that no signal finds the script's own traps
# of comum.sh, which would leave quilvar running.
# shellcheck disable=SC2317 # called by the traps
para() {  # para STATUS: stops quilvar if it started, waits for it, exits with STATUS
  _quilvar=${filho:-${!:-}}
  if [ -n "$_quilvar" ]; then
    kill -s TERM "$_quilvar" 2>/dev/null || true
    wait "$_quilvar" || true
  fi
  exit "$1"
}
filho=""
ao_sinal para
if (: 3<&0) 2>/dev/null; then
  exec 3<&0
  "$@" "$QUILVAR_BINARIO" <&3 3<&- &
  exec 3<&-
else
  "$@" "$QUILVAR_BINARIO" <&- &  # standard input closed, as it was given
fi
filho=$!
status=0
wait "$filho" || status=$?
exit "$status"
