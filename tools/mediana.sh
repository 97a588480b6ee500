#!/bin/sh
# The median of the numbers on standard input, one a line (blank lines aside): the middle one
# of an odd count as it is written, the mean of the two middle ones of an even count, to 17
# significant digits, which give the same double back. Status 1, and nothing printed, for no
# numbers; status 1 and one line on standard error for a line that is not one decimal number.
#
#   ... | tools/mediana.sh
set -eu
uso="usage: ... | tools/mediana.sh
Prints the median of the numbers on standard input, one a line (blank lines aside).
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
numeros=$(LC_ALL=C awk '{ sub(/\r$/, "") }
  NF {
    if (NF > 1 || $1 !~ /^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?$/) {
      printf "mediana.sh: line %d: not a number: %s\n", NR, $0 > "/dev/stderr"
      exit 1
    }
    print $1
  }')
printf '%s\n' "$numeros" | LC_ALL=C sort -g | awk 'NF { v[++n] = $1 }
  END {
    if (n == 0) exit 1
    if (n % 2) print v[(n + 1) / 2]
    else printf "%.17g\n", (v[n / 2] + v[n / 2 + 1]) / 2
  }'
