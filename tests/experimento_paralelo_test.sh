#!/bin/bash
# tests/experimento_paralelo_test.sh EXPERIMENTO_SH MEDIDA: an experiment split into its runs
# (bench/experimento.sh --lista), the runs through GNU parallel on this machine, and their
# outputs merged (--junta), against a plain run of the same experiment: the same rows, table and
# colourings but for the times; and a merge that lacks a run's output, or holds one twice, or
# holds one cut short, fails. In a temporary folder of its own. Skipped without GNU parallel
# (Debian package parallel, which tools/test.sh installs).
set -u
if ! command -v parallel >/dev/null 2>&1 || ! parallel --version 2>/dev/null | grep -q '^GNU parallel'; then
  echo "SKIP: GNU parallel is missing (Debian package parallel)"
  exit 77
fi
if [ ! -x /usr/bin/time ]; then
  echo "SKIP: /usr/bin/time is missing (Debian package time)"
  exit 77
fi
experimento=$1
export QUILVAR_MEDIDA=$2
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
pasta=$tmp
export TMPDIR="$pasta/tmp"
mkdir -p -- "$TMPDIR"
cd -- "$pasta" || exit 1
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}
# fixos FOLDER: the CSV's and the table's columns but those of the times and of peak memory.
fixos() {
  cut -d, -f1-11,22 "$1/experimento.csv"
  cut -d'|' -f2-12,18 "$1/experimento.md"
}
set -- "$raiz/data/DSJC125.1.col" "$raiz/data/miles250.col" "$raiz/data/zeroin.i.1.col"
experimento=(timeout 60 "$experimento" --segundos 1-5 --coloracoes)

"${experimento[@]}" --saida simples -j 1 "$@" >/dev/null 2>erro || falha "plain run: $(cat erro)"
"${experimento[@]}" --lista "$@" >lista 2>erro || falha "--lista: $(cat erro)"
[ "$(wc -l <lista)" -eq 15 ] || falha "--lista: not 15 lines: $(cat lista)"
timeout 120 parallel -j 4 --results 'saidas/{#}' <lista >/dev/null 2>erro || falha "parallel: $(cat erro)"
"${experimento[@]}" --junta saidas --saida junta "$@" >/dev/null 2>erro || falha "--junta: $(cat erro)"
[ "$(fixos simples)" = "$(fixos junta)" ] || falha "--junta: other rows than a plain run: $(fixos junta)"
diff -r simples/coloracoes junta/coloracoes >/dev/null || falha "--junta: other colourings"
[ "$(find junta/coloracoes -type f | wc -l)" -eq 15 ] || falha "--junta: not 15 colourings"

# junta_falha CASE MESSAGE GRAPH...: a merge of the folder saidas fails with status 1 and
# MESSAGE, and leaves the earlier merge's files as they were.
junta_falha() {
  caso=$1 mensagem=$2
  shift 2
  "${experimento[@]}" --junta saidas --saida junta "$@" >/dev/null 2>erro
  visto=$?
  [ "$visto" -eq 1 ] || falha "$caso: status $visto, expected 1"
  grep -qF -- "$mensagem" erro || falha "$caso: stderr '$(cat erro)'"
  [ "$(fixos simples)" = "$(fixos junta)" ] || falha "$caso: the earlier merge changed"
}
um=$(grep -l "^miles250$" saidas/* | head -n 1)
mv -- "$um" fora
junta_falha "a run's output missing" "experimento.sh: no output of miles250, second" "$@"
cp -- fora saidas/copia-1
cp -- fora saidas/copia-2
junta_falha "a run's output twice" "experimento.sh: two outputs of miles250, second" "$@"
rm -f saidas/copia-2
head -n 7 fora >saidas/copia-1
junta_falha "a run's output cut short" "is cut short" "$@"
exit $((falhas > 0))
