#!/bin/sh
# Builds the program and the test suite with AddressSanitizer and UndefinedBehaviorSanitizer,
# with warnings as errors and with the search recounting its whole state after every move
# (QUILVAR_VERIFICA; the preset recount), and runs the suite; then runs the program itself so
# built on the bundled graph, on DSJC500.5 (a G(500, 0.5) of bench/gera_grafo when it is not at
# hand), and on three graphs of bench/gera_grafo whose degrees are far apart: a star, a
# power-law graph and one grown by preferential attachment. Any report, difference or failure
# fails it.
set -eu
uso="usage: tools/sanitize.sh
Builds and runs the test suite under AddressSanitizer and UndefinedBehaviorSanitizer with the
search recounted after every move, then that quilvar on five graphs.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
dados="${QUILVAR_DADOS_COMPARTILHADOS:-$raiz/data}"
"$raiz/tools/deps.sh" "to build the test suite" libgtest-dev
constroi -q release gera_grafo
gera="$obras/release/bench/gera_grafo"
constroi recount
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
testa recount

denso="$dados/DSJC500.5.col"
if [ ! -f "$denso" ]; then
  echo "sanitize.sh: $denso not found; a generated G(500, 0.5) stands in for it" >&2
  denso="$tmp/G500.col"
  "$gera" denso 500 500 >"$denso"
fi
# The star has more neighbours at its hub than the one-pass row scan takes (8190).
"$gera" estrela 9000 >"$tmp/estrela-9000.col"
"$gera" potencia 3000 9000 2.1 400 1 >"$tmp/potencia-3000.col"
"$gera" preferencial 2000 3 1 >"$tmp/preferencial-2000.col"
for grafo in "$raiz/data/DSJC125.1.col" "$denso" "$tmp/estrela-9000.col" \
  "$tmp/potencia-3000.col" "$tmp/preferencial-2000.col"; do
  QUILVAR_BINARIO="$obras/recount/quilvar" "$raiz/tools/run.sh" "$grafo" >"$tmp/saida" || {
    echo "sanitize.sh: quilvar on $grafo ended with status $?:" >&2
    cat "$tmp/saida" >&2
    exit 1
  }
  if ! grep -q '^Conflitos: 0$' "$tmp/saida" || [ "$(wc -l <"$tmp/saida")" -ne 5 ]; then
    echo "sanitize.sh: unexpected report of quilvar on $grafo:" >&2
    cat "$tmp/saida" >&2
    exit 1
  fi
  echo "sanitize.sh: $(basename "$grafo"), recounted after every move: $(head -1 "$tmp/saida")"
done
