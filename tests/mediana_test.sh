#!/bin/bash
# tests/mediana_test.sh MEDIANA_SH: tools/mediana.sh on a table of inputs, each with the median
# worked by hand (or nothing), its status and what it says on standard error.
set -u
mediana=$1
# The private folder $tmp, removed on EXIT, INT, TERM, HUP and PIPE.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
falhas=0
while IFS=';' read -r nome entrada saida status erro; do
  visto=$(printf '%b' "$entrada" | "$mediana" 2>"$tmp/erro")
  visto_status=$?
  visto_erro=$(cat "$tmp/erro")
  if [ "$visto" != "$saida" ] || [ "$visto_status" != "$status" ] || [ "$visto_erro" != "$erro" ]; then
    echo "FAIL: $nome: '$visto' status $visto_status stderr '$visto_erro'" >&2
    falhas=$((falhas + 1))
  fi
done <<'FIM'
one number;5\n;5;0;
an odd count, as written;3\n1.50\n2\n;2;0;
an even count, the mean;4\n1\n3\n2\n;2.5;0;
signs and exponents;-1\n1e3\n.5\n;.5;0;
blank lines and CRLF;\n1\r\n\n3\r\n;2;0;
no numbers;\n\n;;1;
no input;;;1;
a word;x\n;;1;mediana.sh: line 1: not a number: x
a word among numbers;1\nx\n3\n;;1;mediana.sh: line 2: not a number: x
two numbers on a line;1 2\n;;1;mediana.sh: line 1: not a number: 1 2
FIM
exit $((falhas > 0))
