#!/bin/bash
# tests/experimento_test.sh EXPERIMENTO_SH MEDIDA: bench/experimento.sh with a measuring driver
# already built, in a temporary folder of its own: its usage errors, seconds read as decimals,
# a graph named as the driver's option or with a backslash, the results of an earlier experiment
# kept when a run fails, a median that cannot be taken, and its private folder removed when its
# output is a pipe closed early.
set -u
# The script times its runs with /usr/bin/time, which only tools/test.sh installs.
if [ ! -x /usr/bin/time ]; then
  echo "SKIP: /usr/bin/time is missing (Debian package time)"
  exit 77
fi
experimento=$1
export QUILVAR_MEDIDA=$2
# The private folder $tmp, removed on EXIT, INT, TERM, HUP and PIPE.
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

uso=$("$experimento" --help) || falha "--help: status $?"
case "$uso" in
"usage: bench/experimento.sh "*--segundos*--saida*--coloracoes*-j*--lista*--junta*--help*) ;;
*) falha "--help: '$uso'" ;;
esac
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

# A run without its figures is a failure, never a row: a driver whose objective is not a
# number, one that prints a line short of a field, and one that prints nothing, each with
# status 0.
while IFS=';' read -r caso linha; do
  printf '#!/bin/sh\n%s\n' "$linha" >"$pasta/medida"
  chmod +x "$pasta/medida"
  QUILVAR_MEDIDA="$pasta/medida" roda --saida outra --segundos 1-2 t.col
  [ "$visto" -eq 1 ] || falha "$caso: status $visto, expected 1"
  grep -q "^experimento.sh: $pasta/g/t.col, second 1: the driver printed no figures:$" "$pasta/erro" ||
    falha "$caso: stderr '$(cat "$pasta/erro")'"
  [ ! -e outra ] || falha "$caso: files written"
done <<'FIM'
an objective that is not a number;echo 3 3 3 3 3 x 0 0 101 1 1 1 1 1 1 1 1 1
a field short;echo 3 3 3 3 3 3 0 0 101 1 1 1 1 1 1 1 1
nothing;:
FIM

# A pipe closed early: the script ends and its private folder goes with it.
timeout 60 "$experimento" --saida o --segundos 1-50 t.col 2>&1 | head -c 1 >/dev/null
for deixado in "$TMPDIR"/* "$TMPDIR"/.[!.]*; do
  [ -e "$deixado" ] && falha "left behind in TMPDIR: $deixado"
done
exit $((falhas > 0))
