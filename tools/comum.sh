# shellcheck shell=sh
# What the scripts of tools/ and bench/ share; each sources it first:
#
#   . "$(dirname -- "$0")/comum.sh"            (from tools/)
#   . "$(dirname -- "$0")/../tools/comum.sh"   (from bench/)
#
# It gives
#   raiz         the root of the repository (the parent of the script's folder);
#   obras        the folder of the builds, one per preset of CMakePresets.json (build/PRESET,
#                or QUILVAR_OBRAS/PRESET when that is set, as the tests of the scripts do);
#   tmp          a private temporary folder, removed when the script ends, also when a signal
#                of $sinais stops it (status 128 + the signal's number: INT 130, TERM 143...);
#   ao_sinal     sets the traps of those signals (run.sh sets its own with it).
#   constroi     configures and builds a preset;
#   testa        runs the test suite of a preset;
#   instancia    the path that a quilvar built by CMake reads.

# An exported CDPATH would make a cd to a relative folder print where it went, or go elsewhere.
unset CDPATH
raiz=$(cd -- "$(dirname -- "$0")/.." && pwd)
obras=${QUILVAR_OBRAS:-$raiz/build}
case $obras in
/*) ;;
*) obras=$(pwd)/$obras ;;
esac

tmp=""
trap 'rm -rf -- "$tmp"' EXIT
# The signals that end a process unless it catches them, other than the synchronous faults
# (SEGV, BUS, ILL, FPE, TRAP), with their numbers on Linux: Ctrl-C, Ctrl-\, a hangup, kill,
# the user's signals, alarms and limits, and output to a pipe closed early ("script | head -1").
sinais="HUP:1 INT:2 QUIT:3 ABRT:6 USR1:10 USR2:12 PIPE:13 ALRM:14 TERM:15 XCPU:24 XFSZ:25"
sinais="$sinais VTALRM:26 PROF:27 IO:29 PWR:30 SYS:31"
# ao_sinal COMMAND: on each signal of $sinais, "COMMAND STATUS", STATUS 128 + its number.
ao_sinal() {
  for _sinal in $sinais; do
    # shellcheck disable=SC2064 # the status is fixed when the trap is set
    trap "$1 $((128 + ${_sinal#*:}))" "${_sinal%:*}"
  done
}
# A signal ends the script through the EXIT trap above, once the command in the foreground,
# which gets the signal too when it comes from the terminal, has ended.
ao_sinal exit
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-$(basename -- "$0" .sh)-XXXXXX")
tmp=$(cd -- "$tmp" && pwd)

# constroi [-q] PRESET [TARGET...] [-- CMAKE_ARG...]: configures the preset PRESET, with the
# CMAKE_ARGs (e.g. -DQUILVAR_INSTANCE=...), in $obras/PRESET and builds the TARGETs (by default
# all). One configure and build at a time in each folder (flock), so that two runs started
# together build once, the second waiting for the first. With -q only errors are shown.
constroi() {
  _quieto=nao
  if [ "$1" = -q ]; then
    _quieto=sim
    shift
  fi
  _preset=$1
  shift
  _alvos=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    _alvos="$_alvos $1"
    shift
  done
  [ $# -gt 0 ] && shift
  mkdir -p -- "$obras/$_preset"
  (
    cd -- "$raiz" || exit
    flock 9
    [ "$_quieto" = sim ] && exec >/dev/null
    # shellcheck disable=SC2086 # the targets, names without blanks
    cmake --preset "$_preset" -B "$obras/$_preset" "$@" &&
      cmake --build "$obras/$_preset" -j "$(nproc)" ${_alvos:+--target $_alvos}
  ) 9>"$obras/$_preset/.lock"
}

# testa PRESET [CTEST_ARG...]: the test suite of the build PRESET, in parallel, with the output
# of each test that fails.
testa() {
  _preset=$1
  shift
  (cd -- "$raiz" && ctest --test-dir "$obras/$_preset" --output-on-failure -j "$(nproc)" "$@")
}

# instancia PROGRAM: the path, relative to the working directory of a run, that PROGRAM (a
# quilvar, or the tests' copy, built by CMake) reads; CMake writes it in PROGRAM.instancia.
# Status 1, and nothing printed, without that file.
instancia() {
  [ -f "$1.instancia" ] || return 1
  cat -- "$1.instancia"
}
