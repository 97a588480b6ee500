#!/bin/sh
# The allocation-failure run: quilvar colours a small graph once without any failure, then once
# for every k with the k-th allocation of the process failing (tools/falha_alocacao.cpp), its
# clock pinned (tools/relogio_fixo.cpp). Each run must print exactly the report of the run
# without the failure (the time aside), or one line that names the lack of memory with status
# 1, after the line of improving values that the search had written, if any; never another
# report, never a blamed file.
set -eu
uso="usage: tools/alocacao.sh
Runs quilvar on a 23-vertex graph once, then once for every allocation of that run with the
allocation failing; each must give the same report or one line naming the lack of memory.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
"$raiz/tools/deps.sh" "to build quilvar for the allocation-failure run"
constroi -q release quilvar gera_grafo falha_alocacao relogio_fixo
bibliotecas="$obras/release/falha_alocacao.so:$obras/release/relogio_fixo.so"

# G(23, 0.5), the same graph on every run
"$obras/release/bench/gera_grafo" denso 23 23 >"$tmp/grafo.col"

roda() {  # roda <k>: status in $tmp/status, output in $tmp/saida and $tmp/erro
  status=0
  QUILVAR_BINARIO="$obras/release/quilvar" "$raiz/tools/run.sh" "$tmp/grafo.col" -- \
    env LD_PRELOAD="$bibliotecas" QUILVAR_FALHA="$1" QUILVAR_CONTAGEM="$tmp/contagem" \
    >"$tmp/saida" 2>"$tmp/erro" || status=$?
  echo "$status" >"$tmp/status"
}

roda 0
[ "$(cat "$tmp/status")" -eq 0 ] || { echo "alocacao.sh: the run without failure failed" >&2; exit 1; }
grep -v '^Tempo: ' "$tmp/saida" >"$tmp/esperado"
total=$(cat "$tmp/contagem")
falhas=0
sucessos=0
recusas=0
k=1
while [ "$k" -le "$total" ]; do
  roda "$k"
  status=$(cat "$tmp/status")
  linhas=$(wc -l <"$tmp/saida")
  if [ -s "$tmp/erro" ]; then
    bom=nao
  elif [ "$status" -eq 0 ] && grep -v '^Tempo: ' "$tmp/saida" | cmp -s - "$tmp/esperado"; then
    bom=sim
    sucessos=$((sucessos + 1))
  elif [ "$status" -eq 1 ] && tail -n 1 "$tmp/saida" | grep -q 'memória insuficiente' &&
    { [ "$linhas" -eq 1 ] || { [ "$linhas" -eq 2 ] && head -n 1 "$tmp/saida" | grep -qx '[0-9]*'; }; }; then
    bom=sim
    recusas=$((recusas + 1))
  else
    bom=nao
  fi
  if [ "$bom" = nao ]; then
    echo "alocacao.sh: allocation $k failing: status $status, output:" >&2
    cat "$tmp/saida" "$tmp/erro" >&2
    falhas=$((falhas + 1))
  fi
  k=$((k + 1))
done
echo "alocacao.sh: $total allocations, each failed once: $sucessos runs gave the same report," \
  "$recusas said the memory ran out, $falhas went wrong"
[ "$falhas" -eq 0 ]
