#!/bin/sh
# Builds the program and the test suite with AddressSanitizer and UndefinedBehaviorSanitizer,
# with warnings as errors and with the search recounting its whole state after every move
# (QUILVAR_VERIFICA), and runs the suite; then runs the program itself so built on the bundled
# graph and on DSJC500.5. Any report, difference or failure fails it.
set -eu
raiz=$(cd "$(dirname "$0")/.." && pwd)
dados="${QUILVAR_DADOS_COMPARTILHADOS:-$raiz/../shared/data}"
"$raiz/tools/deps.sh" "to build the test suite" libgtest-dev
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$raiz" -B "$raiz/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DQUILVAR_BENCHMARKS=OFF \
  -DQUILVAR_VERIFICA=ON -DQUILVAR_WERROR=ON >/dev/null
cmake --build "$raiz/build-asan" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$raiz/build-asan" --output-on-failure -j "$(nproc)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
denso="$dados/DSJC500.5.col"
if [ ! -f "$denso" ]; then
  echo "sanitize.sh: $denso not found; a generated G(500, 0.5) stands in for it" >&2
  denso="$tmp/G500.col"
  awk 'BEGIN { srand(500); print "p edge 500 0";
               for (v = 1; v <= 500; v++) for (w = v + 1; w <= 500; w++)
                 if (rand() < 0.5) print "e " v " " w }' >"$denso"
fi
for grafo in "$raiz/data/DSJC125.1.col" "$denso"; do
  QUILVAR_BINARIO="$raiz/build-asan/quilvar" "$raiz/tools/run.sh" "$grafo" >"$tmp/saida" || {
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
