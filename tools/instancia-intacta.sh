#!/bin/sh
# The test suite never touches the file that QUILVAR_INSTANCE names: configured with the path
# of a user's graph outside the tree, and then of a folder of graphs (the preset intacta), the
# whole suite runs and every file there must stay byte for byte as it was.
set -eu
uso="usage: tools/instancia-intacta.sh
Runs the test suite configured with QUILVAR_INSTANCE set to a user's graph, then to a folder
of graphs; fails unless every one of them is unchanged.
  -h, --help  print this text"
# shellcheck source=tools/uso.sh
. "$(dirname -- "$0")/uso.sh"
sem_argumentos "$@"
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/comum.sh"
"$raiz/tools/deps.sh" "to build the test suite" libgtest-dev
usuario="$tmp/usuario"
registro="$tmp/registro"
mkdir "$usuario"
printf 'c a hand-written graph\np edge 5 5\ne 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 1\n' >"$usuario/c5.col"
mkdir "$usuario/grafos"
printf 'p edge 2 1\ne 1 2\n' >"$usuario/grafos/a.col"
printf 'p edge 3 1\ne 1 3\n' >"$usuario/grafos/b.col"
soma() { (cd "$usuario" && find . -type f | sort | xargs sha256sum && find . | sort); }
antes=$(soma)
for caminho in "$usuario/c5.col" "$usuario/grafos"; do
  constroi -q intacta -- -DQUILVAR_INSTANCE="$caminho"
  testa intacta >"$registro" 2>&1 || {
    cat "$registro"
    exit 1
  }
  if [ "$(soma)" != "$antes" ]; then
    echo "instancia-intacta.sh: the suite changed the user's files with QUILVAR_INSTANCE=$caminho" >&2
    exit 1
  fi
  echo "instancia-intacta.sh: QUILVAR_INSTANCE=$caminho: suite passed, files unchanged"
done
