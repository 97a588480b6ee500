#!/bin/sh
# Writes bench/RESULTS.md, bench/benchmarks.png, bench/escala.png and bench/graus.png from one
# session's runs:
#   - the DIMACS graphs of data/ over ten pinned seconds (bench/experimento.sh), beside
#     their best known counts and DSATUR (bench/campanha.py dsatur); each run's colouring is
#     written and checked by tools/verifica_coloracao.py against the count it reports;
#   - this commit against an earlier one (--antes REV, by default the last commit before the
#     search's tables followed the colours in use), both built from git here and run in turn,
#     A B A B: benchmark, power-law, preferential-attachment, star and sparse graphs, and a sweep
#     of the largest degree at a fixed vertex and edge count;
#   - the phases of a run, and generated graphs of growing size up to 10^7 vertices.
# Both programs run with the clock pinned to one second (tools/relogio_fixo.cpp, preloaded), so
# they make the same moves: wherever both print a report, the reports must be the same but for
# the time, or the script stops. Takes about twenty minutes.
#
#   bench/resultados.sh [--antes REV]
#
# Needs a git clone that holds REV (it is built from `git archive REV`): in a shallow clone,
# run `git fetch --unshallow` first, or give a REV that the clone holds. Needs cmake, g++,
# /usr/bin/time and Python 3 with matplotlib (bench/campanha.py graficos draws the plots
# and writes the benchmark table); as root, it installs what is missing with apt-get
# (tools/deps.sh), after a line that says so. A run of this commit that prints no report stops
# the script: no figure is taken from it. A run of REV that refuses a graph or is stopped at its
# time limit is said so in the tables and marked in the plots.
set -eu
uso="usage: bench/resultados.sh [--antes REV]
Rewrites bench/RESULTS.md and its plots from one session's runs (about forty minutes): the
DIMACS graphs of data/, this commit against REV, both built from git, and both against a floor
program that only reads, builds rows and colours first-fit (bench/campanha.py piso).
  --antes REV  the earlier commit (default 7528fc3)
  -h, --help   print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/../tools/uso.sh"
