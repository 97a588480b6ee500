#!/bin/sh
# Installs the Debian packages that the build needs and that this machine lacks (as root only).
set -eu
faltam=""
command -v cmake >/dev/null 2>&1 || faltam="$faltam cmake"
command -v g++ >/dev/null 2>&1 || faltam="$faltam g++"
command -v make >/dev/null 2>&1 || faltam="$faltam make"
for pacote in "$@"; do
  dpkg -s "$pacote" >/dev/null 2>&1 || faltam="$faltam $pacote"
done
[ -z "$faltam" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages:$faltam (install them, or run this as root)" >&2
  exit 1
fi
apt-get update
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive apt-get install -y $faltam
