#!/bin/bash
# tests/experimento_test.sh EXPERIMENTO_SH MEDIDA: bench/experimento.sh with a measuring driver
# already built, in a temporary folder of its own: its usage errors, seconds read as decimals,
# a graph named as the driver's option or with a backslash, the results of an earlier experiment
# kept when a run fails, a median that cannot be taken, its private folder removed when its
# output is a pipe closed early, and the run stopped and the folder removed when a signal stops
# it.
set -u
# The script times its runs with /usr/bin/time, which only tools/test.sh installs.
if [ ! -x /usr/bin/time ]; then
  echo "SKIP: /usr/bin/time is missing (Debian package time)"
  exit 77
fi
experimento=$1
export QUILVAR_MEDIDA=$2
# The private folder $tmp, removed on EXIT and on the signals that stop a script.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
pasta=$tmp
export TMPDIR="$pasta/tmp"
mkdir -p -- "$TMPDIR" "$pasta/g/A" "$pasta/g/B"
cd -- "$pasta/g" || exit 1
for f in t.col u.col 'x\c.col' ./--coloracao A/g.col B/g.col c,d.col 'p|q.col' $'n\nl.col'; do
  printf 'p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n' >"$f"
done
printf 'p edge 3 1\ne 1 4\n' >fora.col
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}

# roda ARGS...: experimento.sh ARGS into the folder o; its status in $visto.
roda() {
  timeout 60 "$experimento" --saida o "$@" >/dev/null 2>"$pasta/erro" </dev/null
  visto=$?
}

uso="usage: bench/experimento.sh [--segundos A-B] [--saida DIR] [--coloracoes] GRAPH..."
while IFS=';' read -r nome erro argumentos; do
  # shellcheck disable=SC2086 # the arguments of each row, split at blanks
  roda $argumentos
  [ "$visto" -eq 2 ] || falha "$nome: status $visto, expected 2"
  [ "$(cat "$pasta/erro")" = "${erro:-$uso}" ] || falha "$nome: stderr '$(cat "$pasta/erro")'"
  [ ! -e o/experimento.csv ] || falha "$nome: a CSV was written"
done <<'FIM'
seconds in decreasing order;;--segundos 5-1 t.col
a second that is not a number;;--segundos x t.col
a last second that is not a number;;--segundos 1-x t.col
three seconds;;--segundos 1-2-3 t.col
a second past 18 digits;;--segundos 1-1000000000000000000 t.col
no seconds;;--segundos
no graph;;--segundos 1-2
two graphs of one name;experimento.sh: two graphs named g: rename one;A/g.col B/g.col
a name with a comma;experimento.sh: c,d.col: a name with ",", "|" or a line feed cannot name a row;c,d.col
FIM
roda 'p|q.col'
[ "$visto" -eq 2 ] || falha "a name with |: status $visto, expected 2"
roda $'n\nl.col'
[ "$visto" -eq 2 ] || falha "a name with a line feed: status $visto, expected 2"

# Leading zeros are not octal: seconds 8 and 9; a graph named as the driver's option is a graph.
roda --segundos 08-09 -- --coloracao
[ "$visto" -eq 0 ] || falha "08-09: status $visto: $(cat "$pasta/erro")"
[ "$(cut -d, -f1,2,7 o/experimento.csv | tail -n +2 | tr '\n' ' ')" = \
  "--coloracao,8,3 --coloracao,9,3 " ] || falha "08-09: rows '$(cat o/experimento.csv)'"
grep -q '^| --coloracao | 3 | 3 |' o/experimento.md || falha "08-09: no row in the table"

# A name with a backslash is written as it is.
roda --segundos 1-1 'x\c.col'
[ "$visto" -eq 0 ] || falha "x\\c.col: status $visto: $(cat "$pasta/erro")"
[ "$(tail -n +2 o/experimento.csv | cut -d, -f1,2,7)" = 'x\c,1,3' ] ||
  falha "x\\c.col: rows '$(cat o/experimento.csv)'"

