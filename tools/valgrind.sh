#!/bin/sh
# Runs quilvar once on the bundled graph under valgrind memcheck; any error or leak fails it.
set -eu
uso="usage: tools/valgrind.sh
Runs quilvar once on the bundled graph under valgrind memcheck; any error or leak fails it.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
"$raiz/tools/deps.sh" "for the memcheck run" valgrind
"$raiz/tools/run.sh" "$raiz/data/DSJC125.1.col" -- valgrind --tool=memcheck \
  --error-exitcode=99 --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all
