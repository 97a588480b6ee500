#!/bin/bash
# tests/medida_test.sh MEDIDA PAUSA_LEITURAS: bench/medida, stopped between its two reads of the
# instance by the library PAUSA_LEITURAS, refuses a file put at the path in the meantime that has
# the same inode number, size, modification and change times and contents as the first, on
# another device. Two copies of one small ext2 image make such files: they differ only in the
# device that they are mounted from. The images are mounted read-only in a temporary folder of
# the test's own and unmounted when it ends, also on failure or a signal. Skipped (status 77)
# where an image cannot be made or mounted.
set -u
medida=$1
pausa=$2
# The private folder $tmp, removed on EXIT and on the signals that stop a script.
# shellcheck source=tools/comum.sh
. "$(dirname -- "$0")/../tools/comum.sh"
pasta=$tmp
montados=()
# A mount left behind would outlive the folder, and rm would reach into it: unmount first.
# shellcheck disable=SC2317 # called by the trap
desmonta() {
  for m in "${montados[@]}"; do
    umount -- "$m" 2>/dev/null || umount -l -- "$m"
  done
  rm -rf -- "$pasta"
}
trap desmonta EXIT
pula() {
  echo "SKIP: $*"
  exit 77
}
falhas=0
falha() {
  echo "FAIL: $*" >&2
  falhas=$((falhas + 1))
}

command -v mke2fs >/dev/null || pula "mke2fs is missing (Debian package e2fsprogs)"
mkdir -p -- "$pasta/conteudo" "$pasta/a" "$pasta/b"
printf 'p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n' >"$pasta/conteudo/g.col"
if ! truncate -s 1M "$pasta/a.img" ||
  ! mke2fs -q -F -t ext2 -I 256 -d "$pasta/conteudo" "$pasta/a.img" >/dev/null 2>"$pasta/erro"; then
  pula "no ext2 image made: $(cat "$pasta/erro")"
fi
cp -- "$pasta/a.img" "$pasta/b.img"
for copia in a b; do
  mount -o loop,ro -- "$pasta/$copia.img" "$pasta/$copia" 2>"$pasta/erro" ||
    pula "mounting a loop device is not permitted here: $(cat "$pasta/erro")"
  montados+=("$pasta/$copia")
done
read -r dispositivoA resto <<<"$(stat -c '%d %i %s %.9Y %.9Z' -- "$pasta/a/g.col")"
read -r dispositivoB restoB <<<"$(stat -c '%d %i %s %.9Y %.9Z' -- "$pasta/b/g.col")"
if [ "$resto" != "$restoB" ] || [ "$dispositivoA" = "$dispositivoB" ]; then
  pula "the two copies' files are not alike but for their device: $resto on $dispositivoA," \
    "$restoB on $dispositivoB"
fi

# lendo TARGET: medida of the link instancia.col, which leads to a/g.col until the driver stops
# between its reads, then to TARGET; its status in $visto, whether it stopped in $parou.
lendo() {
  ln -sfn -- "$pasta/a/g.col" "$pasta/instancia.col"
  LD_PRELOAD=$pausa QUILVAR_PAUSA_ENTRE_LEITURAS=1 \
    "$medida" "$pasta/instancia.col" 1 >"$pasta/saida" 2>"$pasta/erro" </dev/null &
  local pid=$! estado="" prazo=$((SECONDS + 30))
  parou=nao
  while [ -r "/proc/$pid/stat" ] && [ $SECONDS -lt $prazo ]; do
    read -r _ _ estado _ <"/proc/$pid/stat"
    [ "$estado" = T ] && break
    sleep 0.01
  done
  if [ "$estado" = T ]; then
    parou=sim
    ln -sfn -- "$1" "$pasta/nova.col"
    mv -T -- "$pasta/nova.col" "$pasta/instancia.col"
    kill -CONT "$pid"
  elif [ $SECONDS -ge $prazo ]; then
    kill -KILL "$pid"
  fi
  wait "$pid"
  visto=$?
}

# The same file at the path: the figures of the triangle, 3 vertices and 3 edges.
lendo "$pasta/a/g.col"
[ "$parou" = sim ] || falha "unchanged: the driver did not stop between its reads"
[ "$visto" -eq 0 ] || falha "unchanged: status $visto: $(cat "$pasta/saida" "$pasta/erro")"
[ "$(cut -d' ' -f1,2 "$pasta/saida")" = "3 3" ] || falha "unchanged: figures '$(cat "$pasta/saida")'"

# The other device's file, of the same inode number, size, times and bytes: refused.
lendo "$pasta/b/g.col"
[ "$parou" = sim ] || falha "replaced: the driver did not stop between its reads"
[ "$visto" -eq 1 ] || falha "replaced: status $visto, expected 1"
[ "$(cat "$pasta/saida")" = "o arquivo mudou durante a leitura" ] ||
  falha "replaced: stdout '$(cat "$pasta/saida")'"
[ ! -s "$pasta/erro" ] || falha "replaced: stderr '$(cat "$pasta/erro")'"
exit $((falhas > 0))
