#!/bin/sh
# Runs the real search over each GRAPH once for every second of a range, with the clock pinned to
# that second through the program's clock seam, so that ten runs need not wait for ten calendar
# seconds. Each run is one measuring process (build/release/bench/medida): it reads, colours
# and reports as quilvar does, and is timed whole (wall clock; peak memory by /usr/bin/time).
#
#   bench/experimento.sh [--segundos A-B] [--saida DIR] [--coloracoes] GRAPH...
#
# Seconds 1-10 by default. Writes DIR/experimento.csv, one row per run, and DIR/experimento.md,
# one row per graph (DIR is build/experimento by default); a progress line per run on standard
# error. With --coloracoes each run also writes its best colouring to
# DIR/coloracoes/GRAPH-SECOND.txt (medida --coloracao), and tools/verifica_coloracao.py checks it
# against the run's colour count: the CSV's column "verified" says yes, and a colouring that
# fails the check stops the experiment with the checker's line and status 1. Without it the
# column says no. The two files and the colourings are put in DIR when every run has ended: a
# run that fails, or a stop before then, leaves those of an earlier experiment as they were.
# QUILVAR_MEDIDA names a medida built elsewhere (the script's test).
#
# A and B are whole numbers of at most 18 digits (leading zeros allowed), A <= B. Graphs are
# told apart by their names less ".col", which must differ and hold none of "," "|" or a line
# feed, as they name rows of the CSV and the table.
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
uso() {
  echo "usage: bench/experimento.sh [--segundos A-B] [--saida DIR] [--coloracoes] GRAPH..." >&2
  exit 2
}
# natural TEXT: TEXT as a whole number without leading zeros; status 1 for anything else.
natural() {
  case "$1" in
  "" | *[!0-9]*) return 1 ;;
  esac
  _sem_zeros=${1#"${1%%[!0]*}"}
  [ ${#_sem_zeros} -le 18 ] || return 1
  echo "${_sem_zeros:-0}"
}
primeiro=1
ultimo=10
saida="$obras/experimento"
coloracoes=nao
while [ $# -gt 0 ]; do
  case "$1" in
  --segundos)
    [ $# -ge 2 ] || uso
    primeiro=$(natural "${2%-*}") || uso
    ultimo=$(natural "${2#*-}") || uso
    [ "$primeiro" -le "$ultimo" ] || uso
    shift 2
    ;;
  --saida)
    [ $# -ge 2 ] || uso
    saida=$2
    shift 2
    ;;
  --coloracoes)
    coloracoes=sim
    shift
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
[ $# -gt 0 ] || uso
nl='
'
nomes=$nl
for grafo in "$@"; do
  [ -f "$grafo" ] || { printf '%s\n' "experimento.sh: $grafo: no such file" >&2; exit 1; }
  nome=$(basename -- "$grafo" .col; echo x)
  nome=${nome%?x}
  case "$nome" in
  *[,\|]* | *"$nl"*)
    printf '%s\n' \
      "experimento.sh: $grafo: a name with \",\", \"|\" or a line feed cannot name a row" >&2
    exit 2
    ;;
  esac
  case "$nomes" in
  *"$nl$nome$nl"*)
    printf '%s\n' "experimento.sh: two graphs named $nome: rename one" >&2
    exit 2
    ;;
  esac
  nomes="$nomes$nome$nl"
done
if [ "$coloracoes" = sim ] && ! command -v python3 >/dev/null 2>&1; then
  echo "experimento.sh: --coloracoes needs python3 for tools/verifica_coloracao.py" >&2
  exit 1
fi
[ -x /usr/bin/time ] || "$raiz/tools/deps.sh" "for /usr/bin/time, which times each run" time
if [ -n "${QUILVAR_MEDIDA:-}" ]; then
  medida=$QUILVAR_MEDIDA
else
  "$raiz/tools/deps.sh" "to build the measuring driver"
  constroi -q release medida
  medida="$obras/release/bench/medida"
fi
mkdir -p -- "$saida"
[ "$coloracoes" = sim ] && mkdir -p -- "$saida/coloracoes" "$tmp/coloracoes"
csv="$tmp/experimento.csv"
# Each run goes in the background, in a session of its own, and is waited for: a signal to the
# script alone then stops it at once, as one to the whole group does, by TERM to the run's group
# (/usr/bin/time and the driver); while a run starts, the traps take its pid from $! until filho
# holds it.
# shellcheck disable=SC2317 # called by the traps
para() {  # para STATUS: stops the run in progress, if any, waits for it, exits with STATUS
  if [ "$correndo" = sim ]; then
    _corrida=${filho:-${!:-}}
    if [ -n "$_corrida" ]; then
      kill -s TERM -- "-$_corrida" 2>/dev/null || true
      wait "$_corrida" 2>/dev/null || true
    fi
  fi
  exit "$1"
}
filho=""
correndo=nao
ao_sinal para

echo "graph,second,vertices,edges,colour_bound,initial_colours,colours,objective,conflicts,improvements,iterations,read_ms,build_ms,initial_ms,search_ms,tempo_ms,report_ms,teardown_ms,evaluations_per_s,process_s,peak_kib,verified" >"$csv"
for grafo in "$@"; do
  nome=$(basename -- "$grafo" .col)
  # Not to be taken for an option of the driver.
  case "$grafo" in
  -*) grafo=./$grafo ;;
  esac
  segundo=$primeiro
  while [ "$segundo" -le "$ultimo" ]; do
    # The driver's arguments; the colouring, when asked, goes to the file named after the graph
    # and the second. (The loop's list of graphs was expanded once, before it began.)
    set -- "$grafo" "$segundo"
    coloracao="$tmp/coloracoes/$nome-$segundo.txt"
    [ "$coloracoes" = sim ] && set -- "$@" --coloracao "$coloracao"
    inicio=$(date +%s%N)
    correndo=sim
    setsid /usr/bin/time -f "%M" -o "$tmp/tempo" "$medida" "$@" >"$tmp/linha" &
    filho=$!
    estado=0
    wait "$filho" || estado=$?
    filho="" correndo=nao
    [ "$estado" -eq 0 ] || {
      printf '%s\n' "experimento.sh: $grafo, second $segundo: the run failed:" >&2
      cat "$tmp/linha" >&2
      exit 1
    }
    read -r n m k ci c fo cf mel it le co ini bu te re de av _ <"$tmp/linha"
    processo=$(awk -v a="$inicio" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    pico=$(tail -1 "$tmp/tempo")
    verificada=no
    if [ "$coloracoes" = sim ]; then
      veredito=$(python3 "$raiz/tools/verifica_coloracao.py" "$grafo" "$coloracao" "$c") || {
        printf '%s\n' "experimento.sh: $grafo, second $segundo: $veredito" >&2
        exit 1
      }
      verificada=yes
    fi
    printf '%s\n' "$nome,$segundo,$n,$m,$k,$ci,$c,$fo,$cf,$mel,$it,$le,$co,$ini,$bu,$te,$re,$de,$av,$processo,$pico,$verificada" >>"$csv"
    printf '%s\n' "experimento: $nome second $segundo: $c colours (initial $ci), objective $fo, $mel improvements, $it iterations, Tempo $te ms, process $processo s, colouring verified: $verificada" >&2
    segundo=$((segundo + 1))
  done
done

# One row per graph, the figures over its runs: the runs of one graph are consecutive rows of the
# CSV, split here into one file each, in order; the medians by tools/mediana.sh.
mkdir "$tmp/grafos"
awk -F, -v pasta="$tmp/grafos" 'NR > 1 {
    if ($1 != g) { if (f != "") close(f); g = $1; f = sprintf("%s/%06d", pasta, ++k) }
    print > f
  }' "$csv"
