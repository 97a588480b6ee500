#!/bin/sh
# Runs the real search over each GRAPH once for every second of a range, with the clock pinned to
# that second through the program's clock seam, so that ten runs need not wait for ten calendar
# seconds. Each run is one measuring process (build/release/bench/medida): it reads, colours
# and reports as quilvar does, and is timed whole (wall clock; peak memory by /usr/bin/time).
# The usage text below (uso) lists the options.
#
# An experiment is its runs, one command line each, and their merge. A plain run makes them on
# -j N processes of this machine; --lista prints them, for GNU parallel or a Slurm job array,
# and --junta merges their outputs, found in any file below a folder. Each run writes one block
# on standard output (corrida): a first line that marks it, the graph's name, the second, the
# run's row of the CSV, and its colouring when asked; a run that fails writes nothing there. The
# merge takes the blocks in the order of the graphs given and of the seconds, whatever order
# they ran in, so that the CSV, the table and the colourings do not depend on how the runs were
# spread; only the measured times do. The colourings are checked at the merge, one checker
# process per graph for all of its colourings, as the checker costs mostly the reading of the
# graph.
#
# The files go into DIR under a lock (DIR/.experimento.lock), all at once: two experiments into
# one DIR leave the files of one of them, and a run that fails, or a stop before the merge, leaves
# those of an earlier experiment as they were. QUILVAR_MEDIDA names a medida built elsewhere (the
# script's test).
#
# A and B are whole numbers of at most 18 digits (leading zeros allowed), A <= B. Graphs are
# told apart by their names less ".col", compared as text, which must differ and hold none of
# "," "|" or a line feed, as they name rows of the CSV and the table.
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
uso() {
  cat <<'FIM'
usage: bench/experimento.sh [OPTION...] GRAPH...
       bench/experimento.sh --corrida [--coloracoes] GRAPH SECOND
Colours each GRAPH once for every second of a range, the clock pinned to it, and writes
DIR/experimento.csv (one row per run) and DIR/experimento.md (one row per graph).
  --segundos A-B  the seconds, whole numbers, A <= B (default 1-10)
  --saida DIR     where the files go (default build/experimento)
  --coloracoes    write each run's best colouring to DIR/coloracoes/GRAPH-SECOND.txt and
                  check it with tools/verifica_coloracao.py
  -j N            run N runs at once (default: the cores); the CSV, the table and the
                  colourings are those of -j 1, only the times differ
  --lista         print the runs, one command line each, for GNU parallel or Slurm
  --junta OUT     run nothing: merge the runs' outputs found in the files below OUT
  --corrida       one run, its output block on standard output (the lines of --lista)
  -h, --help      print this text
FIM
}
erro_de_uso() {
  uso >&2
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
# aspas TEXT: TEXT, which holds no line feed, quoted for sh as one word.
aspas() {
  printf "'%s'" "$(printf '%s\n' "$1" | sed "s/'/'\\\\''/g")"
}
primeiro=1
ultimo=10
saida="$obras/experimento"
coloracoes=nao
tarefas=$(nproc)
modo=experimento
junta=""
while [ $# -gt 0 ]; do
  case "$1" in
  -h | --help)
    uso
    exit 0
    ;;
  --segundos)
    [ $# -ge 2 ] || erro_de_uso
    primeiro=$(natural "${2%-*}") || erro_de_uso
    ultimo=$(natural "${2#*-}") || erro_de_uso
    [ "$primeiro" -le "$ultimo" ] || erro_de_uso
    shift 2
    ;;
  --saida)
    [ $# -ge 2 ] || erro_de_uso
    saida=$2
    shift 2
    ;;
  --coloracoes)
    coloracoes=sim
    shift
    ;;
  -j)
    [ $# -ge 2 ] || erro_de_uso
    tarefas=$(natural "$2") || erro_de_uso
    [ "$tarefas" -ge 1 ] || erro_de_uso
    shift 2
    ;;
  --lista | --corrida)
    modo=${1#--}
    shift
    ;;
  --junta)
    [ $# -ge 2 ] || erro_de_uso
    modo=junta
    junta=$2
    shift 2
    ;;
  --)
    shift
    break
    ;;
  -*) erro_de_uso ;;
  *) break ;;
  esac