# A run that fails leaves the earlier experiment's files as they were, its colourings too: u.col
# is then another graph, whose colourings differ.
roda --segundos 1-2 --coloracoes u.col
[ "$visto" -eq 0 ] || falha "u.col: status $visto: $(cat "$pasta/erro")"
cp o/experimento.csv antes.csv
cp o/experimento.md antes.md
cp o/coloracoes/u-1.txt antes.txt
printf 'p edge 3 1\ne 1 2\n' >u.col
roda --segundos 1-2 --coloracoes u.col fora.col
[ "$visto" -eq 1 ] || falha "a graph refused: status $visto, expected 1"
cmp -s o/experimento.csv antes.csv || falha "a failed experiment changed the CSV"
cmp -s o/experimento.md antes.md || falha "a failed experiment changed the table"
cmp -s o/coloracoes/u-1.txt antes.txt || falha "a failed experiment changed a colouring"

# A median that cannot be taken stops the script: a driver whose objective is not a number.
printf '#!/bin/sh\necho 3 3 3 3 3 x 0 0 101 1 1 1 1 1 1 1 1 1\n' >"$pasta/medida"
chmod +x "$pasta/medida"
QUILVAR_MEDIDA="$pasta/medida" roda --saida outra t.col
[ "$visto" -eq 1 ] || falha "a median not taken: status $visto, expected 1"
grep -q "^mediana.sh: line 1: not a number: x$" "$pasta/erro" ||
  falha "a median not taken: stderr '$(cat "$pasta/erro")'"

# A pipe closed early: the script ends and its private folder goes with it.
timeout 60 "$experimento" --saida o --segundos 1-50 t.col 2>&1 | head -c 1 >/dev/null
for deixado in "$TMPDIR"/* "$TMPDIR"/.[!.]*; do
  [ -e "$deixado" ] && falha "left behind in TMPDIR: $deixado"
done
# A signal to the script alone, as kill PID sends it, or to its whole group, as a terminal sends
# it, while a run (here a driver that would wait for 30 s) is measured: the run is stopped too,
# and the script ends at once with 128 + the signal's number, its private folder removed. With
# job control, so that the script leads a group of its own and does not ignore INT and QUIT.
printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 30\n' "$pasta/espera" >"$pasta/lento"
chmod +x "$pasta/lento"
# vivo PID: PID is a process that has not ended (a zombie has).
vivo() { [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" != Z ]; }
set -m
for alvo in script group; do
  for sinal in INT TERM HUP QUIT PIPE USR1 USR2 ALRM; do
    rm -f -- "$pasta/espera"
    QUILVAR_MEDIDA="$pasta/lento" "$experimento" --saida o t.col >/dev/null 2>&1 </dev/null &
    script=$!
    for _ in $(seq 1 500); do
      [ -s "$pasta/espera" ] && break
      sleep 0.01
    done
    [ -n "$(ls -A -- "$TMPDIR")" ] || falha "$sinal to the $alvo: no private folder made"
    espera=$(cat -- "$pasta/espera")
    inicio=$(date +%s)
    if [ "$alvo" = script ]; then
      kill -s "$sinal" "$script"
    else
      kill -s "$sinal" -- "-$script"
    fi
    wait "$script"
    visto=$?
    esperado=$((128 + $(kill -l "$sinal")))
    [ "$visto" -eq "$esperado" ] || falha "$sinal to the $alvo: status $visto, not $esperado"
    [ $(($(date +%s) - inicio)) -lt 10 ] || falha "$sinal to the $alvo: it waited for the run"
    [ -z "$(ls -A -- "$TMPDIR")" ] || falha "$sinal to the $alvo: private folder left"
    # The driver is not the script's child: it gets the signal, and ends, a moment later.
    for _ in $(seq 1 200); do
      vivo "$espera" || break
      sleep 0.01
    done
    if vivo "$espera"; then
      falha "$sinal to the $alvo: the run left running"
      kill -s KILL "$espera"
    fi
    rm -rf -- "${TMPDIR:?}"/*
  done
done
exit $((falhas > 0))
