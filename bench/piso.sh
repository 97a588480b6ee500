#!/bin/sh
# Measures quilvar's whole run (read, build, colour, report) against a floor, bench/piso, which
# only reads the file, builds the rows and colours first-fit: quilvar of this commit (A), of an
# earlier one (B, by default 7528fc3) and the floor (C), run in turn, A B C A B C ..., N times
# per graph (5, or 3 when a run of the first round took over 10 s, or 15 when every run of it
# took under 0.1 s), wall time and peak memory by
# /usr/bin/time. Both quilvars run with the clock pinned (tools/relogio_fixo.cpp). Every run
# must print its report: one that does not is a failure, shown in its cell, and ends the
# script with status 1 once the tables are written. Then the phases of this commit's run, by
# its measuring driver (bench/medida: read, build, initial colouring, search), beside the
# floor's (read and parse, rows, first-fit) and, where bench/piso was built with Boost, Boost's
# compressed_sparse_row_graph and sequential_vertex_coloring.
#
#   bench/piso.sh [--antes REV] [--vezes N] [--pasta DIR] [GRAPH...]
#
# Writes the Markdown tables on standard output; a line per run on standard error. GRAPH is a
# path to a DIMACS file (holding a "/" or ending in ".col"), or one of these names, generated
# by bench/gera_grafo (the command beside each) into DIR, or a temporary folder removed at the
# end; a graph already in DIR is used as it is:
#   dsjc1000.5      DSJC1000.5.col of the folder $QUILVAR_DADOS (data/ by default)
#   denso-1000      gera_grafo denso 1000 1           (G(1000, 0.5), as DSJC1000.5 is drawn)
#   esparso-1e6     gera_grafo esparso 1000000 1      (degree 10)
#   esparso-1e7     gera_grafo esparso 10000000 1
#   potencia-1.1e6  gera_grafo potencia 1100000 2900000 2.1 20000 1   (Chung-Lu)
#   estrela-1e6     gera_grafo estrela 1000000
#   preferencial-3e5  gera_grafo preferencial 300000 5 1
#   social          gera_grafo potencia 4800000 69000000 2.3 20000 5
# By default all of them but denso-1000. Needs a git clone that holds REV, cmake, g++ and
# /usr/bin/time; as root, it installs what is missing with apt-get (tools/deps.sh).
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
# The usage line, the text at the top of this script, and the options.
ajuda() {
  echo "usage: bench/piso.sh [--antes REV] [--vezes N] [--pasta DIR] [GRAPH...]"
  sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' | grep -v '^ *bench/piso.sh \['
  echo "  -h, --help  print this text"
}
uso() {
  ajuda >&2
  exit 2
}
antes=7528fc3
vezes=""
pasta=""
while [ $# -gt 0 ]; do
  case "$1" in
  -h | --help)
    ajuda
    exit 0
    ;;
  --antes)
    if [ $# -lt 2 ] || [ -z "$2" ]; then uso; fi
    antes=$2
    shift 2
    ;;
  --vezes)
    [ $# -ge 2 ] || uso
    case "$2" in
    "" | *[!0-9]* | 0*) uso ;;
    esac
    [ ${#2} -le 4 ] || uso
    vezes=$2
    shift 2
    ;;
  --pasta)
    if [ $# -lt 2 ] || [ -z "$2" ]; then uso; fi
    pasta=$2
    shift 2
    ;;
  --)
    shift
    break
    ;;
  -*) uso ;;
  *) break ;;
  esac
