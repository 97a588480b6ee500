#!/bin/bash
# tests/run_test.sh RUN_SH QUILVAR RELOGIO_FIXO: tools/run.sh with a quilvar and the library that
# pins its clock already built, in a temporary folder of its own: its usage text, a GRAPH missing
# or not a regular file, names that begin with "-" or end in a line feed, the clock pinned to a
# second, its root found whatever CDPATH holds, and its private folder removed, and quilvar
# stopped, when a signal stops it.
set -u
# A cd to a relative folder, below, must not consult an exported CDPATH.
unset CDPATH
run=$(cd -- "$(dirname -- "$1")" && pwd)/$(basename -- "$1")
export QUILVAR_BINARIO=$2 QUILVAR_RELOGIO=$3
# The private folder $tmp, removed on EXIT and on the signals that stop a script.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
# shellcheck source=tests/sinais.sh
. "$(dirname -- "$0")/sinais.sh"
pasta=$tmp
export TMPDIR="$pasta/tmp"
mkdir -p -- "$TMPDIR" "$pasta/grafos/dir"
cd -- "$pasta/grafos" || exit 1
printf 'p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n' >./-g.col
# Names that end in a line feed, beside a file and a folder named without it that hold a graph
# of two colours: the triangle is the one coloured.
mkdir -p -- $'d\n' d
printf 'p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n' >$'t.col\n'
printf 'p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n' >$'d\n/t.col'
printf 'p edge 2 1\ne 1 2\n' >t.col
printf 'p edge 2 1\ne 1 2\n' >d/t.col
mkfifo fifo
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}

# espera NAME STATUS STDERR -- ARGS...: run.sh ARGS gives STATUS and exactly STDERR
espera() {
  nome=$1 status=$2 erro=$3
  shift 4
  "$run" "$@" >"$pasta/saida" 2>"$pasta/erro" </dev/null
  visto=$?
  [ "$visto" -eq "$status" ] || falha "$nome: status $visto, expected $status"
  [ "$(cat "$pasta/erro")" = "$erro" ] || falha "$nome: stderr '$(cat "$pasta/erro")'"
}
uso=$("$run" --help) || falha "--help: status $?"
case "$uso" in
"usage: tools/run.sh [--segundo S] [GRAPH] [-- COMMAND...]"*--segundo*--help*) ;;
*) falha "--help: '$uso'" ;;
esac
ajuda="(try 'tools/run.sh --help')"
espera "second graph without --" 2 \
  "tools/run.sh: ./-g.col outro.col: one GRAPH only; a command to run quilvar under follows -- $ajuda" \
  -- ./-g.col outro.col
espera "a second that is not a number" 2 "tools/run.sh: --segundo 1x: not a whole number $ajuda" \
  -- --segundo 1x ./-g.col
espera "no second" 2 "tools/run.sh: --segundo needs a second $ajuda" -- --segundo
espera "a second past 18 digits" 2 \
  "tools/run.sh: --segundo 1000000000000000000: more than 18 digits $ajuda" \
  -- --segundo 1000000000000000000 ./-g.col

# The clock pinned: on the bundled graph, the run of second 60 improves on its initial colouring
# once, to 8 colours, and the run of second 1 does not (bench/medida's test knows both).
for caso in "1;K-coloracao do Grafo: 8" "60;8K-coloracao do Grafo: 8" "0060;8K-coloracao do Grafo: 8"; do
  espera "--segundo ${caso%%;*}" 0 "" -- --segundo "${caso%%;*}"
  [ "$(head -n 1 "$pasta/saida")" = "${caso#*;}" ] ||
    falha "--segundo ${caso%%;*}: report $(cat "$pasta/saida")"
done
espera "missing" 1 "tools/run.sh: nada.col: no such file" -- nada.col
espera "directory" 1 "tools/run.sh: dir: not a regular file" -- dir
espera "FIFO" 1 "tools/run.sh: fifo: not a regular file" -- fifo
espera "device" 1 "tools/run.sh: /dev/null: not a regular file" -- /dev/null
for nome in -g.col ./-g.col $'t.col\n' $'d\n/t.col'; do
  espera "$nome" 0 "" -- "$nome"
  grep -q '^K-coloracao do Grafo: 3$' "$pasta/saida" || falha "$nome: no report of 3 colours"
done
espera "a command after --" 0 "" -- -g.col -- env QUILVAR_TESTE=1
grep -q '^Conflitos: 0$' "$pasta/saida" || falha "command after --: no report"
# quilvar has the script's standard input, also when it is closed.
# shellcheck disable=SC2016 # expanded by the wrapper's shell
printf 'texto\n' | "$run" -g.col -- sh -c 'read -r x && [ "$x" = texto ] && exec "$@"' sh \
  >"$pasta/saida" 2>&1 || falha "standard input: not passed on: $(cat "$pasta/saida")"