ajuda "$@"
antes=7528fc3
if [ $# -gt 0 ]; then
  case "$1" in
  --antes)
    [ $# -ge 2 ] || erro_de_uso "--antes needs a commit"
    [ $# -eq 2 ] || erro_de_uso "$3: an argument too many"
    ;;
  *) erro_de_uso "$1: unknown option" ;;
  esac
  antes=$2
fi
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
dados="${QUILVAR_DADOS_COMPARTILHADOS:-$raiz/data}"
echo "resultados.sh: needs cmake, g++, /usr/bin/time and Python 3" \
  "with matplotlib (for the plots), and commit $antes in this clone; installs what is missing" >&2
[ -d "$dados" ] || { echo "resultados.sh: $dados not found" >&2; exit 1; }
commitPresente resultados.sh "$antes" || exit 1
[ -x /usr/bin/time ] || "$raiz/tools/deps.sh" "for /usr/bin/time, which reads peak memory" time
"$raiz/tools/deps.sh" "to build quilvar and the measuring driver"
# The Python with matplotlib: python3, or Debian's own where python3 is another.
acha_python() {
  for python in python3 /usr/bin/python3; do
    "$python" -c "import matplotlib" 2>/dev/null && return 0
  done
  return 1
}
acha_python ||
  "$raiz/tools/deps.sh" "for matplotlib (the plots)" python3 python3-matplotlib
acha_python || {
  echo "resultados.sh: no Python 3 here imports matplotlib" >&2
  exit 1
}

# This commit's quilvar and measuring driver (the preset resultados), and the earlier commit's,
# all reading grafo.col from their working directory; the library that pins the clock. The
# earlier commit is built by its own CMakeLists.txt, which may predate the presets.
constroi -q resultados quilvar medida gera_grafo relogio_fixo
constroi -q resultados busca_bench 2>/dev/null || true
obra="$obras/resultados"
constroiCommit "$antes" "$obras/resultados-antes" quilvar medida
relogio="$obra/relogio_fixo.so"
novo="$obra/quilvar"
velho="$obras/resultados-antes/quilvar"
medida="$obra/bench/medida"
medidaAntes="$obras/resultados-antes/bench/medida"
gera="$obra/bench/gera_grafo"
segundo=1000

mediana() { "$raiz/tools/mediana.sh"; }
# relatou: whether the last run (roda) printed its report.
relatou() { grep -q '^Tempo: ' "$tmp/roda/saida"; }
# exige_relatorio WHO GRAPH: stops the script, with the run's output, when the last run printed
# no report: a run that was refused or stopped is never a figure.
exige_relatorio() {
  relatou && return 0
  echo "resultados.sh: $1 printed no report on $2:" >&2
  cat "$tmp/roda/saida" >&2
  exit 1
}

# guarda <side>: keeps the report of the last run, the time aside, as $tmp/relatorio-<side>
guarda() { grep -v '^Tempo: ' "$tmp/roda/saida" >"$tmp/relatorio-$1" || true; }
# confere <graph>: stops the script unless the last reports of the two programs are the same
confere() {
  if ! cmp -s "$tmp/relatorio-antes" "$tmp/relatorio-novo"; then
    echo "resultados.sh: $antes and this commit printed different reports on $1:" >&2
    diff "$tmp/relatorio-antes" "$tmp/relatorio-novo" >&2 || true
    exit 1
  fi
  echo "$1" >>"$tmp/conferidos"
}
: >"$tmp/conferidos"

# par <graph> <pairs>: A B A B runs of the earlier and this quilvar, their reports compared;
# medians in $tmp/par
par() {
  : >"$tmp/a"
  : >"$tmp/b"
  i=0
  while [ "$i" -lt "$2" ]; do
    roda "$velho" "$1" >>"$tmp/a"
    exige_relatorio "$antes" "$1"
    guarda antes
    roda "$novo" "$1" >>"$tmp/b"
    exige_relatorio "this commit" "$1"
    guarda novo
    confere "$1"
    i=$((i + 1))
  done
  for coluna in 1 2 3; do
    echo "$(awk -v c=$coluna '{print $c}' "$tmp/a" | mediana) $(awk -v c=$coluna '{print $c}' "$tmp/b" | mediana)"
  done >"$tmp/par"
}
campo() { sed -n "${1}p" "$tmp/par" | awk -v c="$2" '{print $c}'; }
# razao A B: A / B, or "-" when either is not a figure.
razao() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    if (a !~ /^[0-9.]+$/ || b !~ /^[0-9.]+$/ || b == 0) print "-"; else printf "%.1f", a / b }'
}

