#!/bin/bash
# tests/slurm/slurm_test.sh ROOT MEDIDA: the campaign program on a real Slurm, the private
# one-node cluster of tests/slurm/cluster.sh, with MEDIDA, the built measuring driver:
#   - a job array of three tasks (sbatch --wait --array=1-3) writes its three files;
#   - the Slurm recipe of README.md (the fenced block after the line "<!-- recipe: slurm -->"),
#     run as it is written with sh -e from a root laid out as a clone's (links to ROOT's
#     folders), merges to the rows, table and colourings of a local experimento of the same
#     graphs and seconds, but for the times and peak memory;
#   - a campaign of 2,000 runs in 200 batches, one array under Slurm's default MaxArraySize,
#     merges to every run once.
# Everything in a temporary folder of its own, the cluster's included (TMPDIR points into it);
# a signal stops the cluster and what runs on it and removes the folder. Skipped, status 77,
# where the cluster cannot be had (not root, the Debian packages slurmctld slurmd slurm-client
# munge missing: tools/test.sh installs them).
set -u
aqui=$(cd -- "$(dirname -- "$0")" && pwd)
sinais="HUP:1 INT:2 QUIT:3 ABRT:6 USR1:10 USR2:12 PIPE:13 ALRM:14 TERM:15 XCPU:24 XFSZ:25"
sinais="$sinais VTALRM:26 PROF:27 IO:29 PWR:30 SYS:31"
filho=""
# termina STATUS: what runs in the background (the cluster, or a step of the test) stopped by
# TERM and waited for, and the script ended with STATUS.
# shellcheck disable=SC2317 # called by the traps
termina() {
  if [ -n "$filho" ]; then
    kill -s TERM "$filho" 2>/dev/null
    wait "$filho" 2>/dev/null
  fi
  exit "$1"
}
for sinal in $sinais; do
  # shellcheck disable=SC2064 # the status is fixed when the trap is set
  trap "termina $((128 + ${sinal#*:}))" "${sinal%:*}"
done

if [ "${1:-}" != --no-cluster ]; then
  # The test's folder, and the cluster started in it, in the background so that a signal to
  # this script reaches it at once; this same script runs again on the cluster.
  [ $# -eq 2 ] || {
    echo "usage: tests/slurm/slurm_test.sh ROOT MEDIDA" >&2
    exit 2
  }
  pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-slurm_test-XXXXXX") || exit 1
  trap 'rm -rf -- "$pasta"' EXIT
  export TMPDIR="$pasta/tmp"
  mkdir -- "$TMPDIR"
  (cd -- "$pasta" && exec bash "$aqui/cluster.sh" bash "$aqui/slurm_test.sh" --no-cluster \
    "$1" "$2" "$pasta") &
  filho=$!
  wait "$filho"
  status=$?
  filho=""
  exit "$status"
fi

raiz=$2
export QUILVAR_MEDIDA=$3
pasta=$4
# No byte code written beside the clone's sources, and no build but in the test's folder.
export PYTHONDONTWRITEBYTECODE=1 QUILVAR_OBRAS="$pasta/obras"
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}
# roda SECONDS COMMAND...: COMMAND with a time limit, in the background so that a signal to
# the script stops it at once; its status.
roda() {
  timeout "$1" "${@:2}" &
  filho=$!
  wait "$filho"
  local status=$?
  filho=""
  return "$status"
}
# mostra FILE: its last lines, for a failure's message.
mostra() { tail -n 20 -- "$1"; }

case "${SLURM_CONF:-}" in
"$TMPDIR"/*) ;;
*)
  echo "FAIL: SLURM_CONF '${SLURM_CONF:-}' is not the private cluster's, below $TMPDIR" >&2
  exit 1
  ;;
esac

# A job array of three tasks, each writing its file in the test's folder.
mkdir -- "$pasta/trivial"
cd -- "$pasta/trivial" || exit 1
# shellcheck disable=SC2016 # expanded by the job
roda 120 sbatch --wait --array=1-3 --output=/dev/null \
  --wrap 'echo "$SLURM_ARRAY_TASK_ID $SLURM_CLUSTER_NAME" >"tarefa-$SLURM_ARRAY_TASK_ID"' \
  >saida 2>&1 || falha "sbatch --wait --array=1-3: status $?: $(mostra saida)"
for k in 1 2 3; do
  [ "$(cat "tarefa-$k" 2>/dev/null)" = "$k quilvar" ] ||
    falha "array task $k wrote '$(cat "tarefa-$k" 2>&1)', not '$k quilvar'"
done
[ "$(find . -name 'tarefa-*' | wc -l)" -eq 3 ] || falha "other files than three: $(ls)"
[ "$(scontrol show config | sed -n 's/^MaxArraySize *= *//p')" = 1001 ] ||
  falha "the cluster's MaxArraySize is not Slurm's default, 1001"

