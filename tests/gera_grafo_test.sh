#!/bin/bash
# tests/gera_grafo_test.sh GERA_GRAFO: bench/gera_grafo on tables of cases: the files of valid
# arguments, byte for byte (their SHA-256, taken from the generator as it was before its writes
# were checked); command lines refused, each with its fault; output that cannot be written whole
# (/dev/full, a closed output, a file size limit); graphs too large for the memory; and Chung-Lu
# draws whose weights sit on a few vertices, which end.
set -u
gera=$1
# The private folder $tmp, removed on EXIT and on the signals that stop a script.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}

# The files themselves, for every kind of graph.
while read -r soma argumentos; do
  # shellcheck disable=SC2086 # the arguments of each row, split at blanks
  visto=$(timeout 60 "$gera" $argumentos | sha256sum | cut -c1-64)
  [ "$visto" = "$soma" ] || falha "$argumentos: the file changed (SHA-256 $visto)"
done <<'FIM'
6c3baedc068b07bcd33e09ac0a7de0dee55a2b4076c485050869ab1beb189a9f esparso 1000 7
6dbd4cb3652271982e7318a16caafdccbb419803154834bfec6c4c42c29ffc24 esparso 2 0
2a0dd8ed3a28c24667ef9946d333615c8a5f859caa715efccfe76fc086a7dc5a denso 200 3
97220ff3e3f98ed7b2b5dfbc8081727978de89709149b50004cff8e07611f267 estrela 1000
542782d6f156d7ab0c948406174f5aba058d11a481bb4c1d7cbbcc912c5308cc estrela 2
53141951fd18d0919d9b8e32ba78ba7e6030e7fd251e3769f4cc5f23ce972a9c potencia 300 700 2.1 80 1
d770110073c5dabd793865559018883813e493c06991e8044813b26971efc2b8 potencia 3000 9000 2.1 400 1
f4b14a633f0afaee48b0c9df3615205b2b39492dd311012677721c854a8a77d3 potencia 2000 5000 3.5 10 9
793be8c18d5abe98323e2d8679ea70386ff34589b20f9fa7a8ea08cfbc7faff8 potencia 1000 3000 1.5 200 2
7c72e1fde627a3f6bac4decb964cf3e348cc3c79df11fa47e9ad29eee4a40cc4 preferencial 200 3 1
1dc3e70b3f626d29c8b17b75c09046709134c45861c618e78079a888c5b80bc3 preferencial 2000 3 1
72c6ffba160e61892fe4f86894681fdbe11ff0b8bcb4f6086b2ec32a1b9254e6 preferencial 3 1 5
FIM

# --help: the usage on standard output, status 0. It begins as the usage always has.
"$gera" --help >"$tmp/uso" 2>"$tmp/erro"
visto=$?
[ "$visto" -eq 0 ] || falha "--help: status $visto"
[ -s "$tmp/erro" ] && falha "--help: stderr '$(cat "$tmp/erro")'"
[ "$(head -1 "$tmp/uso")" = "usage: gera_grafo esparso|denso <n> <seed>" ] ||
  falha "--help: '$(head -1 "$tmp/uso")'"

# A wrong command line: one line on standard error that names the fault, nothing on standard
# output, status 2. Each row is the fault, "|", then the arguments split at ";".
while IFS='|' read -r falta linha; do
  IFS=';' read -r -a argumentos <<<"$linha"
  timeout 60 "$gera" "${argumentos[@]}" >"$tmp/saida" 2>"$tmp/erro"
  visto=$?
  nome="'${argumentos[*]}'"
  [ "$visto" -eq 2 ] || falha "$nome: status $visto, expected 2"
  [ -s "$tmp/saida" ] && falha "$nome: stdout '$(head -c 200 "$tmp/saida")'"
  [ "$(cat "$tmp/erro")" = "gera_grafo: $falta (try 'gera_grafo --help')" ] ||
    falha "$nome: stderr '$(head -c 200 "$tmp/erro")'"
done <<'FIM'
exponent '2,5' is not a real with a decimal point|potencia;100;10;2,5;3;1
exponent '3x' is not a real with a decimal point|potencia;100;10;3x;3;1
degree '3,5' is not a real with a decimal point|potencia;100;10;2.1;3,5;1
degree '3x' is not a real with a decimal point|potencia;100;10;2.1;3x;1
exponent '' is not a real with a decimal point|potencia;100;10;;3;1
exponent ' 2.1' is not a real with a decimal point|potencia;100;10; 2.1;3;1
exponent '+2.1' is not a real with a decimal point|potencia;100;10;+2.1;3;1
seed '1x' is not a whole number|potencia;100;10;2.1;3;1x
the exponent must be above 1|potencia;100;10;1;3;1
exponent 'nan' is not a real with a decimal point|potencia;100;10;nan;3;1
the degree must be above 0|potencia;100;10;2.1;0;1
potencia takes 1 <= edges <= n(n-1)/4|potencia;100;2476;2.1;3;1
potencia takes 1 <= edges <= n(n-1)/4|potencia;100;0;2.1;3;1
potencia takes n up to 2^32|potencia;4294967297;10;2.1;3;1
potencia takes 5 arguments: potencia <n> <edges> <exponent> <degree> <seed>|potencia;100;10;2.1;3
n '3x' is not a whole number|esparso;3x;1
n '2,5' is not a whole number|esparso;2,5;1
seed '-1' is not a whole number|esparso;100;-1
esparso takes n whose 5n fits in 64 bits|esparso;4000000000000000000;1
denso takes 2 arguments: denso <n> <seed>|denso;100
n '2,5' is not a whole number|estrela;2,5
n must be at least 2|estrela;1
estrela takes 1 argument: estrela <n>|estrela
preferencial takes 1 <= k <= n-2|preferencial;10;9;1
preferencial takes 1 <= k <= n-2|preferencial;10;0;1
k 'x' is not a whole number|preferencial;10;x;1
unknown kind 'outro': esparso, denso, estrela, potencia or preferencial|outro;10;1
--help goes alone|--help;estrela
--help goes alone|estrela;10;--help
unknown option '--ajuda'|--ajuda
FIM
"$gera" >/dev/null 2>"$tmp/erro"
visto=$?
if [ "$visto" -ne 2 ] ||
  [ "$(cat "$tmp/erro")" != "gera_grafo: no kind of graph given (try 'gera_grafo --help')" ]; then
  falha "no arguments: status $visto, stderr '$(head -c 200 "$tmp/erro")'"
