# shellcheck shell=bash
# Sourced by the tests of the scripts that run something long: a signal that stops the script
# stops what it runs as well.
#
# aguarda FILE: waits until FILE is there and not empty, which a process writes to say that it
# has come to a point; status 1 if it has not within 40 s, a bound for a process that never
# comes there, far beyond the time it takes on a machine whose every core is busy.
aguarda() {
  local _
  for _ in $(seq 1 4000); do
    [ -s "$1" ] && return 0
    sleep 0.01
  done
  [ -s "$1" ]
}

# para_com_sinal ALVO SINAL OQUE CENTESIMOS COMMAND...: starts COMMAND in the background, which
# must start OQUE, a process that writes its pid to $pasta/espera and would run for 30 s. Once
# the pid is there, sends SINAL to the script (ALVO script, as kill PID sends it) or to its whole
# group (ALVO group, as a terminal sends it). Fails, through the caller's falha, unless the
# script had made its private folder in $TMPDIR, ends at once with 128 + the signal's number,
# removes that folder, and OQUE has ended within CENTESIMOS hundredths of a second after it (0:
# at once). The caller sets job control (set -m), so that a script started in the background
# leads a group of its own and does not ignore INT and QUIT.
para_com_sinal() {
  local alvo=$1 sinal=$2 oque=$3 centesimos=$4 script espera inicio visto esperado
  shift 4
  rm -f -- "${pasta:?}/espera"
  "$@" >/dev/null 2>&1 </dev/null &
  script=$!
  aguarda "${pasta:?}/espera"
  [ -n "$(ls -A -- "$TMPDIR")" ] || falha "$sinal to the $alvo: no private folder made"
  espera=$(cat -- "${pasta:?}/espera" 2>/dev/null)
  if [ -z "$espera" ]; then
    falha "$sinal to the $alvo: $oque not started within 40 s"
    kill -s KILL -- "-$script" 2>/dev/null
    wait "$script"
    rm -rf -- "${TMPDIR:?}"/*
    return
  fi
  inicio=$(date +%s)
  if [ "$alvo" = script ]; then
    kill -s "$sinal" "$script"
  else
    kill -s "$sinal" -- "-$script"
  fi
  wait "$script"
  visto=$?
  esperado=$((128 + $(kill -l "$sinal")))
  [ "$visto" -eq "$esperado" ] || falha "$sinal to the $alvo: status $visto, not $esperado"
  [ $(($(date +%s) - inicio)) -lt 10 ] || falha "$sinal to the $alvo: it waited for $oque"
  [ -z "$(ls -A -- "$TMPDIR")" ] || falha "$sinal to the $alvo: private folder left"
  # A process that has not ended (a zombie has).
  vivo() { [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" != Z ]; }
  for _ in $(seq 1 "$centesimos"); do
    vivo "$espera" || break
    sleep 0.01
  done
  if vivo "$espera"; then
    falha "$sinal to the $alvo: $oque left running"
    kill -s KILL "$espera"
  fi
  rm -rf -- "${TMPDIR:?}"/*
}