# A root laid out as a clone's, its folders links to ROOT's, where the recipe and the local
# experiment run and write.
trabalho=$pasta/trabalho
mkdir -- "$trabalho"
for nome in bench data src tests tools CMakeLists.txt CMakePresets.json; do
  ln -s -- "$raiz/$nome" "$trabalho/$nome"
done
cd -- "$trabalho" || exit 1
if [ ! -x bench/campanha.py ]; then
  falha "no bench/campanha.py in $raiz"
  exit 1
fi

# The README's Slurm recipe, as it is written.
awk '
  pos == 0 && /^[ \t]*<!-- recipe: slurm -->[ \t]*$/ { pos = 1; next }
  pos == 1 && /^```/ { pos = 2; next }
  pos == 1 && NF { exit }
  pos == 2 && /^```[ \t]*$/ { pos = 3; exit }
  pos == 2 { print }
  END { exit pos != 3 }
' "$raiz/README.md" >"$pasta/receita.sh" ||
  falha "README.md has no fenced block right after a line '<!-- recipe: slurm -->'"
grep -q sbatch "$pasta/receita.sh" || falha "the Slurm recipe runs no sbatch: $(cat "$pasta/receita.sh")"
roda 300 sh -e "$pasta/receita.sh" >"$pasta/receita.saida" 2>&1 ||
  falha "the Slurm recipe: status $?: $(mostra "$pasta/receita.saida")"

# campos FILE: a list's seconds "A-B", its colourings ("--coloracoes" or nothing) and its
# graphs' paths, one per line.
campos() {
  python3 -c '
import json, sys
lista = json.load(open(sys.argv[1]))
print("%d-%d" % tuple(lista["segundos"]))
print("--coloracoes" if lista["coloracoes"] else "")
for grafo in lista["grafos"]:
    print(grafo["caminho"])
' "$1"
}
# fixos FOLDER: an experiment's CSV columns and table columns but those of the times and of
# peak memory; of the version, the hash of the sources, without the commit that git names
# beside it, which a commit made in the clone between two runs would change.
fixos() {
  python3 -c '
import csv, sys
tempos = {"read_ms", "build_ms", "initial_ms", "search_ms", "tempo_ms", "report_ms",
          "teardown_ms", "evaluations_per_s", "process_s", "peak_kib"}
with open(sys.argv[1] + "/experimento.csv", newline="") as arquivo:
    for linha in csv.DictReader(arquivo):
        linha["version"] = linha["version"].split(" (commit ")[0]
        print(",".join(v for c, v in linha.items() if c not in tempos))
' "$1"
  cut -d'|' -f2-12,18 "$1/experimento.md"
}
# pares FOLDER: the graph and second of each row of its experimento.csv, sorted.
pares() {
  python3 -c '
import csv, sys
with open(sys.argv[1] + "/experimento.csv", newline="") as arquivo:
    for linha in csv.DictReader(arquivo):
        print(linha["graph"], linha["second"])
' "$1" | sort
}
cabecalho="graph,second,vertices,edges,colour_bound,initial_colours,colours,objective,conflicts"
cabecalho="$cabecalho,improvements,iterations,read_ms,build_ms,initial_ms,search_ms,tempo_ms"
cabecalho="$cabecalho,report_ms,teardown_ms,evaluations_per_s,process_s,peak_kib,verified"
cabecalho="$cabecalho,graph_sha256,version"