# shellcheck disable=SC2016
"$run" -g.col -- sh -c '{ : <&3; } 3<&0 2>/dev/null && exit 7; exec "$@"' sh >"$pasta/saida" \
  2>&1 <&- || falha "standard input closed: status $?: $(cat "$pasta/saida")"
[ -z "$(ls -A -- "$TMPDIR")" ] || falha "a private folder was left after the runs"

# An exported CDPATH in which "tools" names another folder: started from the root as
# tools/run.sh (not by exec, which would give it an absolute $0), the script still finds the bundled graph below its root, and prints nothing more.
raizRun=$(dirname -- "$(dirname -- "$run")")
mkdir -p -- "$pasta/engodo/tools"
for caminho in "$pasta/engodo" "$pasta/engodo:." .; do
  (cd -- "$raizRun" && CDPATH=$caminho tools/run.sh) >"$pasta/saida" 2>"$pasta/erro"
  visto=$?
  [ "$visto" -eq 0 ] || falha "CDPATH=$caminho: status $visto: $(cat "$pasta/erro")"
  [ -s "$pasta/erro" ] && falha "CDPATH=$caminho: stderr '$(cat "$pasta/erro")'"
  [ "$(sed -n '2,$p' "$pasta/saida" | cut -d: -f1 | tr '\n' ,)" = "Funcao Objetivo,0 Vertice(s) sem cor,Conflitos,Tempo," ] ||
    falha "CDPATH=$caminho: no report: $(head -c 300 "$pasta/saida")"
done

# Two first runs at once, each with a build to make: the builds take turns (flock), so that
# the second finds the first's done rather than racing it. cmake is stood in for by a script
# that notes when each call starts and ends, takes a while, and for a build puts the tests'
# quilvar where the build would.
mkdir -p -- "$pasta/falso"
cat >"$pasta/falso/cmake" <<'FIM'
#!/bin/sh
echo "start $1" >>"$QUILVAR_REGISTRO"
sleep 0.3
if [ "$1" = --build ]; then
  cp -- "$QUILVAR_TESTE" "$2/quilvar"
  cp -- "$QUILVAR_TESTE.instancia" "$2/quilvar.instancia"
fi
echo "end $1" >>"$QUILVAR_REGISTRO"
FIM
chmod +x "$pasta/falso/cmake"
(
  export QUILVAR_OBRAS="$pasta/obras" QUILVAR_REGISTRO="$pasta/registro"
  export QUILVAR_TESTE="$QUILVAR_BINARIO" PATH="$pasta/falso:$PATH"
  unset QUILVAR_BINARIO
  "$run" -g.col >"$pasta/primeira" 2>&1 &
  "$run" -g.col >"$pasta/segunda" 2>&1 &
  wait
)
for vez in primeira segunda; do
  grep -q '^K-coloracao do Grafo: 3$' "$pasta/$vez" ||
    falha "two first runs at once: the $vez gave no report: $(cat "$pasta/$vez")"
done
esperado=$(printf 'start --preset\nend --preset\nstart --build\nend --build\n%.0s' 1 2)
[ "$(cat "$pasta/registro")" = "$esperado" ] ||
  falha "two first runs at once: the builds overlapped: $(tr '\n' ' ' <"$pasta/registro")"
[ -z "$(ls -A -- "$TMPDIR")" ] || falha "a private folder was left after the runs"

set -m

# A signal to the script alone, as kill PID sends it, or to its whole group, as a terminal
# sends it, while quilvar (here a wrapper that would wait for 30 s) runs: quilvar is stopped
# too, and the script ends at once with 128 + the signal's number, its private folder removed.
# Ctrl-C, a kill, a hangup, Ctrl-\, a pipe closed, the user's signals and an alarm; also two
# that a limit sends, and an abort.
# With job control, as in a terminal, so that a script started in the background does not
# ignore INT, and is the leader of a group of its own.
# run.sh waits for quilvar: it has ended once the script has.
for alvo in script group; do
  for sinal in INT TERM HUP QUIT PIPE USR1 USR2 ALRM XCPU VTALRM ABRT; do
    # shellcheck disable=SC2016 # expanded by the wrapper's shell
    para_com_sinal "$alvo" "$sinal" quilvar 0 \
      "$run" -g.col -- sh -c 'echo $$ >"$0"; exec sleep 30' "$pasta/espera"
  done
done
[ "$falhas" -eq 0 ] && echo "run.sh: all cases pass"
exit "$((falhas > 0))"
