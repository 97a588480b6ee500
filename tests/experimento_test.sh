#!/bin/bash
# tests/experimento_test.sh EXPERIMENTO_SH MEDIDA: bench/experimento.sh with a measuring driver
# already built, in a temporary folder of its own: its usage errors, seconds read as decimals,
# a graph named as the driver's option or with a backslash, the results of an earlier experiment
# kept when a run fails, a median that cannot be taken, a run without its figures, the same
# files on 4 processes as on 1, names compared as text, two experiments into one folder at once,
# its private folder removed when its output is a pipe closed early, and the run stopped and the
# folder removed when a signal stops it.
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
# shellcheck source=tests/sinais.sh
. "$(dirname -- "$0")/sinais.sh"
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

# Seconds of 18 digits, the most that it takes, are taken as they are.
roda --segundos 999999999999999998-999999999999999999 t.col
[ "$visto" -eq 0 ] || falha "18-digit seconds: status $visto: $(cat "$pasta/erro")"
[ "$(tail -n +2 o/experimento.csv | cut -d, -f2 | tr '\n' ' ')" = \
  "999999999999999998 999999999999999999 " ] || falha "18-digit seconds: rows '$(cat o/experimento.csv)'"

# A colouring that fails its check stops the experiment, with the checker's line, and writes
# nothing: a driver that writes the same colour for every vertex of the triangle.
cat >"$pasta/monocromatica" <<'FIM'
#!/bin/sh
[ "$3" = --coloracao ] && printf '1 0\n2 0\n3 0\n' >"$4"
echo 3 3 3 3 3 3 0 0 101 1 1 1 1 1 1 1 1 1
FIM
chmod +x "$pasta/monocromatica"
QUILVAR_MEDIDA="$pasta/monocromatica" roda --saida mono --segundos 1-1 --coloracoes t.col
[ "$visto" -eq 1 ] || falha "a colouring with a conflict: status $visto, expected 1"
grep -q "joins two vertices of colour 0" "$pasta/erro" ||
  falha "a colouring with a conflict: stderr '$(cat "$pasta/erro")'"
[ ! -e mono ] || falha "a colouring with a conflict: files written"

# A run whose search improves on its initial colouring is checked against its final count: at
# second 60 the search on DSJC125.1 improves from 9 to 8 colours (tests/relatorios).
roda --saida melhora --segundos 60-60 --coloracoes "$raiz/data/DSJC125.1.col"
[ "$visto" -eq 0 ] || falha "an improving run: status $visto: $(cat "$pasta/erro")"
[ "$(tail -n +2 melhora/experimento.csv | cut -d, -f6,7,10,22)" = "9,8,1,yes" ] ||
  falha "an improving run: row '$(tail -n +2 melhora/experimento.csv)'"

# A run without its figures is a failure, never a row: a driver whose objective is not a
# number, one that prints a line short of a field, and one that prints nothing, each with
# status 0. One worker, so that the first run is the one that fails, however loaded the
# machine.
while IFS=';' read -r caso linha; do
  printf '#!/bin/sh\n%s\n' "$linha" >"$pasta/medida"
  chmod +x "$pasta/medida"
  QUILVAR_MEDIDA="$pasta/medida" roda -j 1 --saida outra --segundos 1-2 t.col
  [ "$visto" -eq 1 ] || falha "$caso: status $visto, expected 1"
  grep -q "^experimento.sh: t.col, second 1: the driver printed no figures:$" "$pasta/erro" ||
    falha "$caso: stderr '$(cat "$pasta/erro")'"
  [ ! -e outra ] || falha "$caso: files written"
done <<'FIM'
an objective that is not a number;echo 3 3 3 3 3 x 0 0 101 1 1 1 1 1 1 1 1 1
a field short;echo 3 3 3 3 3 3 0 0 101 1 1 1 1 1 1 1 1
nothing;:
FIM

# A colouring that the checker refuses stops the experiment with the checker's line, named by
# its graph: a driver that colours every graph with one colour, which holds for a graph without
# edges checked first in the same checker process (-j 1), and not for the triangle.
cat >"$pasta/medida" <<'FIM'
#!/bin/sh
printf '1 0\n2 0\n3 0\n' >"$4"
echo 3 3 3 3 1 1 0 0 101 1 1 1 1 1 1 1 1 1
FIM
printf 'p edge 3 0\n' >vazio.col
QUILVAR_MEDIDA="$pasta/medida" roda --saida outra -j 1 --segundos 1-2 --coloracoes vazio.col t.col
[ "$visto" -eq 1 ] || falha "a colouring refused: status $visto, expected 1"
grep -q "^experimento.sh: t.col: verifica_coloracao: t.col, line 2: edge 1 2 joins two vertices of colour 0$" \
  "$pasta/erro" || falha "a colouring refused: stderr '$(cat "$pasta/erro")'"