done
[ $# -gt 0 ] || set -- dsjc1000.5 esparso-1e6 esparso-1e7 potencia-1.1e6 estrela-1e6 \
  preferencial-3e5 social
dados=${QUILVAR_DADOS:-$raiz/data}

# comando NAME: the arguments of gera_grafo that make the named graph; status 1 for no such name.
comando() {
  case "$1" in
  denso-1000) echo "denso 1000 1" ;;
  esparso-1e6) echo "esparso 1000000 1" ;;
  esparso-1e7) echo "esparso 10000000 1" ;;
  potencia-1.1e6) echo "potencia 1100000 2900000 2.1 20000 1" ;;
  estrela-1e6) echo "estrela 1000000" ;;
  preferencial-3e5) echo "preferencial 300000 5 1" ;;
  social) echo "potencia 4800000 69000000 2.3 20000 5" ;;
  *) return 1 ;;
  esac
}
# Every input before any build: a file that is missing, or a name that is none of the list.
for grafo in "$@"; do
  case "$grafo" in
  */* | *.col)
    [ -f "$grafo" ] || { printf '%s\n' "piso.sh: $grafo: no such file" >&2; exit 1; }
    ;;
  dsjc1000.5)
    [ -f "$dados/DSJC1000.5.col" ] || {
      printf '%s\n' "piso.sh: $dados/DSJC1000.5.col: no such file (set QUILVAR_DADOS to its folder)" >&2
      exit 1
    }
    ;;
  *)
    comando "$grafo" >/dev/null || { printf '%s\n' "piso.sh: $grafo: no such graph" >&2; uso; }
    ;;
  esac
done
commitPresente piso.sh "$antes" || exit 1
if [ -n "$pasta" ]; then
  mkdir -p -- "$pasta" 2>/dev/null || {
    printf '%s\n' "piso.sh: $pasta: cannot make the folder" >&2
    exit 1
  }
  pasta=$(cd -- "$pasta" && pwd)
else
  pasta="$tmp/grafos"
  mkdir -p -- "$pasta"
fi
[ -x /usr/bin/time ] || "$raiz/tools/deps.sh" "for /usr/bin/time, which reads peak memory" time
"$raiz/tools/deps.sh" "to build quilvar, its measuring driver and the floor"

echo "piso.sh: building this commit and $antes" >&2
constroi -q resultados quilvar medida gera_grafo piso relogio_fixo
constroiCommit "$antes" "$obras/piso-antes" quilvar
obra="$obras/resultados"
novo="$obra/quilvar"
velho="$obras/piso-antes/quilvar"
piso="$obra/bench/piso"
medida="$obra/bench/medida"
gera="$obra/bench/gera_grafo"
relogio="$obra/relogio_fixo.so"
segundo=1000
comBoost=nao
"$piso" --boost "$raiz/data/DSJC125.1.col" >/dev/null 2>&1 && comBoost=sim

mediana() { "$raiz/tools/mediana.sh"; }
# coluna FILE C: the median of column C of FILE
coluna() { awk -v c="$2" '{print $c}' "$1" | mediana; }
razao() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# rodaPiso GRAPH [--boost]: one run of the floor; prints "<wall s> <peak KiB> <colours> <read
# ms> <rows ms> <colouring ms>", only the first two when it printed no line of figures (its
# output stays in $tmp/piso).
rodaPiso() {
  _inicio=$(date +%s%N)
  timeout 600 /usr/bin/time -f "%M" -o "$tmp/pico-piso" "$piso" ${2:+"$2"} "$1" \
    >"$tmp/piso" 2>&1 || true
  _fim=$(date +%s%N)
  echo "$(awk -v a="$_inicio" -v b="$_fim" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')" \
    "$(tail -1 "$tmp/pico-piso")" \
    "$(sed -n 's/^cores \([0-9]*\) leitura_ms \([0-9.]*\) linhas_ms \([0-9.]*\) coloracao_ms \([0-9.]*\)$/\1 \2 \3 \4/p' "$tmp/piso")"
}

# The colour count of the last run of a quilvar, from its report.
cores() { sed -n 's/.*K-coloracao do Grafo: \([0-9]*\)$/\1/p' "$tmp/roda/saida"; }

# celula SIDE: "<median wall s> s, <median peak MiB> MiB", or the failure
celula() {
  if [ -f "$tmp/falha-$1" ]; then
    sed 's/|/\\|/g' "$tmp/falha-$1"
  else
    echo "$(segundos "$(coluna "$tmp/$1" 1)") s, $(mib "$(coluna "$tmp/$1" 2)") MiB"
  fi
}
# parte SIDE C: the median of column C of the side's runs, "-" when one failed
parte() {
  if [ -f "$tmp/falha-$1" ]; then echo -; else coluna "$tmp/$1" "$2"; fi
}
# dois A B: A / B, "-" when either is
dois() {
  if [ "$1" = - ] || [ "$2" = - ]; then echo -; else razao "$1" "$2"; fi
}
# ms X, segundos X: X for the tables, "-" as it is
ms() {
  if [ "$1" = - ]; then echo -; else awk -v x="$1" 'BEGIN { printf (x < 10 ? "%.3g" : "%.1f"), x }'; fi
}
segundos() { awk -v x="$1" 'BEGIN { printf (x < 1 ? "%.3f" : "%.2f"), x }'; }

falhou=nao
: >"$tmp/tabela"
: >"$tmp/fases"
for grafo in "$@"; do
  case "$grafo" in
  */* | *.col)
    arquivo=$(cd -- "$(dirname -- "$grafo")" && pwd)/$(basename -- "$grafo")
    nome=$(basename -- "$grafo" .col)
    ;;
  dsjc1000.5)
    arquivo=$(cd -- "$dados" && pwd)/DSJC1000.5.col
    nome=DSJC1000.5
    ;;
  *)
    arquivo="$pasta/$grafo.col"
    nome=$grafo
    if [ ! -f "$arquivo" ]; then
      echo "piso.sh: generating $grafo: gera_grafo $(comando "$grafo")" >&2
      # shellcheck disable=SC2046 # the generator's arguments, split at blanks
      "$gera" $(comando "$grafo") >"$arquivo.parcial"
      mv -f -- "$arquivo.parcial" "$arquivo"
    fi
    ;;
  esac
  tamanho="$(sed -n 's/^p [^ ]* \([0-9]*\).*/\1/p;/^p /q' "$arquivo") vertices, $(grep -c '^e' "$arquivo" || true) edge lines"
  # One file of figures per program, a line per run; a program whose run fails is run no more
  # on this graph and its cell says why.
  for lado in a b c; do
    : >"$tmp/$lado"
    rm -f -- "$tmp/falha-$lado"
  done
  n=${vezes:-5}
  i=0
  while [ "$i" -lt "$n" ]; do
    i=$((i + 1))
    for lado in a b c; do
      [ -f "$tmp/falha-$lado" ] && continue
      if [ "$lado" = c ]; then
        linha=$(rodaPiso "$arquivo")
        if [ "$(echo "$linha" | wc -w)" -ne 6 ]; then
          motivo=$(head -1 "$tmp/piso" | cut -c1-80)
          echo "failed: ${motivo:-no figures}" >"$tmp/falha-$lado"
        fi
      else
        [ "$lado" = a ] && programa=$novo || programa=$velho
        linha=$(roda "$programa" "$arquivo")
        if [ "$(echo "$linha" | wc -w)" -ne 3 ]; then
          motivo=$(head -1 "$tmp/roda/saida" | cut -c1-80)
          echo "failed: ${motivo:-no report}" >"$tmp/falha-$lado"
        else
          linha="$linha $(cores)"
        fi
      fi
      if [ -f "$tmp/falha-$lado" ]; then
        falhou=sim
        printf '%s\n' "piso.sh: $nome, run $i, $lado: $(cat "$tmp/falha-$lado")" >&2
        continue
      fi
      echo "$linha" >>"$tmp/$lado"
      echo "piso.sh: $nome, run $i of $n, $lado: $(echo "$linha" | cut -d' ' -f1) s" >&2
    done
    # Fewer runs where a run of the first round took over 10 s; more where every run of it took
    # under 0.1 s, whose medians the machine's noise moves by more than their differences.
    if [ "$i" -eq 1 ] && [ -z "$vezes" ]; then
      if awk '$1 > 10 { longo = 1 } END { exit !longo }' "$tmp/a" "$tmp/b" "$tmp/c"; then
        n=3
      elif awk '$1 >= 0.1 { longo = 1 } END { exit longo }' "$tmp/a" "$tmp/b" "$tmp/c"; then
        n=15
      fi
    fi
  done
  wa=$(parte a 1) ma=$(parte a 2) wb=$(parte b 1) wc=$(parte c 1) mc=$(parte c 2)
  ka=$(parte a 4) kb=$(parte b 4) kc=$(parte c 3)
  rw=- rme=- rb=-
  [ "$wa" != - ] && [ "$wc" != - ] && rw=$(razao "$wa" "$wc") && rme=$(razao "$ma" "$mc")
  [ "$wa" != - ] && [ "$wb" != - ] && rb=$(razao "$wa" "$wb")
  echo "| $nome, $tamanho | $(celula a) | $(celula b) | $(celula c) | $rw | $rme | $rb | $ka / $kb / $kc | $n |" >>"$tmp/tabela"

  # The phases: this commit's measuring driver, the floor's own figures, Boost's.
  [ -f "$tmp/falha-a" ] && [ -f "$tmp/falha-c" ] && continue
  f=$n
  [ "$f" -gt 3 ] && f=3
  : >"$tmp/m"
  : >"$tmp/boost"
  j=0
  while [ "$j" -lt "$f" ]; do
    j=$((j + 1))
    if [ ! -f "$tmp/falha-a" ]; then
      "$medida" "$arquivo" $segundo >>"$tmp/m" 2>&1 || true
    fi
    if [ "$comBoost" = sim ]; then
      linha=$(rodaPiso "$arquivo" --boost)
      [ "$(echo "$linha" | wc -w)" -eq 6 ] && echo "$linha" >>"$tmp/boost"
    fi
    echo "piso.sh: $nome, phases $j of $f" >&2
  done
  if [ -f "$tmp/falha-a" ] || [ ! -s "$tmp/m" ] || [ "$(awk 'NF != 18' "$tmp/m" | wc -l)" -ne 0 ]; then
    le=- co=- ini=- bu=-
  else
    le=$(coluna "$tmp/m" 10) co=$(coluna "$tmp/m" 11) ini=$(coluna "$tmp/m" 12) bu=$(coluna "$tmp/m" 13)
  fi
  if [ -f "$tmp/falha-c" ]; then
    pl=- pr=- pc=-
  else
    pl=$(coluna "$tmp/c" 4) pr=$(coluna "$tmp/c" 5) pc=$(coluna "$tmp/c" 6)
  fi
  if [ -s "$tmp/boost" ]; then
    boost="$(ms "$(coluna "$tmp/boost" 5)") | $(ms "$(coluna "$tmp/boost" 6)") | $(coluna "$tmp/boost" 3)"
  else
    boost="- | - | -"
  fi
  echo "| $nome | $(ms "$le") | $(ms "$pl") | $(dois "$le" "$pl") | $(ms "$co") | $(ms "$pr") | $(dois "$co" "$pr") | $(ms "$ini") | $(ms "$pc") | $(dois "$ini" "$pc") | $(ms "$bu") | $boost |" >>"$tmp/fases"