if [ -f corridas.json ] && [ -f out/experimento.csv ]; then
  mapfile -t lidos < <(campos corridas.json)
  segundos=${lidos[0]}
  primeiro=${segundos%-*} ultimo=${segundos#*-}
  # shellcheck disable=SC2206 # the option, or nothing
  coloracoes=(${lidos[1]})
  roda 300 bench/campanha.py experimento --segundos "$segundos" "${coloracoes[@]}" \
    --saida local "${lidos[@]:2}" >"$pasta/local.saida" 2>&1 ||
    falha "local experimento: status $?: $(mostra "$pasta/local.saida")"
  [ "$(head -n 1 out/experimento.csv)" = "$cabecalho" ] ||
    falha "merged CSV header: $(head -n 1 out/experimento.csv)"
  # Every graph of data/ (the recipe's data/*.col) at every second, once.
  for grafo in data/*.col; do
    nome=${grafo##*/}
    for segundo in $(seq "$primeiro" "$ultimo"); do
      echo "${nome%.col} $segundo"
    done
  done | sort >"$pasta/esperados"
  [ "$(pares out)" = "$(cat "$pasta/esperados")" ] ||
    falha "the merged runs are not those of data/*.col at the seconds $segundos"
  [ "$(fixos out)" = "$(fixos local)" ] ||
    falha "the merge's rows or table differ from the local experiment's:
$(diff <(fixos local) <(fixos out) | head -n 20)"
  if [ ${#coloracoes[@]} -gt 0 ]; then
    diff -r local/coloracoes out/coloracoes >/dev/null ||
      falha "the merge's colourings differ from the local experiment's"
    [ "$(find out/coloracoes -type f | wc -l)" -eq "$(wc -l <"$pasta/esperados")" ] ||
      falha "not one colouring per run in out/coloracoes"
  fi
else
  falha "the Slurm recipe left no corridas.json or no out/experimento.csv: $(ls)"
fi

# 2,000 runs, 4 graphs x 500 seconds, in 200 batches of 10: one array under the default
# MaxArraySize (1001), every run merged once.
mkdir -- "$pasta/grande"
cd -- "$pasta/grande" || exit 1
for nome in bench data src tests tools CMakeLists.txt CMakePresets.json; do
  ln -s -- "$raiz/$nome" "$nome"
done
set -- DSJC125.1 miles250 queen10_10 le450_15a
roda 120 bench/campanha.py lista --segundos 1-500 --lote 10 --lista corridas.json \
  data/"$1".col data/"$2".col data/"$3".col data/"$4".col >lista.saida 2>&1 ||
  falha "lista of 2000 runs: status $?: $(mostra lista.saida)"
lotes=$(roda 60 bench/campanha.py lotes corridas.json 2>&1)
[ "$lotes" = 200 ] || falha "lotes of 2000 runs in tens: '$lotes', not 200"
# Submitted, and waited for by polling the queue: sbatch --wait would look at the array only
# 2, 10, 42, 74... s after it started.
mkdir -- tarefas
# shellcheck disable=SC2016 # expanded by the job
roda 60 sbatch --parsable --array=1-200 --output='tarefas/%a.out' \
  --wrap 'bench/campanha.py corrida corridas.json "$SLURM_ARRAY_TASK_ID" saidas' \
  >sbatch.saida 2>&1 || falha "sbatch of 200 batches: status $?: $(mostra sbatch.saida)"
tarefa=$(head -n 1 sbatch.saida)
tarefa=${tarefa%%;*}
limite=$((SECONDS + 400))
while [ -n "$(squeue -h -j "$tarefa" -o %i 2>&1)" ]; do
  if [ "$SECONDS" -ge "$limite" ]; then
    falha "the array of 200 batches has not ended after 400 s"
    break
  fi
  sleep 0.2
done
scontrol -o show job "$tarefa" >tarefas.estado 2>&1
feitas=$(grep -c 'JobState=COMPLETED .* ExitCode=0:0 ' tarefas.estado)
[ "$feitas" -eq 200 ] || falha "$feitas of the 200 array tasks completed with status 0: $(
  grep -v 'JobState=COMPLETED' tarefas.estado | head -n 3)"
roda 300 bench/campanha.py junta corridas.json saidas --saida out >junta.saida 2>&1 ||
  falha "junta of 2000 runs: status $?: $(mostra junta.saida)"
for grafo in "$@"; do
  for segundo in $(seq 1 500); do
    echo "$grafo $segundo"
  done
done | sort >esperados
[ "$(wc -l <esperados)" -eq 2000 ] || falha "the expected runs are not 2000"
[ "$(pares out 2>/dev/null)" = "$(cat esperados)" ] ||
  falha "the merge of 2000 runs lacks or doubles runs: $(pares out 2>&1 | wc -l) rows"
exit $((falhas > 0))
