#!/bin/sh
# The scaling run: generated sparse and dense graphs of growing size, the benchmark graphs of
# ../shared/data over ten pinned seconds, and the search beside the oracle-driven search.
# Writes bench/RESULTS.md and bench/escala.png. Takes a few minutes.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
dados="${QUILVAR_DADOS_COMPARTILHADOS:-$raiz/../shared/data}"
"$raiz/tools/deps.sh" libgtest-dev libbenchmark-dev gnuplot-nox
cmake -S "$raiz" -B "$raiz/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$raiz/build" --target medida gera_grafo -j "$(nproc)" >/dev/null
# quilvar itself, built to read grafo.col from its working directory, for whole-process figures
cmake -S "$raiz" -B "$raiz/build-escala" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_INSTANCE=grafo.col \
  -DQUILVAR_TESTS=OFF -DQUILVAR_BENCHMARKS=OFF >/dev/null
cmake --build "$raiz/build-escala" --target quilvar -j "$(nproc)" >/dev/null

medida="$raiz/build/bench/medida"
gera="$raiz/build/bench/gera_grafo"
quilvar="$raiz/build-escala/quilvar"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
segundo=1000

mediana() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Whole process of quilvar on a file: "<wall seconds> <peak KiB>"
processo() {
  ln -sf "$1" "$tmp/grafo.col"
  (cd "$tmp" && /usr/bin/time -f "%e %M" -o "$tmp/tempo" "$quilvar" >/dev/null)
  cat "$tmp/tempo"
}

tabela="$tmp/tabela.dat"
: >"$tabela"
for caso in "esparso 1000" "esparso 10000" "esparso 100000" "esparso 1000000" \
  "denso 250" "denso 500" "denso 1000" "denso 2000"; do
  set -- $caso
  "$gera" "$1" "$2" "$2" >"$tmp/$1-$2.col"
  linha=$("$medida" "$tmp/$1-$2.col" "$segundo")
  echo "$1 $linha $(processo "$tmp/$1-$2.col")" >>"$tabela"
  rm -f "$tmp/$1-$2.col"
  echo "$1 $2 done" >&2
done

# Median of five colourings; the oracle-driven search makes the same moves, so once is enough.
rapido500=$(for i in 1 2 3 4 5; do "$medida" "$dados/DSJC500.5.col" "$segundo" | awk '{print $8}'; done | mediana)
oraculo500=$("$medida" "$dados/DSJC500.5.col" "$segundo" oraculo | awk '{print $8}')
avaliacoes1000=$(for i in 1 2 3 4 5; do "$medida" "$dados/DSJC1000.5.col" "$segundo" | awk '{print $9}'; done | mediana)
leitura1000=$(for i in 1 2 3 4 5; do "$medida" "$dados/DSJC1000.5.col" "$segundo" | awk '{print $7}'; done | mediana)
processo1000=$(for i in 1 2 3 4 5; do processo "$dados/DSJC1000.5.col" | awk '{print $1}'; done | mediana)

{
  echo "# Scaling and quality of quilvar"
  echo
  echo "Written by \`bench/escala.sh\` on $(date -u +%Y-%m-%d), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), one core,"
  echo "default portable build (-O3, no -march). The clock is pinned to second $segundo, so each"
  echo "search is repeatable. Evaluations count n x (colour bound - 1) candidate moves per iteration."
  echo
  echo "## Generated graphs"
  echo
  echo "Sparse: 5n random edges (average degree 10). Dense: G(n, 0.5). Colouring time as \"Tempo: \""
  echo "reports it; read is reading and building the graph; process is the whole run of quilvar"
  echo "(wall clock and peak resident memory, by /usr/bin/time)."
  echo
  echo "| graph | n | edges | colour bound | colours | iterations | read ms | colouring ms | evaluations/s | process s | peak memory MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  awk '{k = ($1 == "esparso") ? "sparse" : "dense"; printf "| %s | %d | %d | %d | %d | %d | %.1f | %.1f | %.3g | %.2f | %.1f |\n", k, $2, $3, $4, $5, $7, $8, $9, $10, $12, $13 / 1024}' "$tabela"
  echo
  echo "![time and memory against n](escala.png)"
  echo
  echo "## Targets"
  echo
  echo "| measure | median of 5 | target |"
  echo "|---|---|---|"
  echo "| DSJC500.5 colouring ms, search | $rapido500 | |"
  echo "| DSJC500.5 colouring ms, oracle-driven search (one run) | $oraculo500 | |"
  echo "| DSJC500.5 ratio | $(awk -v a="$oraculo500" -v b="$rapido500" 'BEGIN {printf "%.0f", a / b}') | at least 500 |"
  echo "| DSJC1000.5 evaluations/s | $avaliacoes1000 | at least 1e9 |"
  echo "| DSJC1000.5 reading ms | $leitura1000 | within 300 |"
  echo "| DSJC1000.5 whole process s | $processo1000 | within 1 |"
  echo
  echo "## Colours found on the benchmark graphs"
  echo
  echo "Ten runs, pinned to the seconds 1 to 10."
  echo
  echo "| graph | best known | colours of the ten runs | best |"
  echo "|---|---|---|---|"
  for grafo in DSJC125.1:5 DSJC500.5:47 DSJC1000.5:82; do
    nome=${grafo%%:*}
    cores=$(for s in 1 2 3 4 5 6 7 8 9 10; do "$medida" "$dados/$nome.col" "$s" | awk '{print $4}'; done | tr '\n' ' ')
    melhor=$(echo "$cores" | tr ' ' '\n' | grep . | sort -n | head -1)
    echo "| $nome | ${grafo##*:} | $cores| $melhor |"
  done
} >"$raiz/bench/RESULTS.md"

gnuplot <<EOF
set terminal pngcairo size 1100,450 font ",10"
set output "$raiz/bench/escala.png"
set multiplot layout 1,2
set logscale xy
set grid
set xlabel "vertices n"
set key top left
set title "colouring time (ms)"
plot "< grep esparso $tabela" using 2:9 with linespoints title "sparse, degree 10", \
     "< grep denso $tabela" using 2:9 with linespoints title "dense, G(n,0.5)"
set title "peak memory of the process (MiB)"
plot "< grep esparso $tabela" using 2:(\$13/1024) with linespoints title "sparse, degree 10", \
     "< grep denso $tabela" using 2:(\$13/1024) with linespoints title "dense, G(n,0.5)"
unset multiplot
EOF
echo "wrote bench/RESULTS.md and bench/escala.png" >&2
