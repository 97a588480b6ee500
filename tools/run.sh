#!/bin/sh
# Colours GRAPH (default: the bundled data/DSJC125.1.col) with quilvar, unchanged: the program
# reads only the path compiled into it (CMake's QUILVAR_INSTANCE; by default six levels up from
# its working directory, then down into an instance folder). This script makes a private folder,
# puts a symbolic link to GRAPH where that path leads, runs quilvar from as deep below it as the
# path climbs, and removes the folder, also when a signal stops it (INT, TERM, HUP, QUIT, PIPE,
# USR1, USR2, ALRM and the others of comum.sh's $sinais), which stops quilvar too, and whatever
# signal comes while it removes it; GRAPH itself is only read.
#
#   tools/run.sh [--segundo S] [GRAPH] [-- COMMAND...]
#
# With --segundo, quilvar's clock is pinned to the calendar second S (tools/relogio_fixo.cpp,
# preloaded, which the seeds of its shuffles and tenures come from), so that the run is the one
# quilvar makes when started in that second. After "--", a command to run quilvar under, e.g.
# tools/run.sh g.col -- valgrind -q. QUILVAR_RELOGIO names a relogio_fixo.so built elsewhere.
# QUILVAR_BINARIO names a quilvar built elsewhere by CMake (tools/sanitize.sh), whose path is
# read from QUILVAR_BINARIO.instancia; otherwise quilvar is built in build/release (the preset
# release), one build at a time (flock), by comum.sh's constroi, after which no build that a
# signal cut short leaves a program that looks whole, nor the compiler's temporary files.
# Output and exit status are quilvar's; a usage error gives status 2, a GRAPH that is missing or
# not a regular file 1.
set -eu
texto_de_uso() {
  cat <<'FIM'
usage: tools/run.sh [--segundo S] [GRAPH] [-- COMMAND...]
Builds quilvar and colours GRAPH (default: data/DSJC125.1.col) with it, unchanged.
  --segundo S  pin quilvar's clock to the calendar second S (a whole number), from which it
               seeds its shuffles and tenures: the run it makes when started in that second
  -- COMMAND   run quilvar under COMMAND, e.g. -- valgrind -q
  -h, --help   print this text
A GRAPH named as an option is given as ./NAME.
FIM
}
# uso FAULT: the fault of a wrong command line in one line, status 2.
uso() {
  printf "tools/run.sh: %s (try 'tools/run.sh --help')\n" "$1" >&2
  exit 2
}
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
grafo="$raiz/data/DSJC125.1.col"
segundo=""
case "${1:-}" in
-h | --help)
  texto_de_uso
  exit 0
  ;;
--segundo)
  [ $# -ge 2 ] || uso "--segundo needs a second"
  case "$2" in
  "" | *[!0-9]*) uso "--segundo $2: not a whole number" ;;
  esac
  # At most 18 digits once the leading zeros are gone, so that it fits the clock's time_t.
  segundo=${2#"${2%%[!0]*}"}
  [ ${#segundo} -le 18 ] || uso "--segundo $2: more than 18 digits"
  segundo=${segundo:-0}
  shift 2
  ;;
esac
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
  grafo=$1
  shift
fi
if [ $# -gt 0 ]; then
  [ "$1" = "--" ] || uso "$grafo $1: one GRAPH only; a command to run quilvar under follows --"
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
  if [ -n "$segundo" ] && [ -z "${QUILVAR_RELOGIO:-}" ]; then
    constroi -q release quilvar relogio_fixo
  else
    constroi -q release quilvar
  fi
  QUILVAR_BINARIO="$obras/release/quilvar"
fi
if [ -n "$segundo" ]; then
  if [ -z "${QUILVAR_RELOGIO:-}" ]; then
    # A build under way, or one that a signal cut short, leaves its mark: the library may be cut.
    if [ ! -f "$obras/release/relogio_fixo.so" ] || [ -e "$obras/release/.em-obra" ]; then
      constroi -q release relogio_fixo
    fi
    QUILVAR_RELOGIO="$obras/release/relogio_fixo.so"
  fi
  case "$QUILVAR_RELOGIO" in
  /*) ;;
  *) QUILVAR_RELOGIO=$PWD/$QUILVAR_RELOGIO ;;
  esac
  # For quilvar and the command it runs under; the library answers time() alone.
  LD_PRELOAD=$QUILVAR_RELOGIO${LD_PRELOAD:+:$LD_PRELOAD}
  QUILVAR_SEGUNDO=$segundo
  # A quilvar built with AddressSanitizer refuses a library loaded before the sanitizer's own
  # unless told not to check; any other quilvar ignores the setting.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
  export LD_PRELOAD QUILVAR_SEGUNDO ASAN_OPTIONS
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
