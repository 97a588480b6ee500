#!/bin/sh
# Runs the real search over each GRAPH once for every second of a range, with the clock pinned to
# that second through the program's clock seam, so that ten runs need not wait for ten calendar
# seconds. Each run is one measuring process (build-experimento/bench/medida): it reads, colours
# and reports as quilvar does, and is timed whole (wall clock; peak memory by /usr/bin/time).
#
#   bench/experimento.sh [--segundos A-B] [--saida DIR] GRAPH...
#
# Seconds 1-10 by default. Writes DIR/experimento.csv, one row per run, and DIR/experimento.md,
# one row per graph (DIR is build-experimento by default); a progress line per run on standard
# error.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
primeiro=1
ultimo=10
saida="$raiz/build-experimento"
while [ $# -gt 0 ]; do
  case "$1" in
  --segundos)
    primeiro=${2%-*}
    ultimo=${2#*-}
    shift 2
    ;;
  --saida)
    saida=$2
    shift 2
    ;;
  --)
    shift
    break
    ;;
  -*)
    echo "experimento.sh: unknown option $1" >&2
    exit 2
    ;;
  *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: bench/experimento.sh [--segundos A-B] [--saida DIR] GRAPH..." >&2
  exit 2
fi
for grafo in "$@"; do
  [ -f "$grafo" ] || { echo "experimento.sh: $grafo: no such file" >&2; exit 1; }
done
[ -x /usr/bin/time ] || "$raiz/tools/deps.sh" "for /usr/bin/time, which times each run" time
"$raiz/tools/deps.sh" "to build the measuring driver"
cmake -S "$raiz" -B "$raiz/build-experimento" -DCMAKE_BUILD_TYPE=Release -DQUILVAR_TESTS=OFF \
  -DQUILVAR_BENCHMARKS=ON >/dev/null
cmake --build "$raiz/build-experimento" --target medida -j "$(nproc)" >/dev/null
medida="$raiz/build-experimento/bench/medida"
mkdir -p "$saida"
csv="$saida/experimento.csv"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "graph,second,vertices,edges,colour_bound,initial_colours,colours,objective,conflicts,improvements,iterations,read_ms,build_ms,initial_ms,search_ms,tempo_ms,report_ms,teardown_ms,evaluations_per_s,process_s,peak_kib" >"$csv"
for grafo in "$@"; do
  nome=$(basename "$grafo" .col)
  segundo=$primeiro
  while [ "$segundo" -le "$ultimo" ]; do
    inicio=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$tmp/tempo" "$medida" "$grafo" "$segundo" >"$tmp/linha" || {
      echo "experimento.sh: $grafo, second $segundo: the run failed:" >&2
      cat "$tmp/linha" >&2
      exit 1
    }
    read -r n m k ci c fo cf mel it le co ini bu te re de av rss <"$tmp/linha"
    processo=$(awk -v a="$inicio" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    pico=$(tail -1 "$tmp/tempo")
    echo "$nome,$segundo,$n,$m,$k,$ci,$c,$fo,$cf,$mel,$it,$le,$co,$ini,$bu,$te,$re,$de,$av,$processo,$pico" >>"$csv"
    echo "experimento: $nome second $segundo: $c colours (initial $ci), objective $fo, $mel improvements, $it iterations, Tempo $te ms, process $processo s" >&2
    segundo=$((segundo + 1))
  done
done

# One row per graph: the figures over its runs.
awk -F, '
  function ordena(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function mediana(a, n) { ordena(a, n); return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function minimo(a, n,   i, r) { r = a[1]; for (i = 2; i <= n; i++) if (a[i] < r) r = a[i]; return r }
  function maximo(a, n,   i, r) { r = a[1]; for (i = 2; i <= n; i++) if (a[i] > r) r = a[i]; return r }
  function fecha(   i) {
    if (g == "") return
    printf "| %s | %d | %d | %d | %d | %d | %g | %d | %g | %d | %d | %.3g | %.3g | %.3g | %.3f | %.1f |\n",
      g, n, m, k, minimo(ci, r), minimo(c, r), mediana(c, r), minimo(fo, r), mediana(fo, r), mel, mediana(it, r),
      mediana(te, r), minimo(te, r), maximo(te, r), mediana(ps, r), maximo(pk, r) / 1024
  }
  NR == 1 { next }
  $1 != g { fecha(); g = $1; r = 0; mel = 0; delete ci; delete c; delete fo; delete it; delete te; delete ps; delete pk }
  {
    r++; n = $3; m = $4; k = $5; ci[r] = $6; c[r] = $7; fo[r] = $8; mel += $10; it[r] = $11
    te[r] = $16; ps[r] = $20; pk[r] = $21
  }
  BEGIN {
    print "| graph | n | edges | colour bound | initial colours, best | colours, best | colours, median | objective, best | objective, median | improvements, all runs | iterations, median | Tempo ms, median | min | max | process s, median | peak MiB |"
    print "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  }
  END { fecha() }' "$csv" >"$saida/experimento.md"
echo "experimento.sh: wrote $csv and $saida/experimento.md" >&2