done
[ $# -gt 0 ] || erro_de_uso
nl='
'
# nome GRAPH: the name of GRAPH's rows, its file name less ".col".
nome() {
  _nome=$(basename -- "$1" .col; echo x)
  printf '%s\n' "${_nome%?x}"
}
# The first line of a run's output block.
marca="quilvar-experimento-corrida 1"
header="graph,second,vertices,edges,colour_bound,initial_colours,colours,objective,conflicts,improvements,iterations,read_ms,build_ms,initial_ms,search_ms,tempo_ms,report_ms,teardown_ms,evaluations_per_s,process_s,peak_kib,verified"

[ -x /usr/bin/time ] || "$raiz/tools/deps.sh" "for /usr/bin/time, which times each run" time
# acha_medida [se-falta]: sets medida to the measuring driver, which it builds; with se-falta,
# only when it is missing (the runs of --lista, whose driver --lista built where it ran).
acha_medida() {
  if [ -n "${QUILVAR_MEDIDA:-}" ]; then
    medida=$QUILVAR_MEDIDA
    return
  fi
  medida="$obras/release/bench/medida"
  [ "${1:-}" = se-falta ] && [ -x "$medida" ] && return
  "$raiz/tools/deps.sh" "to build the measuring driver"
  constroi -q release medida
}

# valida GRAPH: GRAPH is a file whose name can name rows, and whose path a line of --lista holds.
valida() {
  [ -f "$1" ] || { printf '%s\n' "experimento.sh: $1: no such file" >&2; exit 1; }
  case "$(nome "$1")" in
  *[,\|]* | *"$nl"*)
    printf '%s\n' \
      "experimento.sh: $1: a name with \",\", \"|\" or a line feed cannot name a row" >&2
    exit 2
    ;;
  esac
  case "$1" in
  *"$nl"*)
    printf '%s\n' "experimento.sh: $1: a path with a line feed cannot be a line of the runs" >&2
    exit 2
    ;;
  esac
}

# ---- one run ----
if [ "$modo" = corrida ]; then
  [ $# -eq 2 ] || erro_de_uso
  grafo=$1
  segundo=$(natural "$2") || erro_de_uso
  valida "$grafo"
  nome=$(nome "$grafo")
  acha_medida se-falta
  # Not to be taken for an option of the driver.
  case "$grafo" in
  -*) grafo=./$grafo ;;
  esac
  set -- "$grafo" "$segundo"
  [ "$coloracoes" = sim ] && set -- "$@" --coloracao "$tmp/coloracao"
  inicio=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$tmp/tempo" "$medida" "$@" >"$tmp/linha" || {
    printf '%s\n' "experimento.sh: $grafo, second $segundo: the run failed:" >&2
    cat "$tmp/linha" >&2
    exit 1
  }
  processo=$(awk -v a="$inicio" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  pico=$(tail -1 "$tmp/tempo")
  # A line of 18 numbers, or the run is a failure: no figure is made up from a short line.
  LC_ALL=C awk 'NR == 1 && NF == 18 {
      for (i = 1; i <= NF; i++) if ($i !~ /^[-+]?[0-9]+([.][0-9]*)?([eE][-+]?[0-9]+)?$/) exit 1
      ok = 1
    }
    END { exit !ok }' "$tmp/linha" || {
    printf '%s\n' "experimento.sh: $grafo, second $segundo: the driver printed no figures:" >&2
    cat "$tmp/linha" >&2
    exit 1
  }
  read -r n m k ci c fo cf mel it le co ini bu te re de av _ <"$tmp/linha"
  case "$pico" in
  "" | *[!0-9]*)
    printf '%s\n' "experimento.sh: $grafo, second $segundo: no peak memory from /usr/bin/time" >&2
    exit 1
    ;;
  esac
  {
    printf '%s\n' "$marca" "$nome" "$segundo"
    printf '%s\n' "$nome,$segundo,$n,$m,$k,$ci,$c,$fo,$cf,$mel,$it,$le,$co,$ini,$bu,$te,$re,$de,$av,$processo,$pico"
    if [ "$coloracoes" = sim ]; then
      echo "coloracao $(wc -l <"$tmp/coloracao")"
      cat "$tmp/coloracao"
    else
      echo "coloracao -"
    fi
    echo fim
  } >"$tmp/bloco"
  cat "$tmp/bloco"
  printf '%s\n' "experimento: $nome second $segundo: $c colours (initial $ci), objective $fo, $mel improvements, $it iterations, Tempo $te ms, process $processo s" >&2
  exit 0
