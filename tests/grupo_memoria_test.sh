#!/bin/sh
# tests/grupo_memoria_test.sh PYTHON QUILVAR GERA_GRAFO RELOGIO_FIXO: quilvar in real memory
# control groups through `bench/campanha.py memoria`, on small graphs of the shapes whose memory
# is hard to foresee: alone at limits from half to twice its peak, then 2 and 4 runs in one
# group at each limit through the campaign's own pool, the one of `experimento -j N`, which
# starts a run only while its need (medida --necessidade, asked in the group) fits beside those
# running. Each run must report (status 0) or refuse with its one line (status 1); none may be
# killed; and at twice the peak every run reports, however many the pool holds. The tables are
# printed, the least admitted limits not judged. The groups are made below the command's own
# (version 1 or 2); where none can be made (not root, no writable memory controller) the test
# is skipped with its reason (status 77). The measuring driver is GERA_GRAFO's neighbour in the
# build, bench/medida.
set -u
python=$1 quilvar=$2 gera=$3 relogio=$4
raiz=$(cd "$(dirname "$0")/.." && pwd) || exit 1
medida=$(dirname "$gera")/medida
[ -x "$medida" ] || { echo "$0: $medida: no measuring driver beside $gera" >&2; exit 1; }
pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-grupo-XXXXXX") || exit 1
trap 'rm -rf -- "$pasta"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The campaign command removes its groups when it ends, but not when a time limit kills it, with
# the test and every process below them, by KILL: its groups would stay, with whatever run was
# in them. So a guard, started outside the test's tree and process group, waits for every
# process that holds the pipe $pasta/vigia to end, then kills what is left in the groups that
# the commands started by the test made (quilvar-memoria-PID-N below this process's own memory
# group, of version 1 or 2; PID is the command's, which it writes down the pipe first) and
# removes them, and then the test's temporary folder. It touches no other group; once the
# commands have ended by themselves, none is left to remove.
# shellcheck disable=SC2016 # expanded by the guard's shell
vigia='
pids=""
while read -r pid; do
  pids="$pids $pid"
done
pais=""
while IFS=: read -r _ controladores caminho; do
  case ",$controladores," in
  *,memory,*) pais="$pais /sys/fs/cgroup/memory${caminho%/}" ;;
  ,,) pais="$pais /sys/fs/cgroup${caminho%/}" ;;
  esac
done </proc/self/cgroup
for pid in $pids; do
  for pai in $pais; do
    for grupo in "$pai/quilvar-memoria-$pid-"*; do
      [ -d "$grupo" ] || continue
      for _ in $(seq 1 100); do
        while read -r tarefa; do
          kill -s KILL "$tarefa" 2>/dev/null
        done <"$grupo/cgroup.procs"
        rmdir -- "$grupo" 2>/dev/null && break
        sleep 0.1
      done
    done
  done
done
rm -rf -- "$1"'
mkfifo -- "$pasta/vigia" || exit 1
# The test's end of the pipe is open for reading and writing, which never waits for the other
# end, and the guard's for reading, which does not wait once the test's is open.
# shellcheck disable=SC2094 # two ends of one pipe
exec 9<>"$pasta/vigia" 8<"$pasta/vigia"
(setsid sh -c "$vigia" sh "$pasta" <&8 8<&- 9>&- >/dev/null 2>&1 &)
exec 8<&-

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
# Many repeated edge lines between two vertices: the lines held while reading, not the graph;
# once with a problem line that counts them, once with one that says 0.
for contagem in 3000000 0; do
  awk -v m="$contagem" 'BEGIN { print "p edge 1000 " m
    for (i = 0; i < 3000000; i++) print (i % 2 ? "e 1 2" : "e 2 1") }' \
    >"$pasta/repetidas-$contagem.col" || exit 1
done
comuns="$pasta/estrela.col $pasta/potencia.col $pasta/esparso.col $pasta/isolados.col
  $raiz/data/DSJC1000.5.col"

falhas=0
# memoria N K GRAPH...: the sweep of the graphs over K limits, N runs at each; a skip ends the
# test with its status.
memoria() {
  tabela=$pasta/tabela-$1.md
  n=$1 k=$2
  shift 2
  # shellcheck disable=SC2016 # expanded by the command's shell
  TMPDIR=$pasta QUILVAR_MEDIDA=$medida sh -c 'echo "$$" >&9 && exec "$@"' sh \
    "$python" "$raiz/bench/campanha.py" memoria \
    --quilvar "$quilvar" --relogio "$relogio" --segundo 7 --varre "$k" -j "$n" \
    --saida "$tabela" "$@"
  status=$?
  [ "$status" -eq 77 ] && exit 77
  [ -f "$tabela" ] && cat "$tabela"
  [ "$status" -eq 0 ] || { falhas=$((falhas + 1)); return; }
  # The reports of each graph's row: at least N, those of the last limit, twice the peak.
  awk -F '|' -v n="$n" '$2 ~ /\.col / && $8 + 0 < n { g = $2; gsub(/^ +| +$/, "", g)
    print "grupo_memoria_test.sh: " g ", " n " runs at each limit: only " $8 + 0 " reports"
    e = 1 } END { exit e }' "$tabela" >&2 || falhas=$((falhas + 1))
}

# The pool weighs a run by its problem line, whose edge count medida --necessidade takes for the
# file's edge lines: a file whose line understates them is weighed short, and runs side by side
# on it may be killed. So the pool takes files whose line counts their lines; the one whose line
# says 0 is swept alone, where quilvar weighs the lines as they come.
# shellcheck disable=SC2086 # the graphs' paths hold no blank
memoria 1 7 $comuns "$pasta/repetidas-3000000.col" "$pasta/repetidas-0.col"
# shellcheck disable=SC2086
memoria 2 5 $comuns "$pasta/repetidas-3000000.col"
# shellcheck disable=SC2086
memoria 4 5 $comuns "$pasta/repetidas-3000000.col"
[ "$falhas" -eq 0 ]
