#!/bin/bash
# tests/piso_test.sh PISO: the floor program of bench/ on a graph whose first-fit count is worked
# by hand, on bad input, and on its arguments, with --boost too where it was built with Boost.
# (The campaign's comparison with it, bench/campanha.py piso, has tests/campanha/test_piso.py.)
set -u
piso=$1
# The private folder $tmp, removed on EXIT, INT, TERM, HUP and PIPE.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
export TMPDIR="$tmp/tmp"
mkdir -p -- "$TMPDIR"
cd -- "$tmp" || exit 1
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}

# The crown graph on a1 b1 a2 b2 a3 b3 (vertices 1 to 6), ai joined to bj for i != j: bipartite,
# yet first-fit in vertex order gives a1 0, b1 0 (not adjacent), a2 1 (next to b1), b2 1, a3 2
# (next to b1 and b2), b3 2 (next to a1 and a2): 3 colours. A repeated edge, one in reverse, a
# self-loop, a blank line and CRLF endings change nothing.
printf 'c crown graph\r\np edge 6 9\r\ne 1 4\r\ne 1 6\r\ne 3 2\r\n\r\ne 3 6\r\ne 5 2\r\ne 5 4\r\ne 4 1\r\ne 2 2\r\ne 1 4\r\n' >coroa.col
printf 'p edge 6 2\ne 1 2\ne 1 7\n' >fora.col
printf 'e 1 2\np edge 2 1\n' >antes.col
printf 'p edge 3 1\ne 1 -2\n' >negativo.col
printf 'p edge 3 1\ne 1 2 3\n' >tres.col
printf 'p edge 3 1\nx 1 2\n' >outra.col
printf 'p edge 6 2\ne 1 2\ne 0 5\n' >zero.col
printf 'p edge 6 1\ne 5 0\n' >zero-no-fim.col
printf 'c no vertex at all\np edge 0 0\n' >vazio.col

modos=("")
if "$piso" --boost coroa.col >/dev/null 2>&1; then
  modos+=(--boost)
fi
for modo in "${modos[@]}"; do
  # The file; its status and its line on standard output: the start of the figures, or the
  # whole refusal, worded as quilvar's reader words it.
  while IFS=';' read -r arquivo status esperado; do
    saida=$("$piso" ${modo:+"$modo"} "$arquivo" 2>/dev/null)
    visto=$?
    [ "$visto" -eq "$status" ] || falha "$modo $arquivo: status $visto, expected $status"
    case "$status:$saida" in
    "0:$esperado"* | "1:$esperado") ;;
    *) falha "$modo $arquivo: printed '$saida', expected '$esperado'" ;;
    esac
  done <<'FIM'
coroa.col;0;cores 3 leitura_ms 
vazio.col;0;cores 0 leitura_ms 
fora.col;1;linha 3: vértice 7 fora de 1..6
antes.col;1;linha 1: aresta antes da linha de problema
negativo.col;1;linha 2: vértice -2 fora de 1..3
tres.col;1;linha 2: linha de aresta fora da forma e <v> <w>
outra.col;1;linha 2: linha que não é comentário, problema nem aresta
zero.col;1;linha 3: vértice 0 fora de 1..6
zero-no-fim.col;1;linha 2: vértice 0 fora de 1..6
nada.col;1;nada.col: No such file or directory
FIM
done

ajuda=$("$piso" --help)
case "$ajuda" in
"usage: piso [--boost] GRAPH"*--help*) ;;
*) falha "--help: '$ajuda'" ;;
esac
# A wrong command line: one line that names the fault, status 2.
while IFS=';' read -r argumentos falta; do
  # shellcheck disable=SC2086 # the arguments, split at blanks
  erro=$("$piso" $argumentos 2>&1 >/dev/null)
  visto=$?
  [ "$visto" -eq 2 ] || falha "'$argumentos': status $visto, expected 2"
  [ "$erro" = "piso: $falta (try 'piso --help')" ] || falha "'$argumentos': stderr '$erro'"
done <<'FIM'
;no graph given
--boost;no graph given
-x coroa.col;unknown option '-x'
coroa.col coroa.col;one graph only
--ajuda;unknown option '--ajuda'
--help coroa.col;--help goes alone
FIM
if [ -w /dev/full ]; then
  erro=$("$piso" coroa.col 2>&1 >/dev/full)
  visto=$?
  [ "$visto" -eq 1 ] || falha ">/dev/full: status $visto, expected 1"
  [ "$erro" = "piso: could not write: No space left on device" ] ||
    falha ">/dev/full: stderr '$erro'"
fi
echo "piso_test: ${#modos[@]} modes, $falhas failures"
[ "$falhas" -eq 0 ]
