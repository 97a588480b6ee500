#!/bin/bash
# tests/run_test.sh RUN_SH QUILVAR RELOGIO_FIXO: tools/run.sh with a quilvar and the library that
# pins its clock already built, in a temporary folder of its own: its usage text, a GRAPH missing
# or not a regular file, names that begin with "-" or end in a line feed, the clock pinned to a
# second, its root found whatever CDPATH holds, and its private folder removed, and quilvar
# stopped, when a signal stops it; a build that a signal cuts short, which leaves neither a
# program that the next run takes for whole nor the compiler's temporary files; and the private
# folder removed whatever signal comes while it goes.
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
obra=(env -u QUILVAR_BINARIO QUILVAR_OBRAS="$pasta/obras" QUILVAR_REGISTRO="$pasta/registro"
  QUILVAR_TESTE="$QUILVAR_BINARIO" PATH="$pasta/falso:$PATH")
"${obra[@]}" "$run" -g.col >"$pasta/primeira" 2>&1 &
"${obra[@]}" "$run" -g.col >"$pasta/segunda" 2>&1 &
wait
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

# A signal to the whole group while a first run builds quilvar: the build that it cuts short
# leaves neither a program that the next run takes for whole, nor the compiler's temporary
# files. cmake is stood in for by a script that, when told to cut (QUILVAR_CORTE), writes a
# temporary file in $TMPDIR, as g++ does, and the first 4 KiB of quilvar, as a link stopped
# there would, and then waits; otherwise it builds as make does, only what is missing.
mkdir -p -- "$pasta/obra-falsa"
cat >"$pasta/obra-falsa/cmake" <<'FIM'
#!/bin/sh
[ "$1" = --build ] || exit 0
cp -- "$QUILVAR_TESTE.instancia" "$2/quilvar.instancia" || exit
if [ -n "${QUILVAR_CORTE:-}" ]; then
  mktemp "${TMPDIR:-/tmp}/ccXXXXXX.s" >/dev/null || exit
  head -c 4096 -- "$QUILVAR_TESTE" >"$2/quilvar" && chmod +x -- "$2/quilvar" || exit
  echo $$ >"$QUILVAR_ESPERA"
  exec sleep 30
fi
[ -e "$2/quilvar" ] || cp -- "$QUILVAR_TESTE" "$2/quilvar"
FIM
chmod +x "$pasta/obra-falsa/cmake"
for sinal in ALRM QUIT TERM USR1; do
  # Not in a subshell, which would start the script in the group of the test's own.
  obra=(env -u QUILVAR_BINARIO QUILVAR_OBRAS="$pasta/obras-$sinal" QUILVAR_TESTE="$QUILVAR_BINARIO"
    PATH="$pasta/obra-falsa:$PATH" QUILVAR_ESPERA="$pasta/espera")
  para_com_sinal group "$sinal" "the build" 4000 "${obra[@]}" QUILVAR_CORTE=1 "$run" -g.col
  "${obra[@]}" "$run" -g.col >"$pasta/saida" 2>&1 </dev/null
  visto=$?
  if [ "$visto" -ne 0 ] || ! grep -q '^K-coloracao do Grafo: 3$' "$pasta/saida"; then
    falha "the run after a build cut by $sinal: status $visto: $(head -c 300 "$pasta/saida")"
  fi
  [ -z "$(ls -A -- "$TMPDIR")" ] ||
    falha "the run after a build cut by $sinal: left $(ls -A -- "$TMPDIR")"
done

# A signal to the whole group while the script removes its private folder, once quilvar has
# ended by itself or once a first signal has stopped it: the folder still goes, and the status
# is the one that the script was ending with. rm is stood in for by a script that, given the
# private folder, says so and waits to be told to go on before it removes it.
mkdir -p -- "$pasta/rm-falso"
cat >"$pasta/rm-falso/rm" <<'FIM'
#!/bin/sh
case "$*" in
*"$TMPDIR"/quilvar-run-*)
  echo $$ >"$QUILVAR_PRONTO"
  read -r _ <"$QUILVAR_SEGUE"
  ;;
esac
exec /bin/rm "$@"
FIM
chmod +x "$pasta/rm-falso/rm"
# limpa_com_sinal FIRST SECOND: FIRST (none: quilvar ends by itself), then SECOND while the
# folder is being removed.
limpa_com_sinal() {
  local primeiro=$1 segundo=$2 script visto esperado=0 caso
  caso="$segundo while the private folder goes, after ${primeiro:-a run that ended by itself}"
  rm -f -- "$pasta/espera" "$pasta/pronto" "$pasta/segue"
  mkfifo -- "$pasta/segue"
  # Open for reading and writing, which never waits for the other end.
  exec 5<>"$pasta/segue"
  export QUILVAR_PRONTO="$pasta/pronto" QUILVAR_SEGUE="$pasta/segue"
  if [ -n "$primeiro" ]; then
    esperado=$((128 + $(kill -l "$primeiro")))
    # shellcheck disable=SC2016 # expanded by the wrapper's shell
    env PATH="$pasta/rm-falso:$PATH" "$run" -g.col -- sh -c 'echo $$ >"$0"; exec sleep 30' \
      "$pasta/espera" >/dev/null 2>&1 </dev/null &
    script=$!
    if aguarda "$pasta/espera"; then
      kill -s "$primeiro" -- "-$script"
    else
      falha "$caso: quilvar not started within 40 s"
    fi
  else
    env PATH="$pasta/rm-falso:$PATH" "$run" -g.col >/dev/null 2>&1 </dev/null &
    script=$!
  fi
  if aguarda "$pasta/pronto"; then
    kill -s "$segundo" -- "-$script"
  else
    falha "$caso: the folder's removal not begun within 40 s"
    kill -s KILL -- "-$script" 2>/dev/null
  fi
  echo segue >&5
  wait "$script"
  visto=$?
  exec 5>&-
  [ "$visto" -eq "$esperado" ] || falha "$caso: status $visto, not $esperado"
  [ -z "$(ls -A -- "$TMPDIR")" ] || falha "$caso: private folder left"
  rm -rf -- "${TMPDIR:?}"/*
}
for segundo in TERM INT HUP ALRM QUIT PIPE; do
  limpa_com_sinal "" "$segundo"
done
limpa_com_sinal TERM ALRM
limpa_com_sinal INT HUP
[ "$falhas" -eq 0 ] && echo "run.sh: all cases pass"
exit "$((falhas > 0))"