fi

# Output that cannot be written whole: status 1 and one line on standard error, for a graph that
# the buffer holds whole (whose fault shows at the last flush) and for one that it does not.
while IFS=';' read -r nome erro argumentos; do
  tamanhos=("estrela 3" "$argumentos")
  # Under the size limit only a file past 8 KiB is cut.
  [ "$nome" = limit ] && tamanhos=("$argumentos")
  for tamanho in "${tamanhos[@]}"; do
    # shellcheck disable=SC2086 # the arguments, split at blanks
    case $nome in
    full) "$gera" $tamanho >/dev/full 2>"$tmp/erro" ;;
    closed) "$gera" $tamanho >&- 2>"$tmp/erro" ;;
    # A file size limit of 8 KiB, with SIGXFSZ ignored so that the write fails with EFBIG, as
    # a write onto a full disk fails with ENOSPC: the file is cut.
    limit) (trap '' XFSZ && ulimit -f 8 && exec "$gera" $tamanho) >"$tmp/cortado" 2>"$tmp/erro" ;;
    esac
    visto=$?
    [ "$visto" -eq 1 ] || falha "$nome, $tamanho: status $visto, expected 1"
    [ "$(cat "$tmp/erro")" = "gera_grafo: the graph could not be written: $erro" ] ||
      falha "$nome, $tamanho: stderr '$(head -c 300 "$tmp/erro")'"
  done
done <<'FIM'
full;No space left on device;esparso 100000 1
closed;Bad file descriptor;denso 1000 1
limit;File too large;potencia 3000 9000 2.1 400 1
FIM
# The last case of the table: the larger file, cut at the limit.
[ "$(wc -c <"$tmp/cortado")" -eq 8192 ] || falha "limit: $(wc -c <"$tmp/cortado") bytes written"

# A graph whose memory cannot be had: one line, nothing written, status 1. The first needs
# petabytes; the second 32 GiB; both under a limit of 1 GiB of address space.
while IFS=';' read -r n argumentos; do
  # shellcheck disable=SC2086 # the arguments, split at blanks
  (ulimit -v 1048576 && exec timeout 60 "$gera" $argumentos) >"$tmp/saida" 2>"$tmp/erro"
  visto=$?
  [ "$visto" -eq 1 ] || falha "$argumentos: status $visto, expected 1"
  [ -s "$tmp/saida" ] && falha "$argumentos: stdout '$(head -c 200 "$tmp/saida")'"
  [ "$(cat "$tmp/erro")" = "gera_grafo: not enough memory for a graph of $n vertices" ] ||
    falha "$argumentos: stderr '$(head -c 300 "$tmp/erro")'"
done <<'FIM'
100000000000000;preferencial 100000000000000 5 1
4294967296;potencia 4294967296 10 2.1 3 1
FIM

# Exponents near 1: the weight of vertex 1 is all but the whole, so that its pairs run out and
# the draw gives up at its bound, 64 m + 2^20 pairs, without a line written; or, at 1.01, the
# weights still reach enough vertices for the m edges.
while IFS=';' read -r expoente status; do
  timeout 60 "$gera" potencia 1000 1000 "$expoente" 30 1 >"$tmp/saida" 2>"$tmp/erro"
  visto=$?
  [ "$visto" -eq "$status" ] || falha "exponent $expoente: status $visto, expected $status"
  if [ "$status" -eq 0 ]; then
    [ "$(grep -c '^e ' "$tmp/saida")" -eq 1000 ] || falha "exponent $expoente: not 1000 edges"
  else
    [ -s "$tmp/saida" ] && falha "exponent $expoente: stdout '$(head -c 200 "$tmp/saida")'"
    [ "$(cat "$tmp/erro")" = "gera_grafo: potencia: 1112576 pairs drawn gave 0 of the 1000 \
distinct edges: the exponent $expoente and the degree 30 put the weight on a few vertices" ] ||
      falha "exponent $expoente: stderr '$(head -c 300 "$tmp/erro")'"
  fi
done <<'FIM'
1.01;0
1.001;1
1.0001;1
FIM
[ "$falhas" -eq 0 ] && echo "gera_grafo: all cases pass"
exit $((falhas > 0))
