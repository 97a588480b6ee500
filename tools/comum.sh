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
#                of $sinais stops it (status 128 + the signal's number: INT 130, TERM 143...),
#                and whatever signal comes while it goes;
#   ao_sinal     sets the traps of those signals (run.sh sets its own with it).
#   constroi     configures and builds a preset, no build cut short taken for whole;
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
# The removal of the private folder runs to its end whatever signal comes meanwhile: from its
# first command the traps of $sinais do nothing (limpando), and then those signals are ignored,
# by the script and by rm, which inherits that, so that none cuts it short. A process of the
# script's group that a signal ended may still be writing into the folder as rm walks it (a
# compiler's temporary file): rm goes over it again, a few times, while anything is left.
limpando=""
# shellcheck disable=SC2317 # called by the EXIT trap
limpa() {
  for _sinal in $sinais; do
    trap '' "${_sinal%:*}"
  done
  [ -n "$tmp" ] || return 0
  for _ in 1 2 3 4 5; do
    rm -rf -- "$tmp" 2>/dev/null
    [ -e "$tmp" ] || return 0
  done
  rm -rf -- "$tmp"
}
trap 'limpando=sim; limpa' EXIT
# The signals that end a process unless it catches them, other than the synchronous faults
# (SEGV, BUS, ILL, FPE, TRAP), with their numbers on Linux: Ctrl-C, Ctrl-\, a hangup, kill,
# the user's signals, alarms and limits, and output to a pipe closed early ("script | head -1").
sinais="HUP:1 INT:2 QUIT:3 ABRT:6 USR1:10 USR2:12 PIPE:13 ALRM:14 TERM:15 XCPU:24 XFSZ:25"
sinais="$sinais VTALRM:26 PROF:27 IO:29 PWR:30 SYS:31"
# ao_sinal COMMAND: on each signal of $sinais, "COMMAND STATUS", STATUS 128 + its number,
# unless the private folder is being removed.
ao_sinal() {
  for _sinal in $sinais; do
    # shellcheck disable=SC2064 # the status is fixed when the trap is set
    trap "[ -n \"\$limpando\" ] || $1 $((128 + ${_sinal#*:}))" "${_sinal%:*}"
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
#
# A signal may cut a build short in the middle of writing a program or an object, which make
# would then take for up to date. So each build leaves the mark $obras/PRESET/.em-obra, dated a
# second before it starts, from its start until cmake has returned, well or not: a make that
# ends removes the target of a command that failed or was killed (CMake's makefiles say
# .DELETE_ON_ERROR), so that the mark stays only where a signal ended the build itself. A build
# that finds a mark removes first every object, library and executable written since it, which
# the build then makes anew. The compilers' temporary files go into the private folder, which
# goes when the script ends, also when a signal that they do not catch ends them.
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
  mkdir -p -- "$obras/$_preset" "$tmp/obra"
  (
    cd -- "$raiz" || exit
    flock 9
    _marca=$obras/$_preset/.em-obra
    if [ -e "$_marca" ]; then
      find "$obras/$_preset" -type f -newer "$_marca" \
        \( -name '*.o' -o -name '*.so' -o -name '*.a' -o -perm -100 \) -exec rm -f -- {} + ||
        exit
    fi
    touch -d "@$(($(date +%s) - 1))" -- "$_marca" || exit
    [ "$_quieto" = sim ] && exec >/dev/null
    # A test of the status, where set -e does not end the subshell before the mark goes.
    # shellcheck disable=SC2086 # the targets, names without blanks
    if TMPDIR=$tmp/obra cmake --preset "$_preset" -B "$obras/$_preset" "$@" &&
      TMPDIR=$tmp/obra cmake --build "$obras/$_preset" -j "$(nproc)" ${_alvos:+--target $_alvos}
    then
      _status=0
    else
      _status=$?
    fi
    rm -f -- "$_marca"
    exit "$_status"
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
