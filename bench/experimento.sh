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

# corre K GRAPH NAME SECOND: one run, timed whole; its row of the CSV (without "verified") in
# $tmp/filas/K, its colouring, when asked, in $tmp/coloracoes/NAME-SECOND.txt, and a progress
# line on standard error. Status 1, after one line, when the run fails or prints other than 18
# numbers: no figure is made up from a short line. Written with few processes, as it runs once
# per run.
corre() {
  _grafo=$2
  # Not to be taken for an option of the driver.
  case "$_grafo" in
  -*) _grafo=./$_grafo ;;
  esac
  _pasta="$tmp/corrida-$1"
  if [ "$coloracoes" = sim ]; then
    set -- "$1" "$_grafo" "$3" "$4" --coloracao "$tmp/coloracoes/$3-$4.txt"
  else
    set -- "$1" "$_grafo" "$3" "$4"
  fi
  _inicio=$(date +%s%N)
  _k=$1 _nome=$3 _segundo=$4
  shift 3
  # The run goes in a session of its own, which names its group in $tmp/grupos before the run
  # begins, and is waited for: a signal that stops the script then stops every run in progress
  # at once (para).
  # shellcheck disable=SC2016 # expanded by the run's own shell
  setsid sh -c 'echo $$ >"$1" && shift && exec "$@"' sh "$tmp/grupos/$_k" \
    /usr/bin/time -f "%M" -o "$_pasta.tempo" "$medida" "$_grafo" "$@" >"$_pasta.linha" &
  _filho=$!
  _estado=0
  wait "$_filho" || _estado=$?
  rm -f -- "$tmp/grupos/$_k"
  if [ "$_estado" -ne 0 ]; then
    printf '%s\n' "experimento.sh: $_grafo, second $_segundo: the run failed:" >&2
    cat -- "$_pasta.linha" >&2
    return 1
  fi
  _fim=$(date +%s%N)
  _linhas=0 _campos=""
  while IFS= read -r _l || [ -n "$_l" ]; do
    _linhas=$((_linhas + 1))
    _campos=$_l
  done <"$_pasta.linha"
  # shellcheck disable=SC2086 # the driver's figures, split at the blanks
  set -- $_campos
  _bom=$((_linhas == 1 && $# == 18))
  for _f in "$@"; do
    # A number as the driver's stream writes one: digits, sign, point, exponent.
    case "$_f" in
    "" | [eE]* | *[!-+.0-9eE]*) _bom=0 ;;
    *[0-9]*) ;;
    *) _bom=0 ;;
    esac
  done
  if [ "$_bom" -ne 1 ]; then
    printf '%s\n' "experimento.sh: $_grafo, second $_segundo: the driver printed no figures:" >&2
    cat -- "$_pasta.linha" >&2
    return 1
  fi
  _pico=""
  while IFS= read -r _l; do _pico=$_l; done <"$_pasta.tempo"
  case "$_pico" in
  "" | *[!0-9]*)
    printf '%s\n' "experimento.sh: $_grafo, second $_segundo: no peak memory from /usr/bin/time" >&2
    return 1
    ;;
  esac
  # The whole process in seconds, rounded to the millisecond.
  _ms=$(((_fim - _inicio + 500000) / 1000000))
  _resto=$((_ms % 1000))
  [ "$_resto" -lt 100 ] && _resto=0$_resto
  [ "$_resto" -lt 10 ] && _resto=0$_resto
  _processo=$((_ms / 1000)).$_resto
  printf '%s\n' "$_nome,$_segundo,$1,$2,$3,$4,$5,$6,$7,$8,$9,${10},${11},${12},${13},${14},${15},${16},${17},$_processo,$_pico" \
    >"$tmp/filas/$_k"
  printf '%s\n' "experimento: $_nome second $_segundo: $5 colours (initial $4), objective $6, $8 improvements, $9 iterations, Tempo ${14} ms, process $_processo s" >&2
}

