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
#   tmp          a private temporary folder, removed when the script ends, also when INT, TERM,
#                HUP or PIPE stops it (status 130, 143, 129, 141);
#   constroi     configures and builds a preset;
#   testa        runs the test suite of a preset;
#   instancia    the path that a quilvar built by CMake reads.

raiz=$(cd -- "$(dirname -- "$0")/.." && pwd)
obras=${QUILVAR_OBRAS:-$raiz/build}
case $obras in
/*) ;;
*) obras=$(pwd)/$obras ;;
esac

tmp=""
trap 'rm -rf -- "$tmp"' EXIT
# A signal ends the script through the EXIT trap above, once the command in the foreground,
# which gets the signal too when it comes from the terminal, has ended.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Output to a pipe closed early, as in "script | head -1".
trap 'exit 141' PIPE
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
