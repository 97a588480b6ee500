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
# command in the foreground (a shorter sleep) has ended, likewise.
set -m
while read -r sinal numero; do
  for alvo in group script; do
    rm -f -- "$pasta/pasta"
    duracao=30
    [ "$alvo" = script ] && duracao=0.3
    tools/sonda.sh sleep "$duracao" >/dev/null 2>&1 </dev/null &
    sonda=$!
    for _ in $(seq 1 500); do
      [ -s "$pasta/pasta" ] && break
      sleep 0.01
    done
    privada=$(cat -- "$pasta/pasta" 2>/dev/null)
    [ -d "$privada" ] || falha "$sinal to the $alvo: no private folder made"
    inicio=$(date +%s)
    if [ "$alvo" = script ]; then
      kill -s "$sinal" "$sonda"
    else
      kill -s "$sinal" -- "-$sonda"
    fi
    wait "$sonda"
    visto=$?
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
