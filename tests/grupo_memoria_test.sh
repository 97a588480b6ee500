#!/bin/sh
# tests/grupo_memoria_test.sh PYTHON QUILVAR GERA_GRAFO RELOGIO_FIXO: quilvar in real memory
# control groups through `bench/campanha.py memoria`, on small graphs of the shapes whose memory
# is hard to foresee: alone at limits from half to twice its peak, then 2 and 4 runs at once in
# one group. Each run must report (status 0) or refuse with its one line (status 1); none may
# be killed (with runs side by side, any of them may refuse). The tables are printed, the
# least admitted limits not judged. The groups are made below the command's own (version 1 or
# 2); where none can be made (not root, no writable memory controller) the test is skipped with
# its reason (status 77).
set -u
python=$1 quilvar=$2 gera=$3 relogio=$4
raiz=$(cd "$(dirname "$0")/.." && pwd) || exit 1
pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-grupo-XXXXXX") || exit 1
trap 'rm -rf -- "$pasta"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"$gera" estrela 200000 >"$pasta/estrela.col" || exit 1
"$gera" potencia 200000 500000 2.1 5000 1 >"$pasta/potencia.col" || exit 1
"$gera" esparso 100000 1 >"$pasta/esparso.col" || exit 1
# 2 * 10^6 vertices, nearly all of them without a neighbour, and 10^4 distinct edges.
"$python" -c '
import random, sys
n, m, sorteio, arestas = 2000000, 10000, random.Random(1), set()
while len(arestas) < m:
    v, w = sorteio.randint(1, n), sorteio.randint(1, n)
    if v != w:
        arestas.add((min(v, w), max(v, w)))
with open(sys.argv[1], "w") as f:
    f.write(f"p edge {n} {m}\n")
    f.writelines(f"e {v} {w}\n" for v, w in sorted(arestas))
' "$pasta/isolados.col" || exit 1
# Many repeated edge lines between two vertices: the lines held while reading, not the graph.
awk 'BEGIN { print "p edge 1000 0"
  for (i = 0; i < 3000000; i++) print (i % 2 ? "e 1 2" : "e 2 1") }' >"$pasta/repetidas.col" || exit 1
grafos="$pasta/estrela.col $pasta/potencia.col $pasta/esparso.col $pasta/isolados.col
  $pasta/repetidas.col $raiz/data/DSJC1000.5.col"

falhas=0
# memoria OPTION...: the sweep of every graph; a skip ends the test with its status.
memoria() {
  # shellcheck disable=SC2086 # the graphs' paths hold no blank
  TMPDIR=$pasta "$python" "$raiz/bench/campanha.py" memoria --quilvar "$quilvar" \
    --relogio "$relogio" --segundo 7 "$@" $grafos
  status=$?
  [ "$status" -eq 77 ] && exit 77
  [ "$status" -eq 0 ] || falhas=$((falhas + 1))
}

memoria --varre 7
memoria --varre 5 -j 2
memoria --varre 5 -j 4
[ "$falhas" -eq 0 ]
