#!/bin/sh
# Fuzzes the reader and the building of the graph with libFuzzer for the given number of
# seconds (default 60), in the build of the preset fuzz. The corpus starts from tests/entradas
# and from tests/fuzz/sementes (a star, hubs, a power-law and a preferential-attachment graph,
# small enough to be coloured against the oracle), and grows in build/fuzz/corpus.
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
segundos="${1:-60}"
"$raiz/tools/deps.sh" "for the fuzzer (clang and its libFuzzer runtime)" clang libclang-rt-14-dev
constroi -q fuzz leitor_fuzz
mkdir -p "$obras/fuzz/corpus"
cd "$obras/fuzz"
./tests/fuzz/leitor_fuzz -max_total_time="$segundos" -rss_limit_mb=2048 -max_len=4096 \
  -dict="$raiz/tests/fuzz/dimacs.dict" -print_final_stats=1 corpus "$raiz/tests/entradas" \
  "$raiz/tests/fuzz/sementes"
