#!/bin/sh
# tests/grupo_memoria_test.sh QUILVAR GERA_GRAFO RELOGIO_FIXO: quilvar in real memory control
# groups, a sweep of limits around the need of a star and of a file of many repeated edge lines.
# Each run must report (status 0) or refuse with its one line (status 1); none may be killed.
# The groups are made below the test's own (version 1 or 2); where none can be made (not root,
# no writable memory controller) the test is skipped with its reason (status 77).
set -u
quilvar=$1 gera=$2 relogio=$3
pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-grupo-XXXXXX") || exit 1
grupo=""
limpa() {
  [ -n "$grupo" ] && [ -d "$grupo" ] && rmdir "$grupo" 2>/dev/null
  rm -rf -- "$pasta"
}
trap limpa EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

pula() {
  echo "skipped: $*"
  exit 77
}

# The folder of a new group below this process's own, and the name of its limit file.
[ "$(id -u)" -eq 0 ] || pula "not root: no control group can be made"
v1=$(sed -n 's/^[0-9]*:\(.*,\)\{0,1\}memory\(,.*\)\{0,1\}:\(.*\)$/\3/p' /proc/self/cgroup)
v2=$(sed -n 's/^0::\(.*\)$/\1/p' /proc/self/cgroup)
if [ -n "$v1" ] && [ -w "/sys/fs/cgroup/memory$v1" ]; then
  grupo="/sys/fs/cgroup/memory${v1%/}/quilvar-$$"
  limite=memory.limit_in_bytes
elif [ -n "$v2" ] && grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null &&
  [ -w "/sys/fs/cgroup$v2" ]; then
  grupo="/sys/fs/cgroup${v2%/}/quilvar-$$"
  limite=memory.max
else
  grupo=""
  pula "no writable memory controller of version 1 or 2"
fi
mkdir "$grupo" 2>/dev/null || {
  grupo=""
  pula "a group cannot be made below this process's own"
}
[ -f "$grupo/$limite" ] || pula "the new group has no memory limit ($limite)"
# Without swap a run that passes its limit is killed, which is what the sweep looks for.
[ -f "$grupo/memory.swappiness" ] && echo 0 >"$grupo/memory.swappiness" 2>/dev/null
[ -f "$grupo/memory.swap.max" ] && echo 0 >"$grupo/memory.swap.max" 2>/dev/null

# quilvar reads ../../../../../../NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col.
instancia="$pasta/NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"
mkdir -p "$pasta/NetBeansProjects/Instancias/ColoracaoGrafo" "$pasta/1/2/3/4/5/6"
"$gera" estrela 200000 >"$pasta/estrela.col" || exit 1
awk 'BEGIN { print "p edge 1000 0"; for (i = 0; i < 3000000; i++) print (i % 2 ? "e 1 2" : "e 2 1") }' \
  >"$pasta/repetidas.col" || exit 1

falhas=0
# varre GRAPH MIB...: a run of GRAPH in the group at each limit; counts the reports and refusals.
varre() {
  grafo=$1
  shift
  cp "$pasta/$grafo" "$instancia" || exit 1
  relatorios=0 recusas=0
  for mib in "$@"; do
    echo $((mib << 20)) >"$grupo/$limite" || exit 1
    # The shell that becomes quilvar enters the group itself: $$ of a subshell would be the
    # script's.
    (
      cd "$pasta/1/2/3/4/5/6" || exit 1
      # shellcheck disable=SC2016 # expanded by the inner shell
      exec sh -c 'echo $$ >"$1" && QUILVAR_SEGUNDO=7 LD_PRELOAD=$2 exec "$3"' sh \
        "$grupo/cgroup.procs" "$relogio" "$quilvar"
    ) >"$pasta/saida" 2>&1
    status=$?
    ultima=$(tail -n 1 "$pasta/saida")
    [ -n "${QUILVAR_GRUPO_DETALHES:-}" ] && echo "$grafo $mib MiB: $status $ultima"
    if [ "$status" -eq 0 ] && grep -q '^Tempo: ' "$pasta/saida"; then
      relatorios=$((relatorios + 1))
    elif [ "$status" -eq 1 ] && [ "$(wc -l <"$pasta/saida")" -eq 1 ] &&
      printf '%s\n' "$ultima" | grep -Eq 'precisa|memória insuficiente'; then
      recusas=$((recusas + 1))
    else
      echo "FAIL: $grafo at $mib MiB: status $status, '$ultima'" >&2
      falhas=$((falhas + 1))
    fi
  done
  echo "$grafo: $relatorios reports, $recusas refusals"
  # The sweep must cross the need: some limits below it, some above.
  if [ "$relatorios" -eq 0 ] || [ "$recusas" -eq 0 ]; then
    echo "FAIL: $grafo: the limits do not cross the need" >&2
    falhas=$((falhas + 1))
  fi
}

varre estrela.col 8 16 24 32 40 48 56 64 80 96 128
varre repetidas.col 8 16 24 32 40 48 56 64 72 80 96
[ "$falhas" -eq 0 ]
