#!/bin/sh
# Fuzzes with libFuzzer, in the build of the preset fuzz, for the given number of seconds
# (default 60) each: first the readers alone (tests/fuzz/leitura_fuzz.cpp, thousands of inputs
# a second), then the readers and the building of the graph with small graphs coloured against
# the oracle (tests/fuzz/leitor_fuzz.cpp). The corpora start from tests/entradas and from
# tests/fuzz/sementes (a star, hubs, a power-law and a preferential-attachment graph, small
# enough to be coloured against the oracle), and grow in build/fuzz/corpus-leitura and
# build/fuzz/corpus.
set -eu
uso="usage: tools/fuzz.sh [SECONDS]
Fuzzes with libFuzzer for SECONDS (default 60) each: the readers alone, then the readers and
the building of the graph with small graphs coloured against the oracle, the corpora growing in
build/fuzz/corpus-leitura and build/fuzz/corpus; installs clang and the libFuzzer runtime of
its version.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
ajuda "$@"
segundos="${1:-60}"
case "$#:$segundos" in
[01]:*[!0-9]* | [01]:0* | [2-9]:* | [1-9][0-9]*:*)
  erro_de_uso "$*: one whole number of seconds, at least 1"
  ;;
esac
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
command -v clang >/dev/null 2>&1 || "$raiz/tools/deps.sh" "for the fuzzer" clang
# The runtime that goes with the clang installed, whatever its version.
versao=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
[ -n "$versao" ] || {
  echo "fuzz.sh: the version of clang cannot be read from 'clang --version'" >&2
  exit 1
}
"$raiz/tools/deps.sh" "for the libFuzzer runtime of clang $versao" "libclang-rt-$versao-dev"
constroi -q fuzz leitor_fuzz leitura_fuzz
mkdir -p "$obras/fuzz/corpus" "$obras/fuzz/corpus-leitura"
cd "$obras/fuzz"
for alvo in leitura_fuzz:corpus-leitura leitor_fuzz:corpus; do
  "./tests/fuzz/${alvo%%:*}" -max_total_time="$segundos" -rss_limit_mb=2048 -max_len=4096 \
    -dict="$raiz/tests/fuzz/dimacs.dict" -print_final_stats=1 "${alvo#*:}" \
    "$raiz/tests/entradas" "$raiz/tests/fuzz/sementes"
done
