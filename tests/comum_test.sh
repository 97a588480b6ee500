#!/bin/bash
# tests/comum_test.sh COMUM_SH: tools/comum.sh sourced by a probe script of a tree of its own,
# in a temporary folder: the root that it finds whatever CDPATH holds, and its private folder
# removed when a signal stops the script, as tools/test.sh is
# stopped, while a command runs in the foreground.
set -u
# A cd to a relative folder, below, must not consult an exported CDPATH.
unset CDPATH
comum=$(cd -- "$(dirname -- "$1")" && pwd)/$(basename -- "$1")
# The private folder $tmp, removed on EXIT and on the signals that stop a script.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
# shellcheck source=tests/sinais.sh
. "$(dirname -- "$0")/sinais.sh"
pasta=$tmp
export TMPDIR="$pasta/tmp"
mkdir -p -- "$TMPDIR" "$pasta/arvore/tools" "$pasta/engodo/tools"
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}
# The probe: its root and its private folder, then the command of its arguments, if any.
cat >"$pasta/arvore/tools/sonda.sh" <<FIM
#!/bin/sh
. "$comum"
printf '%s\n' "\$raiz" >"\$tmp/raiz"
printf '%s\n' "\$tmp" >"$pasta/pasta"
"\$@"
cat -- "\$tmp/raiz"
FIM
chmod +x "$pasta/arvore/tools/sonda.sh"
cd -- "$pasta/arvore" || exit 1

# The root, started as tools/sonda.sh from the root, with CDPATH naming a folder in which "tools"
# leads elsewhere, before or after ".", or with only ".", or empty.
for caminho in "$pasta/engodo" "$pasta/engodo:." ".:$pasta/engodo" . ""; do
  visto=$(CDPATH=$caminho tools/sonda.sh 2>&1)
  [ "$visto" = "$pasta/arvore" ] || falha "CDPATH='$caminho': root '$visto'"
done

# A signal to the script's whole group, as a terminal sends it, while a command (sleep) runs in
# the foreground: the command gets it too, and the script ends with 128 + the signal's number,
# its private folder removed. With job control, so that the probe leads a group of its own and
# does not ignore INT and QUIT. Then the same signal to the script alone, which ends once the
# command in the foreground has ended, likewise: a command that waits for a line on a pipe, which
# the test writes once the signal is sent, so that it cannot end before the signal comes. The
# signal is sent once the command, a shell of its own, says that it has started: sent as the
# probe forks it, the signal could be caught by the probe's traps in the child, which then execs
# the command as though none had come.
set -m
while read -r sinal numero; do
  for alvo in group script; do
    rm -f -- "$pasta/pasta" "$pasta/espera" "$pasta/segue"
    mkfifo -- "$pasta/segue"
    # Open for reading and writing, which never waits for the other end.
    exec 5<>"$pasta/segue"
    # shellcheck disable=SC2016 # expanded by the command's shell
    if [ "$alvo" = script ]; then
      comando='echo $$ >"$1"; read -r _ <"$2"'
    else
      # shellcheck disable=SC2016
      comando='echo $$ >"$1"; exec sleep 30'
    fi
    tools/sonda.sh sh -c "$comando" sh "$pasta/espera" "$pasta/segue" >/dev/null 2>&1 </dev/null &
    sonda=$!
    aguarda "$pasta/espera" || falha "$sinal to the $alvo: the command not started within 40 s"
    privada=$(cat -- "$pasta/pasta" 2>/dev/null)
    [ -d "$privada" ] || falha "$sinal to the $alvo: no private folder made"
    inicio=$(date +%s)
    if [ "$alvo" = script ]; then
      kill -s "$sinal" "$sonda"
    else
      kill -s "$sinal" -- "-$sonda"
    fi
    echo segue >&5
    wait "$sonda"
    visto=$?
    exec 5>&-
    [ "$visto" -eq $((128 + numero)) ] ||
      falha "$sinal to the $alvo: status $visto, not $((128 + numero))"
    [ $(($(date +%s) - inicio)) -lt 10 ] || falha "$sinal to the $alvo: it waited for sleep"
    [ -e "$privada" ] && falha "$sinal to the $alvo: private folder left"
    rm -rf -- "${TMPDIR:?}"/*
  done
done <<'FIM'
HUP 1
INT 2
QUIT 3
ABRT 6
USR1 10
USR2 12
PIPE 13
ALRM 14
TERM 15
XCPU 24
XFSZ 25
VTALRM 26
PROF 27
IO 29
PWR 30
SYS 31
FIM
[ "$falhas" -eq 0 ] && echo "comum.sh: all cases pass"
exit $((falhas > 0))