fi

# ---- the graphs and the runs of an experiment ----
nomes=$nl
for grafo in "$@"; do
  valida "$grafo"
  nome=$(nome "$grafo")
  case "$nomes" in
  *"$nl$nome$nl"*)
    printf '%s\n' "experimento.sh: two graphs named $nome: rename one" >&2
    exit 2
    ;;
  esac
  nomes="$nomes$nome$nl"
done
if [ "$coloracoes" = sim ] && ! command -v python3 >/dev/null 2>&1; then
  "$raiz/tools/deps.sh" "for tools/verifica_coloracao.py, which checks the colourings" python3
fi
# The runs' command lines, one a line, with absolute paths, so that they run from anywhere on a
# machine that has this clone and the graphs at the same paths.
script=$(aspas "$raiz/bench/experimento.sh")
opcao=""
[ "$coloracoes" = sim ] && opcao=" --coloracoes"
: >"$tmp/corridas"
for grafo in "$@"; do
  case "$grafo" in
  /*) absoluto=$grafo ;;
  *) absoluto=$PWD/$grafo ;;
  esac
  segundo=$primeiro
  while [ "$segundo" -le "$ultimo" ]; do
    printf '%s\n' "$script --corrida$opcao -- $(aspas "$absoluto") $segundo" >>"$tmp/corridas"
    segundo=$((segundo + 1))
  done
done

if [ "$modo" = lista ]; then
  acha_medida
  cat "$tmp/corridas"
  exit 0
fi

if [ "$modo" = experimento ]; then
  acha_medida
  export QUILVAR_MEDIDA="$medida"
  junta="$tmp/saidas"
  mkdir "$junta"
  # One small script per run, which writes the run's block to a file of its own; the runs start
  # in the order of the list, N at a time. Once one has failed, those not yet started end at
  # once; xargs waits for those under way, so that none outlives the script.
  falhou=$(aspas "$tmp/falhou")
  i=0
  while IFS= read -r linha; do
    i=$((i + 1))
    printf '%s\n' "[ -e $falhou ] && exit 1" \
      "$linha >$(aspas "$junta/$i.saida") || { : >$falhou; exit 1; }" >"$junta/$i.sh"
  done <"$tmp/corridas"
  j=0
  while [ "$j" -lt "$i" ]; do
    j=$((j + 1))
    printf '%s\n' "$junta/$j.sh"
  done | tr '\n' '\0' | xargs -0 -P "$tarefas" -n 1 sh || {
    echo "experimento.sh: a run failed: no files written" >&2
    exit 1
  }
  rm -f -- "$junta"/*.sh
fi

# ---- the merge ----
[ -d "$junta" ] || { printf '%s\n' "experimento.sh: $junta: not a folder" >&2; exit 1; }
# The runs expected, "NAME|SECOND" in order, and the blocks found, "NAME|SECOND|FILE".
: >"$tmp/esperadas"
for grafo in "$@"; do
  nome=$(nome "$grafo")
  segundo=$primeiro
  while [ "$segundo" -le "$ultimo" ]; do
    printf '%s\n' "$nome|$segundo" >>"$tmp/esperadas"
    segundo=$((segundo + 1))
  done
done
find "$junta" -type f | LC_ALL=C sort | while IFS= read -r arquivo; do
  [ "$(head -n 1 -- "$arquivo")" = "$marca" ] || continue
  printf '%s\n' "$(sed -n 2p -- "$arquivo")|$(sed -n 3p -- "$arquivo")|$arquivo"
done >"$tmp/achadas"
# Names and seconds compared as text (an awk comparison would take "1" and "1.0" for one).
LC_ALL=C awk -F'|' -v achadas="$tmp/achadas" '
  BEGIN {
    while ((getline l < achadas) > 0) {
      split(l, c, "|"); chave = c[1] "|" c[2]; arquivo = substr(l, length(chave) + 2)
      if (chave in bloco) {
        printf "experimento.sh: two outputs of %s, second %s: %s and %s\n", c[1], c[2],
          bloco[chave], arquivo > "/dev/stderr"
        falha = 1
      }
      bloco[chave] = arquivo
    }
  }
  {
    chave = $0
    if (!(chave in bloco)) {
      printf "experimento.sh: no output of %s, second %s\n", $1, $2 > "/dev/stderr"
      falha = 1
    } else print bloco[chave]
  }
  END { exit falha }' "$tmp/esperadas" >"$tmp/ordem" || exit 1

csv="$tmp/experimento.csv"
echo "$header" >"$csv"
mkdir "$tmp/grafos" "$tmp/coloracoes"
anterior=""
k=0
while IFS= read -r bloco; do
  nome=$(sed -n 2p -- "$bloco")
  segundo=$(sed -n 3p -- "$bloco")
  linha=$(sed -n 4p -- "$bloco")
  cabeca=$(sed -n 5p -- "$bloco")
  linhas=${cabeca#coloracao }
  [ "$(tail -n 1 -- "$bloco")" = fim ] || {
    printf '%s\n' "experimento.sh: $bloco: the output of $nome, second $segundo, is cut short" >&2
    exit 1
  }
  if [ "$nome" != "$anterior" ]; then
    k=$((k + 1))
    anterior=$nome
    grupo="$tmp/grafos/$(printf '%06d' "$k")"
  fi
  verificada=no
  if [ "$coloracoes" = sim ]; then
    case "$linhas" in
    "" | *[!0-9]*)
      printf '%s\n' "experimento.sh: $bloco: the run of $nome, second $segundo, has no colouring" >&2
      exit 1
      ;;
    esac
    coloracao="$tmp/coloracoes/$nome-$segundo.txt"
    sed -n "6,$((linhas + 5))p" -- "$bloco" >"$coloracao"
    verificada=yes
  fi
  printf '%s\n' "$linha,$verificada" >>"$grupo"
  printf '%s\n' "$linha,$verificada" >>"$csv"
done <"$tmp/ordem"

# Each graph's colourings in one checker process, which reads the graph once; N graphs at once,
# their verdicts then read in the order of the graphs.
if [ "$coloracoes" = sim ]; then
  mkdir "$tmp/verifica"
  verificador=$(aspas "$raiz/tools/verifica_coloracao.py")
  k=0
  for grafo in "$@"; do
    k=$((k + 1))
    nome=$(nome "$grafo")
    case "$grafo" in
    -*) grafo=./$grafo ;;
    esac
    linha="python3 $verificador $(aspas "$grafo")"
    # The colour count of each run, the seventh field of its row.
    while IFS=, read -r _ segundo _ _ _ _ c _; do
      linha="$linha $(aspas "$tmp/coloracoes/$nome-$segundo.txt") $c"
    done <"$tmp/grafos/$(printf '%06d' "$k")"
    printf '%s\n' "$linha >$(aspas "$tmp/verifica/$k.saida") || : >$(aspas "$tmp/verifica/$k.falhou")" \
      >"$tmp/verifica/$k.sh"
    printf '%s\n' "$tmp/verifica/$k.sh"
  done | tr '\n' '\0' | xargs -0 -P "$tarefas" -n 1 sh
  k=0
  for grafo in "$@"; do
    k=$((k + 1))
    if [ -e "$tmp/verifica/$k.falhou" ]; then
      printf '%s\n' "experimento.sh: $grafo: $(grep -v ': a proper colouring of ' "$tmp/verifica/$k.saida")" >&2
      exit 1
    fi
    printf '%s\n' "experimento: $(nome "$grafo"): colourings verified: $(wc -l <"$tmp/verifica/$k.saida")" >&2
  done
fi

# One row per graph, the figures over its runs; the medians by tools/mediana.sh.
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

# Into DIR under the lock, the earlier experiment's colourings out first, so that DIR holds the
# files of one experiment. A pause of QUILVAR_PAUSA_JUNTA seconds between the colourings and the
# tables lets the script's test make two experiments meet here.
mkdir -p -- "$saida"
(
  flock 9
  rm -rf -- "$saida/coloracoes"
  if [ "$coloracoes" = sim ]; then
    mkdir -- "$saida/coloracoes"
    for f in "$tmp"/coloracoes/*; do
      mv -f -- "$f" "$saida/coloracoes/"
    done
  fi
  [ -z "${QUILVAR_PAUSA_JUNTA:-}" ] || sleep "$QUILVAR_PAUSA_JUNTA"
  mv -f -- "$csv" "$saida/experimento.csv"
  mv -f -- "$tmp/experimento.md" "$saida/experimento.md"
) 9>"$saida/.experimento.lock"
printf '%s\n' "experimento.sh: wrote $saida/experimento.csv and $saida/experimento.md" >&2