mediana() { cut -d, -f"$1" "$grupo" | "$raiz/tools/mediana.sh"; }
{
  echo "| graph | n | edges | colour bound | initial colours, best | colours, best | colours, median | objective, best | objective, median | improvements, all runs | iterations, median | Tempo ms, median | min | max | process s, median | peak MiB | colourings verified |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for grupo in "$tmp"/grafos/*; do
    [ -f "$grupo" ] || continue
    # Each median on its own, so that one that fails stops the script.
    c=$(mediana 7)
    fo=$(mediana 8)
    it=$(mediana 11)
    te=$(mediana 16)
    ps=$(mediana 20)
    awk -F, -v c="$c" -v fo="$fo" -v it="$it" -v te="$te" -v ps="$ps" '
      function menor(a, b) { return (r == 1 || b < a) ? b : a }
      function maior(a, b) { return (r == 1 || b > a) ? b : a }
      {
        r++; g = $1; n = $3; m = $4; k = $5; mel += $10; if ($22 == "yes") ve++
        ci = menor(ci, $6); cb = menor(cb, $7); fb = menor(fb, $8)
        tmin = menor(tmin, $16); tmax = maior(tmax, $16); pk = maior(pk, $21)
      }
      END {
        printf "| %s | %d | %d | %d | %d | %d | %g | %d | %g | %d | %d | %.3g | %.3g | %.3g | %.3f | %.1f | %d of %d |\n",
          g, n, m, k, ci, cb, c, fb, fo, mel, it, te, tmin, tmax, ps, pk / 1024, ve, r
      }' "$grupo"
  done
} >"$tmp/experimento.md"
if [ "$coloracoes" = sim ]; then
  for f in "$tmp"/coloracoes/*; do
    mv -f -- "$f" "$saida/coloracoes/"
  done
fi
mv -f -- "$csv" "$saida/experimento.csv"
mv -f -- "$tmp/experimento.md" "$saida/experimento.md"
printf '%s\n' "experimento.sh: wrote $saida/experimento.csv and $saida/experimento.md" >&2
