#!/bin/bash
# tests/ajuda_test.sh ROOT: every script of tools/ and bench/ (tools/comum.sh, which the others
# source, aside) prints its usage text with --help, on standard output with status 0, a text
# that begins with "usage: " and lists --help; and a wrong argument gets one line on standard
# error that names it and points to --help, and nothing on standard output, with status 2,
# before the script builds or installs anything. In a temporary folder of its own.
set -u
raiz=$1
# shellcheck source=tools/comum.sh
. "$raiz/tools/comum.sh"
export TMPDIR=$tmp QUILVAR_OBRAS="$tmp/obras"
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}
contados=0
for script in "$raiz"/tools/*.sh "$raiz"/bench/*.sh; do
  [ -e "$script" ] || continue # a folder without scripts (bench/ has none now)
  nome=${script#"$raiz/"}
  case "$nome" in tools/comum.sh | tools/uso.sh) continue ;; esac
  contados=$((contados + 1))
  ajuda=$(timeout 30 "$script" --help 2>"$tmp/erro")
  visto=$?
  [ "$visto" -eq 0 ] || falha "$nome --help: status $visto"
  [ ! -s "$tmp/erro" ] || falha "$nome --help: stderr '$(cat "$tmp/erro")'"
  case "$ajuda" in
  "usage: "*--help*) ;;
  *) falha "$nome --help: '$ajuda'" ;;
  esac
  # A wrong argument: an option of no script; tools/run.sh takes any first word for a graph,
  # and two graphs are wrong.
  errado=--nenhuma-opcao
  [ "$nome" = tools/run.sh ] && errado="um.col outro.col"
  # shellcheck disable=SC2086 # the wrong arguments, split at the blank
  saida=$(timeout 30 "$script" $errado 2>"$tmp/erro" </dev/null)
  visto=$?
  [ "$visto" -eq 2 ] || falha "$nome $errado: status $visto"
  [ -z "$saida" ] || falha "$nome $errado: stdout '$saida'"
  # One line that names the fault and points to --help.
  case "$(cat "$tmp/erro")" in
  *"$nome"*"${errado%% *}"*"--help"*) [ "$(wc -l <"$tmp/erro")" -eq 1 ] ||
    falha "$nome $errado: stderr of more than one line '$(cat "$tmp/erro")'" ;;
  *) falha "$nome $errado: stderr '$(cat "$tmp/erro")'" ;;
  esac
done
[ ! -e "$QUILVAR_OBRAS" ] || falha "a build was made"
[ "$contados" -ge 10 ] || falha "only $contados scripts"
exit $((falhas > 0))