done

echo "## quilvar against the floor"
echo
echo "This commit ($(git -C "$raiz" rev-parse --short HEAD)$(git -C "$raiz" diff --quiet HEAD -- 2>/dev/null || echo ', with changes not committed')), \`$antes\` and the floor (\`bench/piso\`), run in turn, A B C A B C ...;"
echo "medians of wall time (whole process) and peak resident memory; both quilvars with the clock"
echo "pinned to one second. Ratios of medians: now over the floor, now over \`$antes\`. Colours:"
echo "quilvar's report now / \`$antes\` / the floor's first-fit."
if cmp -s "$novo" "$velho"; then
  echo "The two quilvars are the same binary: their ratio is the noise of this machine."
fi
echo
echo "| graph | now | $antes | floor | now/floor, wall | now/floor, memory | now/$antes, wall | colours | runs |"
echo "|---|---|---|---|---|---|---|---|---|"
cat "$tmp/tabela"
echo
echo "## Phases, milliseconds"
echo
echo "quilvar's phases as its measuring driver times them (\`bench/medida\`: read the edge lines,"
echo "build the rows and neighbour sets, the initial colouring up to the first scan of the search,"
echo "the search) beside the floor's (read and parse, rows by counting sort, first-fit in vertex"
echo "order); medians of up to 3 runs. Boost: \`piso --boost\`, Boost's compressed_sparse_row_graph"
echo "built from the edges and its sequential_vertex_coloring (first-fit too, so the same count)."
echo
echo "| graph | quilvar read | floor read | ratio | quilvar build | floor rows | ratio | quilvar initial colouring | floor first-fit | ratio | quilvar search | Boost CSR | Boost colouring | Boost colours |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
cat "$tmp/fases"
if [ "$falhou" = sim ]; then
  echo "piso.sh: a run printed no report: see the cells that say failed" >&2
  exit 1
fi
