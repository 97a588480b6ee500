# shellcheck shell=sh disable=SC2154 # uso is set by the script that sources this file
# The usage text of a script, sourced before anything else so that --help and a wrong command
# line touch nothing:
#
#   uso="usage: ..."; . "$(dirname -- "$0")/uso.sh"; ajuda "$@"      (any arguments)
#   uso="usage: ..."; . "$(dirname -- "$0")/uso.sh"; sem_argumentos "$@"   (none)
#
# ajuda: with -h or --help first, prints $uso on standard output and ends with status 0.
# sem_argumentos: the same, and any other argument is a usage error.
# erro_de_uso FAULT: one line on standard error that names the fault and points to --help,
# status 2.

ajuda() {
  case "${1:-}" in
  -h | --help)
    printf '%s\n' "$uso"
    exit 0
    ;;
  esac
}

erro_de_uso() {
  printf "%s: %s (try '%s --help')\n" "$0" "$1" "$0" >&2
  exit 2
}

sem_argumentos() {
  ajuda "$@"
  [ $# -eq 0 ] || erro_de_uso "$1: takes no argument"
}