[ ! -e outra ] || falha "a colouring refused: files written"

# fixos FOLDER: what a run's CSV and table hold beside the times, which the runs measure: the
# CSV's columns but those of the times and of peak memory, and the table's likewise.
fixos() {
  cut -d, -f1-11,22 "$1/experimento.csv"
  cut -d'|' -f2-12,18 "$1/experimento.md"
}
dados=$raiz/data
grafos="$dados/DSJC125.1.col $dados/miles250.col $dados/queen10_10.col"

# On 4 processes as on 1: the same rows in the same order, the same table and the same
# colourings.
# shellcheck disable=SC2086 # the graphs, paths without blanks
roda --saida um -j 1 --segundos 1-6 --coloracoes $grafos
[ "$visto" -eq 0 ] || falha "-j 1: status $visto: $(cat "$pasta/erro")"
# shellcheck disable=SC2086
roda --saida quatro -j 4 --segundos 1-6 --coloracoes $grafos
[ "$visto" -eq 0 ] || falha "-j 4: status $visto: $(cat "$pasta/erro")"
[ "$(fixos um)" = "$(fixos quatro)" ] || falha "-j 4: other rows than -j 1: $(fixos quatro)"
[ "$(tail -n +2 um/experimento.csv | wc -l)" -eq 18 ] || falha "-j 1: not 18 rows"
diff -r um/coloracoes quatro/coloracoes >/dev/null || falha "-j 4: other colourings than -j 1"
[ "$(find quatro/coloracoes -type f | wc -l)" -eq 18 ] || falha "-j 4: not 18 colourings"

# Names compared as text: 1, 1.0 and 01 are three graphs (of 3, 4 and 5 vertices), in the order
# given.
mkdir -p -- um-so um-ponto-zero zero-um
printf 'p edge 3 1\ne 1 2\n' >um-so/1.col
printf 'p edge 4 1\ne 1 2\n' >um-ponto-zero/1.0.col
printf 'p edge 5 1\ne 1 2\n' >zero-um/01.col
roda --saida nomes --segundos 1-2 um-so/1.col um-ponto-zero/1.0.col zero-um/01.col
[ "$visto" -eq 0 ] || falha "1, 1.0, 01: status $visto: $(cat "$pasta/erro")"
[ "$(cut -d, -f1-3 nomes/experimento.csv | tail -n +2 | tr '\n' ' ')" = \
  "1,1,3 1,2,3 1.0,1,4 1.0,2,4 01,1,5 01,2,5 " ] || falha "1, 1.0, 01: rows $(cat nomes/experimento.csv)"
[ "$(tail -n +3 nomes/experimento.md | cut -d'|' -f2,3 | tr '\n' ';')" = " 1 | 3 ; 1.0 | 4 ; 01 | 5 ;" ] ||
  falha "1, 1.0, 01: table $(cat nomes/experimento.md)"

# Two experiments into one folder at once: the first holds the folder between its colourings and
# its tables for 3 seconds, while the second, started once the first's colourings are in the
# folder (so under its lock, however loaded the machine), ends its own; the folder then holds
# the files of one of them, the second's, which waited for the first.
printf 'p edge 4 2\ne 1 2\ne 3 4\n' >outro.col
QUILVAR_PAUSA_JUNTA=3 timeout 60 "$experimento" --saida ambos --segundos 1-2 --coloracoes t.col \
  >/dev/null 2>"$pasta/erro-primeiro" &
primeiro=$!
for _ in $(seq 300); do
  [ -d ambos/coloracoes ] && break
  sleep 0.1
done
[ -d ambos/coloracoes ] || falha "two at once: the first never put its colourings in the folder"
QUILVAR_PAUSA_JUNTA=0 roda --saida ambos --segundos 3-4 --coloracoes outro.col
wait "$primeiro" || falha "two at once: the first ended with status $?: $(cat "$pasta/erro-primeiro")"
[ "$visto" -eq 0 ] || falha "two at once: the second ended with status $visto: $(cat "$pasta/erro")"
[ "$(cut -d, -f1,2 ambos/experimento.csv | tail -n +2 | tr '\n' ' ')" = "outro,3 outro,4 " ] ||
  falha "two at once: rows $(cat ambos/experimento.csv)"
[ "$(cd ambos/coloracoes && echo *)" = "outro-3.txt outro-4.txt" ] ||
  falha "two at once: colourings $(cd ambos/coloracoes && echo *)"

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
set -m
# The driver is not the script's child: it gets the signal, and ends, a moment later (on a
# loaded machine, maybe seconds).
for alvo in script group; do
  for sinal in INT TERM HUP QUIT PIPE USR1 USR2 ALRM; do
    para_com_sinal "$alvo" "$sinal" "the run" 1000 env QUILVAR_MEDIDA="$pasta/lento" \
      "$experimento" --saida o t.col
  done
done
exit $((falhas > 0))
