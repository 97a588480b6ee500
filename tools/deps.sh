#!/bin/sh
# tools/deps.sh WHY [PACKAGE...]: installs with apt-get the Debian packages, among cmake, g++,
# make and PACKAGE..., that this machine lacks, after one line on standard error that says
# which and why. Only root installs; anyone else is told what is missing, with status 1.
set -eu
uso="usage: tools/deps.sh WHY [PACKAGE...]
Installs with apt-get, as root, those of cmake, g++, make and the Debian packages PACKAGE that
this machine lacks, after a line that says which and why (WHY).
  -h, --help  print this text"
case "${1:-}" in
-h | --help)
  printf '%s\n' "$uso"
  exit 0
  ;;
"" | -*)
  printf "tools/deps.sh: %s: WHY first, the reason for the packages (try 'tools/deps.sh --help')\n" \
    "${1:-no argument}" >&2
  exit 2
  ;;
esac
por=$1
shift
for pacote in "$@"; do
  case "$pacote" in
  "" | -* | *[!a-z0-9.+-]*)
    printf "tools/deps.sh: %s: not the name of a Debian package (try 'tools/deps.sh --help')\n" \
      "$pacote" >&2
    exit 2
    ;;
  esac
done
faltam=""
command -v cmake >/dev/null 2>&1 || faltam="$faltam cmake"
command -v g++ >/dev/null 2>&1 || faltam="$faltam g++"
command -v make >/dev/null 2>&1 || faltam="$faltam make"
for pacote in "$@"; do
  dpkg -s "$pacote" >/dev/null 2>&1 || faltam="$faltam $pacote"
done
[ -z "$faltam" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "deps.sh: missing Debian packages:$faltam, $por (install them, or run this as root)" >&2
  exit 1
fi
echo "deps.sh: installing Debian packages$faltam with apt-get, $por" >&2
apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $faltam >/dev/null
