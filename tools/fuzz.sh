#!/bin/sh
# Fuzzes with libFuzzer, in the build of the preset fuzz, for the given number of seconds
# (default 60) each: first the readers alone (tests/fuzz/leitura_fuzz.cpp, thousands of inputs
# a second), then the readers and the building of the graph with small graphs coloured against
# the oracle (tests/fuzz/leitor_fuzz.cpp). The corpora start from tests/entradas and from
# tests/fuzz/sementes (a star, hubs, a power-law and a preferential-attachment graph, small
# enough to be coloured against the oracle), and grow in build/fuzz/corpus-leitura and
# build/fuzz/corpus.
set -eu
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
segundos="${1:-60}"
"$raiz/tools/deps.sh" "for the fuzzer (clang and its libFuzzer runtime)" clang libclang-rt-14-dev
constroi -q fuzz leitor_fuzz leitura_fuzz
mkdir -p "$obras/fuzz/corpus" "$obras/fuzz/corpus-leitura"
cd "$obras/fuzz"
for alvo in leitura_fuzz:corpus-leitura leitor_fuzz:corpus; do
  "./tests/fuzz/${alvo%%:*}" -max_total_time="$segundos" -rss_limit_mb=2048 -max_len=4096 \
    -dict="$raiz/tests/fuzz/dimacs.dict" -print_final_stats=1 "${alvo#*:}" \
    "$raiz/tests/entradas" "$raiz/tests/fuzz/sementes"
done