# para STATUS: stops the workers and every run in progress, by TERM to each run's group
# (/usr/bin/time and the driver), waits for them, and ends the script with STATUS.
# shellcheck disable=SC2317 # called by the traps
para() {
  for _trabalhador in ${trabalhadores:-}; do kill -s TERM "$_trabalhador" 2>/dev/null || true; done
  for _grupo in "$tmp"/grupos/*; do
    [ -f "$_grupo" ] || continue
    kill -s TERM -- "-$(cat -- "$_grupo")" 2>/dev/null || true
  done
  for _trabalhador in ${trabalhadores:-}; do wait "$_trabalhador" 2>/dev/null || true; done
  exit "$1"
}
trabalhadores=""

# ---- one run ----
if [ "$modo" = corrida ]; then
  [ $# -eq 2 ] || erro_de_uso
  grafo=$1
  segundo=$(natural "$2") || erro_de_uso
  valida "$grafo"
  nome=$(nome "$grafo")
  acha_medida se-falta
  mkdir "$tmp/filas" "$tmp/coloracoes" "$tmp/grupos"
  ao_sinal para
  corre 1 "$grafo" "$nome" "$segundo" || exit 1
  {
    printf '%s\n' "$marca" "$nome" "$segundo"
    cat -- "$tmp/filas/1"
    if [ "$coloracoes" = sim ]; then
      echo "coloracao $(wc -l <"$tmp/coloracoes/$nome-$segundo.txt")"
      cat -- "$tmp/coloracoes/$nome-$segundo.txt"
    else
      echo "coloracao -"
    fi
    echo fim
  } >"$tmp/bloco"
  cat -- "$tmp/bloco"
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

mkdir "$tmp/filas" "$tmp/coloracoes" "$tmp/grupos"
ao_sinal para
segundos=$((ultimo - primeiro + 1))
if [ "$modo" = experimento ]; then
  acha_medida
  # N workers, each of which makes every N-th run of the list in turn: the runs are numbered in
  # the order of the graphs and seconds, and each writes under its number, so that the merge
  # below does not depend on which ended first. Once a run has failed, no worker starts another.
  trabalhadores=""
  w=0
  while [ "$w" -lt "$tarefas" ]; do
    (
      k=0
      for grafo in "$@"; do
        nome=$(nome "$grafo")
        segundo=$primeiro
        while [ "$segundo" -le "$ultimo" ]; do
          k=$((k + 1))
          if [ $(((k - 1) % tarefas)) -eq "$w" ]; then
            [ -e "$tmp/falhou" ] && exit 1
            corre "$k" "$grafo" "$nome" "$segundo" || {
              : >"$tmp/falhou"
              exit 1
            }
          fi
          segundo=$((segundo + 1))
        done
      done
    ) &
    trabalhadores="$trabalhadores $!"
    w=$((w + 1))
  done
  for trabalhador in $trabalhadores; do
    wait "$trabalhador" || : >"$tmp/falhou"
  done
  if [ -e "$tmp/falhou" ]; then
    echo "experimento.sh: a run failed: no files written" >&2
    exit 1
  fi
else
  # ---- the merge of outputs made elsewhere ----
  [ -d "$junta" ] || { printf '%s\n' "experimento.sh: $junta: not a folder" >&2; exit 1; }
  # The runs expected, "NAME|SECOND" in order, numbered as a plain run numbers them.
  : >"$tmp/esperadas"
  for grafo in "$@"; do
    nome=$(nome "$grafo")
    segundo=$primeiro
    while [ "$segundo" -le "$ultimo" ]; do
      printf '%s\n' "$nome|$segundo" >>"$tmp/esperadas"
      segundo=$((segundo + 1))
    done
  done
  # One pass over every file below the folder: a file that begins with the mark is one run's
  # block, whose row goes to filas/K and whose colouring, when asked, to coloracoes/. Names and
  # seconds are compared as text, as keys (an awk comparison would take "1" and "1.0" for one).
  find "$junta" -type f | LC_ALL=C sort >"$tmp/arquivos"
  LC_ALL=C awk -v esperadas="$tmp/esperadas" -v marca="$marca" -v tmp="$tmp" \
    -v coloracoes="$coloracoes" '
    function erro(texto) { print "experimento.sh: " texto > "/dev/stderr"; falha = 1 }
    BEGIN {
      while ((getline l < esperadas) > 0) numero[l] = ++total
      close(esperadas)
    }
    {
      arquivo = $0
      if ((getline l < arquivo) <= 0 || l != marca) { close(arquivo); next }
      lido = (getline nome < arquivo) > 0 && (getline segundo < arquivo) > 0
      lido = lido && (getline linha < arquivo) > 0 && (getline cabeca < arquivo) > 0
      if (!lido) { close(arquivo); erro(arquivo ": a run'"'"'s output cut short"); next }
      chave = nome "|" segundo
      if (!(chave in numero)) { close(arquivo); next }
      if (chave in visto) {
        erro("two outputs of " nome ", second " segundo ": " visto[chave] " and " arquivo)
        close(arquivo); next
      }
      visto[chave] = arquivo
      linhas = cabeca; sub(/^coloracao /, "", linhas)
      contadas = (linhas ~ /^[0-9]+$/) ? linhas + 0 : 0
      destino = tmp "/coloracoes/" nome "-" segundo ".txt"
      lidas = 0
      while ((getline l < arquivo) > 0) {
        if (l == "fim" && lidas == contadas) { fim = 1; break }
        if (coloracoes == "sim") print l > destino
        lidas++
      }
      if (coloracoes == "sim") close(destino)
      close(arquivo)
      if (!fim) { erro(arquivo ": the output of " nome ", second " segundo ", is cut short"); next }
      fim = 0
      if (coloracoes == "sim" && linhas !~ /^[0-9]+$/) {
        erro(arquivo ": the run of " nome ", second " segundo ", has no colouring"); next
      }
      print linha > (tmp "/filas/" numero[chave])
      close(tmp "/filas/" numero[chave])
    }
    END {
      while ((getline l < esperadas) > 0)
        if (!(l in visto)) {
          split(l, c, "|")
          erro("no output of " c[1] ", second " c[2])
        }
      exit falha
    }' "$tmp/arquivos" || exit 1
fi

# The rows in the order of the runs, and one file per graph of its rows, with "verified".
verificada=no
[ "$coloracoes" = sim ] && verificada=yes
csv="$tmp/experimento.csv"
echo "$header" >"$csv"
mkdir "$tmp/grafos"
g=0
for grafo in "$@"; do
  g=$((g + 1))
  grupo="$tmp/grafos/$(printf '%06d' "$g")"
  # The runs of graph g are numbered from (g - 1) x the seconds + 1.
  j=1
  while [ "$j" -le "$segundos" ]; do
    printf '%s\n' "$tmp/filas/$(((g - 1) * segundos + j))"
    j=$((j + 1))
  done | tr '\n' '\0' | xargs -0 cat -- | sed "s/\$/,$verificada/" >"$grupo"
  cat -- "$grupo" >>"$csv"
done

# The colourings checked by N checker processes, each of which takes every N-th graph, in turn,
# and reads each graph once for all its colourings ("--" between the graphs); the verdicts are
# then read in the order of the graphs. A checker stops at its first fault: the line count of
# its output says whose graph.
if [ "$coloracoes" = sim ]; then
  mkdir "$tmp/verifica"
  trabalhadores=""
  w=0
  while [ "$w" -lt "$tarefas" ]; do
    (
      k=0
      vazio=sim
      : >"$tmp/verifica/$w.grafos"
      # The list of the loop was expanded once, before it began: "$@" is free for the checker's
      # arguments.
      for grafo in "$@"; do
        k=$((k + 1))
        [ $(((k - 1) % tarefas)) -eq "$w" ] || continue
        if [ "$vazio" = sim ]; then
          set --
          vazio=nao
        else
          set -- "$@" --
        fi
        nome=$(nome "$grafo")
        case "$grafo" in
        -*) grafo=./$grafo ;;
        esac
        set -- "$@" "$grafo"
        # The colour count of each run, the seventh field of its row.
        contadas=0
        while IFS=, read -r _ segundo _ _ _ _ c _; do
          set -- "$@" "$tmp/coloracoes/$nome-$segundo.txt" "$c"
          contadas=$((contadas + 1))
        done <"$tmp/grafos/$(printf '%06d' "$k")"
        echo "$k $contadas" >>"$tmp/verifica/$w.grafos"
      done
      [ "$vazio" = nao ] || exit 0
      veredito="$tmp/verifica/$w.saida"
      python3 "$raiz/tools/verifica_coloracao.py" "$@" >"$veredito" && exit 0
      linha=0
      while IFS= read -r _; do linha=$((linha + 1)); done <"$veredito"
      ate=0
      while read -r k contadas; do
        ate=$((ate + contadas))
        if [ "$linha" -le "$ate" ] || [ "$linha" -eq 0 ]; then
          grep -v ': a proper colouring of ' "$veredito" >"$tmp/verifica/$k.falhou" ||
            echo "the checker failed without a line" >"$tmp/verifica/$k.falhou"
          exit 0
        fi
      done <"$tmp/verifica/$w.grafos"
    ) &
    trabalhadores="$trabalhadores $!"
    w=$((w + 1))
  done
  for trabalhador in $trabalhadores; do
    wait "$trabalhador"
  done
  k=0
  for grafo in "$@"; do
    k=$((k + 1))
    if [ -e "$tmp/verifica/$k.falhou" ]; then
      printf '%s\n' "experimento.sh: $grafo: $(cat -- "$tmp/verifica/$k.falhou")" >&2
      exit 1
    fi
    printf '%s\n' "experimento: $(nome "$grafo"): colourings verified: $segundos" >&2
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
  [ "$coloracoes" = sim ] && mv -- "$tmp/coloracoes" "$saida/coloracoes"
  [ -z "${QUILVAR_PAUSA_JUNTA:-}" ] || sleep "$QUILVAR_PAUSA_JUNTA"
  mv -f -- "$csv" "$saida/experimento.csv"
  mv -f -- "$tmp/experimento.md" "$saida/experimento.md"
) 9>"$saida/.experimento.lock"
printf '%s\n' "experimento.sh: wrote $saida/experimento.csv and $saida/experimento.md" >&2