set -- "$dados"/*.col
total=$#
echo "resultados.sh: benchmark graphs: $total graphs, ten runs each, then DSATUR" >&2
# A line per graph once its first run is over; the runs' own lines are kept in $tmp/progresso.
{
  "$raiz/bench/experimento.sh" -j 1 --segundos 1-10 --saida "$obra" --coloracoes "$@" 2>&1 >/dev/null ||
    echo "resultados.sh: bench/experimento.sh failed with status $?"
} | tee "$tmp/progresso" | {
  # Read line by line as the runs end, so that each graph is shown when its first run is over
  # (a filter such as awk would hold its input in a buffer).
  n=0
  visto=""
  while IFS= read -r linha; do
    case $linha in
    "experimento: "*" second "*)
      grafo=${linha#experimento: }
      grafo=${grafo%% *}
      if [ "$grafo" != "$visto" ]; then
        visto=$grafo
        n=$((n + 1))
        echo "resultados.sh: graph $n of $total: $grafo"
      fi
      ;;
    "resultados.sh: "* | "experimento.sh: "*failed* | "experimento.sh: "*second*) echo "$linha" ;;
    esac
  done
} >&2
if grep -q "^resultados.sh: bench/experimento.sh failed" "$tmp/progresso"; then
  cat "$tmp/progresso" >&2
  exit 1
fi
"$python" "$raiz/bench/campanha.py" dsatur --saida "$obra/dsatur.csv" -- "$@"

echo "resultados.sh: against $antes" >&2
grafo1000="$dados/DSJC1000.5.col"
# medidas <graph> <pairs>: A B B A A B ... runs of the earlier and this measuring driver, each
# first in every other pair, so that neither gains by its place; the medians of their columns,
# one line each, in $tmp/ma and $tmp/mb
medidas() {
  : >"$tmp/la"
  : >"$tmp/lb"
  i=0
  while [ "$i" -lt "$2" ]; do
    if [ $((i % 2)) -eq 0 ]; then
      "$medidaAntes" "$1" $segundo >>"$tmp/la"
      "$medida" "$1" $segundo >>"$tmp/lb"
    else
      "$medida" "$1" $segundo >>"$tmp/lb"
      "$medidaAntes" "$1" $segundo >>"$tmp/la"
    fi
    # the same run: size, bound, colours, value, conflicts, improvements and iterations
    if [ "$(tail -1 "$tmp/la" | cut -d' ' -f1-9)" != "$(tail -1 "$tmp/lb" | cut -d' ' -f1-9)" ]; then
      echo "resultados.sh: the measuring drivers of $antes and this commit ran apart on $1" >&2
      exit 1
    fi
    i=$((i + 1))
  done
  for lado in a b; do
    linha=""
    for coluna in $(seq 1 18); do
      linha="$linha $(awk -v c="$coluna" '{print $c}' "$tmp/l$lado" | mediana)"
    done
    echo "${linha# }" >"$tmp/m$lado"
  done
}
coluna() { awk -v c="$2" '{print $c}' "$tmp/m$1"; }
porIteracao() { awk '{printf "%.2f", $13 * 1000 / $9}' "$tmp/m$1"; }
# 61 pairs: a run takes tens of milliseconds, and its search half a millisecond, which 21 runs
# on a shared machine still leave to chance (6.06 against 5.34 us an iteration in one sitting,
# 4.51 against 5.26 in the next, where 41 interleaved runs alone gave 6.62 against 6.09).
medidas "$grafo1000" 61
tempo1000a=$(coluna a 14) tempo1000b=$(coluna b 14)
iter1000a=$(porIteracao a) iter1000b=$(porIteracao b)
fases1000a=$(cat "$tmp/ma") f1000=$(cat "$tmp/mb")
par "$grafo1000" 5
p1000a=$(campo 1 1) p1000b=$(campo 1 2)

# sozinho <graph> <runs> [limit s]: this quilvar alone, medians, and one run of the earlier one,
# which may refuse the graph or not finish it: "<wall s> <peak MiB> | <what the earlier one did>"
sozinho() {
  : >"$tmp/s"
  i=0
  while [ "$i" -lt "$2" ]; do
    roda "$novo" "$1" >>"$tmp/s"
    exige_relatorio "this commit" "$1"
    i=$((i + 1))
  done
  proprio="$(awk '{print $1}' "$tmp/s" | mediana) $(awk '{print $2}' "$tmp/s" | mediana | awk '{printf "%.0f", $1 / 1024}')"
  guarda novo
  velhoRun=$(roda "$velho" "$1" "${3:-120}")
  if grep -q '^Tempo: ' "$tmp/roda/saida"; then
    guarda antes
    confere "$1"
    outro="$(echo "$velhoRun" | awk '{printf "%s s, %.0f MiB", $1, $2 / 1024}')"
  elif [ -s "$tmp/roda/saida" ]; then
    outro="refused: $(head -1 "$tmp/roda/saida")"
  else
    outro="stopped after ${3:-120} s without a report"
  fi
  echo "$proprio | $outro"
}
mib() { awk -v k="$1" 'BEGIN { if (k !~ /^[0-9.]+$/) print "-"; else printf "%.0f", k / 1024 }'; }
"$gera" potencia 1100000 2900000 2.1 30000 1 >"$tmp/potencia.col"
"$gera" estrela 1000000 >"$tmp/estrela.col"
"$gera" preferencial 300000 5 1 >"$tmp/preferencial.col"
potencia=$(sozinho "$tmp/potencia.col" 5)
grauPotencia=$("$medida" "$tmp/potencia.col" $segundo | tee "$tmp/mpot" | awk '{print $3 - 1}')
estrela=$(sozinho "$tmp/estrela.col" 5)
"$medida" "$tmp/estrela.col" $segundo >"$tmp/mestrela"
par "$tmp/preferencial.col" 5
pbaa=$(campo 1 1) pbab=$(campo 1 2) mbaa=$(campo 2 1) mbab=$(campo 2 2)
"$gera" esparso 1000000 1000000 >"$tmp/esparso-1e6.col"
par "$tmp/esparso-1e6.col" 5
p1e6a=$(campo 1 1) p1e6b=$(campo 1 2) m1e6a=$(campo 2 1) m1e6b=$(campo 2 2)
primeiroAjuste=$("$obra/bench/busca_bench" --benchmark_filter='initial|first-fit' \
  --benchmark_format=csv 2>/dev/null | awk -F, '/^"(initial|first-fit)/ {gsub(/"/, "", $1); print $1, $3}')
# ajuste <graph name> <earlier driver's line>: the initial colouring's time, first-fit's (ms),
# their ratio, and the earlier commit's initial colouring and its ratio to the same first-fit
ajuste() {
  antesInicial=$(echo "$2" | awk '{print $12}')
  echo "$primeiroAjuste" | awk -v g="$1" -v v="$antesInicial" '
    $1 == "initial/" g {a = $2} $1 == "first-fit/" g {b = $2}
    END { if (b > 0) printf "%.2f ms | %.2f ms | %.2f | %.2f ms | %.2f", a, b, a / b, v, v / b
          else print "- | - | - | - | -" }'
}

echo "resultados.sh: the largest degree" >&2
# n = 200000 and m = 10^6 Chung-Lu edges, exponent 2.1, vertex 1 expecting the degree given
: >"$tmp/graus"
echo "largest_degree,commit,process_s,peak_mib,outcome" >"$tmp/graus.csv"
for grau in 50 300 2000 12000 60000; do
  "$gera" potencia 200000 1000000 2.1 $grau 1 >"$tmp/grau.col"
  maior=$("$medida" "$tmp/grau.col" $segundo | awk '{print $3 - 1, $5}')
  linha=$(sozinho "$tmp/grau.col" 3 60)
  echo "$grau $maior $linha" >>"$tmp/graus"
  # This commit's medians, then what the earlier one did: "X s, Y MiB", refused or stopped.
  echo "$maior $linha" | awk -v antes="$antes" '{
      g = $1; printf "%s,this commit,%s,%s,ok\n", g, $3, $4
      outro = $0; sub(/^[^|]*[|] /, "", outro)
      if (outro ~ /^[0-9.]+ s, [0-9]+ MiB$/) { split(outro, c, " "); printf "%s,%s,%s,%s,ok\n", g, antes, c[1], c[3] }
      else if (outro ~ /^refused/) printf "%s,%s,,,refused\n", g, antes
      else printf "%s,%s,60,,stopped\n", g, antes
    }' >>"$tmp/graus.csv"
  echo "resultados.sh: largest degree $(echo "$maior" | cut -d' ' -f1) done" >&2
done

echo "resultados.sh: phases and scaling" >&2
# fases <graph> <runs>: medians of the measuring driver's columns, one line
fases() {
  : >"$tmp/fases"
  i=0
  while [ "$i" -lt "$2" ]; do
    "$medida" "$1" $segundo >>"$tmp/fases"
    i=$((i + 1))
  done
  linha=""
  for coluna in $(seq 1 18); do
    linha="$linha $(awk -v c="$coluna" '{print $c}' "$tmp/fases" | mediana)"
  done
  echo "${linha# }"
}
f1e6=$(fases "$tmp/esparso-1e6.col" 3)
fpot=$(cat "$tmp/mpot")
festrela=$(cat "$tmp/mestrela")
f1e6a=$("$medidaAntes" "$tmp/esparso-1e6.col" $segundo)
: >"$tmp/escala"
for caso in "esparso 1000" "esparso 10000" "esparso 100000" "esparso 1000000" "esparso 10000000" \
  "denso 250" "denso 500" "denso 1000" "denso 2000"; do
  # shellcheck disable=SC2086 # the kind and the size, split at the blank
  set -- $caso
  arquivo="$tmp/$1-$2.col"
  [ -f "$arquivo" ] || "$gera" "$1" "$2" "$2" >"$arquivo"
  linha=$("$medida" "$arquivo" $segundo)
  # The first 18 figures, as the earlier driver prints them: the columns of $tmp/escala below
  # are taken by position (process_ms, the 19th, is left out).
  linha=$(printf '%s\n' "$linha" | cut -d' ' -f1-18)
  novoProcesso=$(roda "$novo" "$arquivo")
  exige_relatorio "this commit" "$1 $2"
  guarda novo
  velhoProcesso=$(roda "$velho" "$arquivo")
  # The earlier commit may refuse the graph (its tables are n x the colour bound) or be stopped:
  # then its figures are "-", and the plot marks it.
  if relatou; then
    guarda antes
    confere "$1 $2"
    desfecho=ok
  else
    [ -s "$tmp/roda/saida" ] && desfecho=refused || desfecho=stopped
    velhoProcesso="- - -"
  fi
  echo "$1 $linha $novoProcesso $velhoProcesso $desfecho" >>"$tmp/escala"
  if [ "$2" -eq 10000000 ]; then
    f1e7="$linha"
    f1e7a=$("$medidaAntes" "$arquivo" $segundo) || f1e7a=""
  fi
  rm -f "$arquivo"
  echo "resultados.sh: $1 $2 done" >&2
done
p1e7=$(awk '$1 == "esparso" && $2 == 10000000 {print $20}' "$tmp/escala")
m1e7=$(awk '$1 == "esparso" && $2 == 10000000 {printf "%.2f", $21 / 1048576}' "$tmp/escala")
p1e7a=$(awk '$1 == "esparso" && $2 == 10000000 {print $23}' "$tmp/escala")
m1e7a=$(awk '$1 == "esparso" && $2 == 10000000 {if ($24 == "-") print "-"; else printf "%.2f", $24 / 1048576}' "$tmp/escala")

# ---- the whole run against the floor (bench/campanha.py piso) ----
echo "resultados.sh: against the floor" >&2
# The generated graphs go to QUILVAR_GRAFOS when it names a folder (kept, and reused by later
# runs), else to a temporary one.
grafosPiso=${QUILVAR_GRAFOS:-$tmp/piso}
mkdir -p -- "$grafosPiso"
python3 "$raiz/bench/campanha.py" piso --antes "$antes" --pasta "$grafosPiso" \
  --saida "$tmp/piso.md" --figuras "$tmp/piso.csv" || {
  echo "resultados.sh: bench/campanha.py piso failed: no figures written" >&2
  exit 1
}

# ---- the benchmark table and the plots (bench/campanha.py graficos) ----
"$python" "$raiz/bench/campanha.py" graficos benchmarks "$obra/experimento.csv" \
  "$dados/best-known.txt" "$obra/dsatur.csv" "$raiz/bench/benchmarks.png" >"$tmp/benchmarks.md"
resumo=$(grep '^SUMMARY' "$tmp/benchmarks.md")
grep -v '^SUMMARY' "$tmp/benchmarks.md" >"$tmp/benchmarks.tab"
# shellcheck disable=SC2086 # the summary's figures, split at the blanks
set -- $resumo
execucoes=$2 mantidas=$3 grafos=$4 dsaturMenos=$5 empates=$6 dsaturMais=$7 verificadas=$8

# The generated graphs: this commit's whole process and peak memory, and the earlier one's, or
# what became of its run.
awk -v antes="$antes" 'BEGIN { print "kind,n,commit,process_s,peak_mib,outcome" }
  {
    k = ($1 == "esparso") ? "sparse" : "dense"
    printf "%s,%s,this commit,%s,%.1f,ok\n", k, $2, $20, $21 / 1024
    if ($26 == "ok") printf "%s,%s,%s,%s,%.1f,ok\n", k, $2, antes, $23, $24 / 1024
    else printf "%s,%s,%s,%s,,%s\n", k, $2, antes, ($26 == "stopped") ? 600 : "", $26
  }' "$tmp/escala" >"$tmp/escala.csv"
"$python" "$raiz/bench/campanha.py" graficos escala "$tmp/escala.csv" "$raiz/bench/escala.png"
"$python" "$raiz/bench/campanha.py" graficos graus "$tmp/graus.csv" "$raiz/bench/graus.png"

fasesLinha() {  # fasesLinha <name> <medida line>
  echo "$2" | awk -v g="$1" '{printf "| %s | %.1f | %.1f | %.2f | %.2f | %.2f | %.1f | %.1f | %.1f |\n", g, $10, $11, $12, $13, $14, $15, $16, $18 / 1024}'
}

{
  echo "# Results"
  echo
  echo "Written by \`bench/resultados.sh\` on $(date -u +%Y-%m-%d), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"
  echo "$(nproc) cores as nproc counts them, one used; default portable build (-O3, no -march; the row scans pick AVX2 at"
  echo "run time where the processor has it). All figures come from this one session. The machine is"
  echo "shared: absolute times move by about 30% from run to run, so compare ratios."
  echo
  echo "## The DIMACS benchmark graphs"
  echo
  echo "quilvar over ten runs with the clock pinned to the seconds 1 to 10 (\`bench/experimento.sh\`;"
  echo "the shuffles and tenures depend only on the second), beside the best known count"
  echo "(\`data/best-known.txt\`) and DSATUR (\`bench/campanha.py dsatur\`: the vertex with the most"
  echo "distinct colours among its neighbours next, ties to the larger degree, then the smaller number;"
  echo "reading left out of its time)."
  echo
  cat "$tmp/benchmarks.tab"
  echo
  echo "Each run of the table also wrote its best colouring (\`bench/medida --coloracao\`), and"
  echo "\`tools/verifica_coloracao.py\`, which shares no code with quilvar, checked that every vertex"
  echo "has one colour, that no edge line of the graph joins two vertices of one colour and that the"
  echo "colours number what the run reported (\`bench/experimento.sh --coloracoes\`, which stops at"
  echo "the first run that fails): $verificadas of the $execucoes runs verified."
  echo
  echo "![each run's initial and final colours per graph, beside the best known count and DSATUR](benchmarks.png)"
  echo
  echo "What the figures show: in $mantidas of the $execucoes runs the search ends with the colour count"
  echo "of its initial colouring, which it improves only when a move empties a colour without creating"
  echo "a conflict; so the count that quilvar reports is in effect that of its randomised colouring by"
  echo "classes. DSATUR uses fewer colours than quilvar's best run on $dsaturMenos of the $grafos graphs,"
  echo "as many on $empates and more on $dsaturMais. Neither reaches the best known count on the harder graphs."
  echo
  echo "## The whole run against a floor program"
  echo
  echo "The floor (\`bench/piso\`, code of its own) reads the whole file with read(), parses the"
  echo "numbers with std::from_chars, builds ascending rows by counting sort and colours first-fit"
  echo "in vertex order: what any colouring program must at least do. The targets: the whole"
  echo "process within 1.5x of the floor's wall time (aim 1.2x) and within 3x of its peak memory"
  echo "(aim 2x), and the search's time per iteration on DSJC1000.5 no worse than \`$antes\`'s."
  echo
  sed 's/^## /### /' "$tmp/piso.md"
  echo
  echo "## Against the commit before this work"
  echo
  echo "\`$antes\` and this commit, both built from git in this session and run in turn, A B A B,"
  echo "with the clock pinned, so both make the same moves: on each of the $(wc -l <"$tmp/conferidos") runs in turn in"
  echo "this session where both printed a report, the two reports were the same but for the time"
  echo "(the script stops at the first that differs). Medians of 5 pairs (61 for the"
  echo "measuring driver on DSJC1000.5, each of the two first in every other pair), or of 5 runs of this commit where \`$antes\` refuses the graph or cannot finish it"
  echo "(it then ran once: its tables are n x the colour bound). \"Tempo\" is the colouring as the"
  echo "program reports it; the search's time per iteration leaves out the initial colouring and"
  echo "takes in the first selection, which scans every row."
  echo
  echo "| graph | measure | $antes | this commit | ratio | target |"
  echo "|---|---|---|---|---|---|"
  echo "$potencia" | awk -F' [|] ' -v g="$grauPotencia" '{split($1, n, " "); printf "| power law (Chung-Lu), 1.1 x 10^6 vertices, 2.9 x 10^6 edges, largest degree %s | whole process | %s | %s s, %s MiB | | under 5 s within 1536 MiB |\n", g, $2, n[1], n[2]}'
  echo "$estrela" | awk -F' [|] ' '{split($1, n, " "); printf "| star, 10^6 vertices | whole process | %s | %s s, %s MiB | | under 2 s within 512 MiB |\n", $2, n[1], n[2]}'
  echo "| preferential attachment, 3 x 10^5 vertices, 5 edges each | whole process, s | $pbaa | $pbab | $(razao "$pbaa" "$pbab") | at least 4 |"
  echo "| preferential attachment | peak memory, MiB | $(mib "$mbaa") | $(mib "$mbab") | | under 300 |"
  echo "| DSJC1000.5 | Tempo, ms | $tempo1000a | $tempo1000b | $(razao "$tempo1000a" "$tempo1000b") | at least 1.5 |"
  echo "| DSJC1000.5 | search, microseconds per iteration | $iter1000a | $iter1000b | $(razao "$iter1000a" "$iter1000b") | at least 2 |"
  echo "| DSJC1000.5 | whole process, s | $p1000a | $p1000b | $(razao "$p1000a" "$p1000b") | |"
  echo "| sparse 10^6 vertices, degree 10 | whole process, s | $p1e6a | $p1e6b | $(razao "$p1e6a" "$p1e6b") | |"
  echo "| sparse 10^6 | peak memory, MiB | $(mib "$m1e6a") | $(mib "$m1e6b") | | |"
  echo "| sparse 10^7 vertices, degree 10 (one run each) | whole process, s | $p1e7a | $p1e7 | $(razao "$p1e7a" "$p1e7") | under 20 |"
  echo "| sparse 10^7 | peak memory, GiB | $m1e7a | $m1e7 | | within 6.5 |"
  echo
  echo "The initial colouring alone beside a plain first-fit pass over the same rows in the same"
  echo "vertex order, which is what its classes amount to within one second (\`bench/busca_bench\`,"
  echo "\`initial/...\` and \`first-fit/...\`; target: within 2x), and the initial colouring of"
  echo "\`$antes\` as its measuring driver times it (the phase table below) over the same first-fit:"
  echo
  echo "| graph | initial colouring | first-fit | ratio | $antes initial colouring | $antes ratio |"
  echo "|---|---|---|---|---|---|"
  echo "| DSJC1000.5 | $(ajuste DSJC1000.5 "$fases1000a") |"
  echo "| sparse 10^6, degree 10 | $(ajuste sparse-10^6-deg10 "$f1e6a") |"
  echo
  echo "## Cost against the largest degree"
  echo
  echo "Chung-Lu graphs of 200000 vertices and 10^6 edges, exponent 2.1, with vertex 1 expecting a"
  echo "growing degree, so that only the largest degree (and with it the colour bound) grows. Whole"
  echo "process, median of 3 runs of this commit; one run of \`$antes\`, stopped after 60 s."
  echo
  echo "| largest degree | colours | this commit, s | this commit, peak MiB | $antes |"
  echo "|---|---|---|---|---|"
  awk '{ outro = $0; sub(/^[^|]*[|] /, "", outro); printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, outro }' "$tmp/graus"
  echo
  echo "![time and memory against the largest degree](graus.png)"
  echo
  echo "## Where a run spends its time"
  echo
  echo "The measuring driver (\`bench/medida\`) times each phase: reading the edge lines, building"
  echo "the graph (the counting sort into rows and the neighbour sets), the initial colouring (up to"
  echo "the first scan of the search), the search, the report, and freeing the graph. Medians of 5"
  echo "runs (3 for 10^6, one for 10^7), milliseconds."
  echo
  echo "| graph | read | build | initial colouring | search | Tempo | report | teardown | peak MiB |"
  echo "|---|---|---|---|---|---|---|---|---|"
  fasesLinha "DSJC1000.5, $antes" "$fases1000a"
  fasesLinha DSJC1000.5 "$f1000"
  fasesLinha "sparse 10^6, $antes" "$f1e6a"
  fasesLinha "sparse 10^6" "$f1e6"
  fasesLinha "sparse 10^7, $antes" "$f1e7a"
  fasesLinha "sparse 10^7" "$f1e7"
  echo "| power law 1.1 x 10^6, $antes | $(echo "$potencia" | sed 's/^[^|]*| //') | | | | | | | |"
  fasesLinha "power law 1.1 x 10^6" "$fpot"
  echo "| star 10^6, $antes | $(echo "$estrela" | sed 's/^[^|]*| //') | | | | | | | |"
  fasesLinha "star 10^6" "$festrela"
  echo
  echo "## Generated graphs"
  echo
  echo "Sparse: 5n random edges (average degree 10). Dense: G(n, 0.5). Made by \`bench/gera_grafo\`."
  echo "Colouring as \"Tempo: \" reports it; process is the whole run of quilvar (wall clock, peak"
  echo "resident memory), beside \`$antes\`."
  echo
  echo "| graph | n | edges | colour bound | colours | iterations | read + build ms | colouring ms | evaluations/s | process s | peak MiB | $antes process s | $antes peak MiB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  awk '{k = ($1 == "esparso") ? "sparse" : "dense"; vs = ($23 == "-") ? "-" : sprintf("%.2f", $23); vm = ($24 == "-") ? "-" : sprintf("%.1f", $24 / 1024)
        printf "| %s | %d | %d | %d | %d | %d | %.1f | %.1f | %.3g | %.2f | %.1f | %s | %s |\n", k, $2, $3, $4, $6, $10, $11 + $12, $15, $18, $20, $21 / 1024, vs, vm}' "$tmp/escala"
  echo
  echo "![time and memory against n](escala.png)"
} >"$raiz/bench/RESULTS.md"
echo "resultados.sh: wrote bench/RESULTS.md, bench/benchmarks.png, bench/escala.png and bench/graus.png" >&2
