#!/bin/bash
# tests/medida_test.sh MEDIDA PAUSA_LEITURAS: bench/medida and two files alike in all but their
# device: the same inode number, size, modification and change times and contents. Stopped
# between its two reads of the instance by the library PAUSA_LEITURAS, medida refuses the one put
# at the path in the meantime; and it writes a colouring onto the other device's file, which is
# not the instance, but refuses the instance itself. Two copies of one small ext2 image make such
# files: they differ only in the device that they are mounted from. The images are mounted in a
# mount namespace of the test's own, with private propagation, so that the mounts go with the
# test however it ends, a kill included; a guard outside the test's tree removes its temporary
# folder once every process of the test has ended. Skipped (status 77) where an image cannot be
# made or mounted, or no namespace made.
set -u
medida=$1
pausa=$2
pula() {
  echo "SKIP: $*"
  exit 77
}
if [ -z "${QUILVAR_MEDIDA_PASTA:-}" ]; then
  pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-medida_test-XXXXXX") || exit 1
  # The guard reads the pipe $pasta/vigia until every process that holds its other end, the
  # test and what it starts, has ended; the test's end is open for reading and writing, which
  # never waits for the other end, and the guard's for reading, which does not wait once the
  # test's is open.
  mkfifo -- "$pasta/vigia" || exit 1
  # shellcheck disable=SC2094 # two ends of one pipe
  exec 9<>"$pasta/vigia" 8<"$pasta/vigia"
  # shellcheck disable=SC2016 # expanded by the guard's shell
  (setsid sh -c 'cat >/dev/null; rm -rf -- "$1"' sh "$pasta" <&8 8<&- 9>&- >/dev/null 2>&1 &)
  exec 8<&-
  if ! unshare --mount --propagation private true 2>"$pasta/erro"; then
    pula "no mount namespace of its own: $(cat "$pasta/erro")"
  fi
  QUILVAR_MEDIDA_PASTA=$pasta exec unshare --mount --propagation private -- bash "$0" "$@"
fi
pasta=$QUILVAR_MEDIDA_PASTA
unset QUILVAR_MEDIDA_PASTA
montados=()
# The mounts would go with the namespace; unmounted first all the same, so that rm does not reach
# into them.
# shellcheck disable=SC2317 # called by the trap
desmonta() {
  for m in "${montados[@]}"; do
    umount -- "$m" 2>/dev/null || umount -l -- "$m"
  done
  rm -rf -- "$pasta"
}
trap desmonta EXIT
for sinal in HUP INT QUIT ABRT USR1 USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF IO PWR SYS; do
  # shellcheck disable=SC2064 # the status is fixed when the trap is set
  trap "exit $((128 + $(kill -l "$sinal")))" "$sinal"
done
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
# b is written to, below, once the reads are done.
for copia in a:ro b:rw; do
  mount -o "loop,${copia#*:}" -- "$pasta/${copia%:*}.img" "$pasta/${copia%:*}" 2>"$pasta/erro" ||
    pula "mounting a loop device is not permitted here: $(cat "$pasta/erro")"
  montados+=("$pasta/${copia%:*}")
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
  # A session of its own (setsid and env exec it, keeping the pid, as it is no group leader):
  # stopped between its reads in the script's group, which may be orphaned, it would be sent
  # SIGHUP when any other process of that group ended.
  setsid env LD_PRELOAD="$pausa" QUILVAR_PAUSA_ENTRE_LEITURAS=1 \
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

# A colouring file is refused where it is the instance, the same device and inode, and written
# where it is only another device's file of the same inode number: the triangle's colouring,
# three distinct colours.
while IFS='|' read -r destino status saida; do
  "$medida" "$pasta/a/g.col" 1 --coloracao "$pasta/$destino" >"$pasta/saida" 2>"$pasta/erro" \
    </dev/null
  visto=$?
  [ "$visto" -eq "$status" ] || falha "colouring to $destino: status $visto, expected $status"
  if [ "$status" -eq 0 ]; then
    [ "$(cut -d' ' -f1,2 "$pasta/saida")" = "3 3" ] ||
      falha "colouring to $destino: figures '$(cat "$pasta/saida")'"
    if [ "$(cut -d' ' -f1 "$pasta/$destino" | tr '\n' ,)" != "1,2,3," ] ||
      [ "$(cut -d' ' -f2 "$pasta/$destino" | sort -u | wc -l)" -ne 3 ]; then
      falha "colouring to $destino: '$(cat "$pasta/$destino")'"
    fi
  fi
  [ "$(cat "$pasta/erro")" = "${saida//@/$pasta}" ] ||
    falha "colouring to $destino: stderr '$(cat "$pasta/erro")'"
done <<'FIM'
a/g.col|1|medida: colouring not written to @/a/g.col: it is the instance file
b/g.col|0|
FIM
cmp -s -- "$pasta/conteudo/g.col" "$pasta/a/g.col" || falha "the instance changed"
exit $((falhas > 0))
