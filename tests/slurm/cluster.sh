#!/bin/bash
# tests/slurm/cluster.sh COMMAND [ARG...]: runs COMMAND, in the current directory, against a
# private one-node Slurm cluster that lives entirely in a temporary folder of its own, with
# SLURM_CONF exported to it; ends with COMMAND's status.
#
# The folder (mktemp -d under ${TMPDIR:-/tmp}) holds everything the cluster has: a munge key of
# its own, munged on its own socket, the slurm.conf, the controller's state, the node's spool,
# and every daemon's log and pid file. The ports are free ones, chosen anew (and again, should
# another cluster take them first), outside the kernel's range of ephemeral ports; the
# controller and the node talk over the loopback address. Nothing names a default path of a
# Slurm or a munge of the machine's, so one that already runs is neither seen nor touched.
#
# Once COMMAND ends, or a catchable signal stops the script, the jobs of the cluster are
# cancelled, every daemon it started is stopped and waited for, and any process left that
# carries the cluster's SLURM_CONF in its environment (a job step, a job's own children,
# COMMAND's) is stopped; then the folder is removed. A signal ends the script with 128 + its
# number, once COMMAND has been stopped by TERM.
#
# Where the machine cannot host the cluster (not root, a Debian package missing, a daemon that
# does not come up within 90 s) it prints "SKIP: <reason>", with the last lines of the logs of a
# daemon that failed, and ends with status 77, the status that ctest's SKIP_RETURN_CODE takes.
set -u
uso="usage: tests/slurm/cluster.sh COMMAND [ARG...]
Runs COMMAND in the current directory against a private one-node Slurm cluster in a temporary
folder (SLURM_CONF exported), then stops the cluster and removes the folder; ends with
COMMAND's status, or 77 after a line 'SKIP: <reason>' where the machine cannot host the
cluster (root and the Debian packages slurmctld slurmd slurm-client munge are needed).
  -h, --help  print this text"
case "${1:-}" in
-h | --help)
  printf '%s\n' "$uso"
  exit 0
  ;;
--) shift ;;
-*)
  echo "cluster.sh: unknown option '$1' (try 'tests/slurm/cluster.sh --help')" >&2
  exit 2
  ;;
esac
if [ $# -eq 0 ]; then
  echo "cluster.sh: no COMMAND given (try 'tests/slurm/cluster.sh --help')" >&2
  exit 2
fi

# The signals that end a process unless it catches them, but the synchronous faults, with
# their numbers on Linux (as tools/comum.sh has them).
sinais="HUP:1 INT:2 QUIT:3 ABRT:6 USR1:10 USR2:12 PIPE:13 ALRM:14 TERM:15 XCPU:24 XFSZ:25"
sinais="$sinais VTALRM:26 PROF:27 IO:29 PWR:30 SYS:31"
# How long a daemon may take to come up, and anything to end once asked, in seconds.
ate_subir=90
ate_parar=30

pasta=""   # the cluster's folder, once made
conf=""    # its slurm.conf
comando="" # COMMAND's pid, once started; it leads a session of its own
declare -A daemon=() # the pid of each daemon started: munged, slurmctld, slurmd

diz() { echo "cluster.sh: $*" >&2; }

# vivo PID: the process PID has not ended (a zombie has).
vivo() {
  local estado
  estado=$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$estado" ] && [ "$estado" != Z ]
}

# espera_fim SECONDS PID...: polls until none of the PIDs is alive, for up to SECONDS; status 1
# if some still is then.
espera_fim() {
  local limite=$(($(date +%s) + $1)) pid algum
  shift
  while :; do
    algum=""
    for pid in "$@"; do
      vivo "$pid" && algum=sim
    done
    [ -z "$algum" ] && return 0
    [ "$(date +%s)" -lt "$limite" ] || return 1
    sleep 0.1
  done
}

# marcados: the processes that carry this cluster's SLURM_CONF in their environment: what the
# daemons started (job steps and jobs, whose environment comes from slurmd's or from the
# submitting command's) and what COMMAND started; never this script, whose environment has it
# not.
# shellcheck disable=SC2317 # called by the trap of EXIT
marcados() {
  [ -n "$conf" ] || return 0
  grep -lzxF -- "SLURM_CONF=$conf" /proc/[0-9]*/environ 2>/dev/null |
    sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx -- "$$"
}

# para NAME: stops the daemon NAME that this script started (TERM, then KILL after $ate_parar
# seconds) and reaps it.
para() {
  local pid=${daemon[$1]:-}
  [ -n "$pid" ] || return 0
  kill -s TERM "$pid" 2>/dev/null
  if ! espera_fim "$ate_parar" "$pid"; then
    diz "$1 (pid $pid) did not stop on TERM within $ate_parar s: killed"
    kill -s KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  unset "daemon[$1]"
}

# cancela: every job of the cluster cancelled, and up to $ate_parar seconds for them to leave
# the queue, while the controller runs.
# shellcheck disable=SC2317 # called by the trap of EXIT
cancela() {
  if [ -z "${daemon[slurmctld]:-}" ] || ! vivo "${daemon[slurmctld]}"; then
    return 0
  fi
  local limite=$(($(date +%s) + ate_parar))
  SLURM_CONF=$conf timeout 10 scancel --user="$(id -un)" >/dev/null 2>&1
  while [ -n "$(SLURM_CONF=$conf timeout 10 squeue -h -o %i 2>/dev/null)" ] &&
    [ "$(date +%s)" -lt "$limite" ]; do
    sleep 0.2
  done
}

# varre: every process left that carries the cluster's SLURM_CONF stopped (TERM, then KILL).
# shellcheck disable=SC2317 # called by the trap of EXIT
varre() {
  local restam
  mapfile -t restam < <(marcados)
  [ ${#restam[@]} -gt 0 ] || return 0
  kill -s TERM "${restam[@]}" 2>/dev/null
  espera_fim "$ate_parar" "${restam[@]}" && return 0
  mapfile -t restam < <(marcados)
  diz "killed what did not stop on TERM: pids ${restam[*]}"
  kill -s KILL "${restam[@]}" 2>/dev/null
  espera_fim "$ate_parar" "${restam[@]}"
}

# desmonta: the whole cluster stopped, in order, and its folder removed: COMMAND (by TERM to its
# session, whatever the signal that stopped the script: a command started in the background of
# a script ignores INT and QUIT), the jobs, the node, the controller, anything left that
# carries the cluster's SLURM_CONF, munged last, as the others authenticate through it.
# shellcheck disable=SC2317 # called by the trap of EXIT
desmonta() {
  if [ -n "$comando" ] && vivo "$comando"; then
    kill -s TERM -- "-$comando" 2>/dev/null
    cancela
    if ! espera_fim "$ate_parar" "$comando"; then
      diz "COMMAND did not end within $ate_parar s of the signal: killed"
      kill -s KILL -- "-$comando" 2>/dev/null
    fi
    wait "$comando" 2>/dev/null
  fi
  cancela
  para slurmd
  para slurmctld
  varre
  para munged
  if [ -n "$pasta" ]; then
    rm -rf -- "$pasta"
  fi
}

# shellcheck disable=SC2317 # called by the trap of EXIT
ao_sair() {
  local status=$?
  desmonta
  exit "${parado:-$status}"
}
trap ao_sair EXIT
# A signal only notes its status, which the script's waits and polls look at: a trap that ended
# the script itself would, when a second signal comes (a terminal's to the whole group and one
# passed on by a parent, say), end it again in the middle of the trap of EXIT, the cluster left
# running.
parado=""
for sinal in $sinais; do
  # shellcheck disable=SC2064 # the status is fixed when the trap is set
  trap "parado=$((128 + ${sinal#*:}))" "${sinal%:*}"
done
# se_parado: the script ended, through the trap of EXIT, once a signal has come.
se_parado() {
  [ -z "$parado" ] || exit "$parado"
}

pula() {
  echo "SKIP: $*"
  exit 77
}

# mostra_logs NAME...: the last lines of the log of each daemon NAME, on standard output: its
# log file, or what it printed where it wrote none.
mostra_logs() {
  local nome arquivo
  for nome in "$@"; do
    arquivo=$pasta/$nome.log
    [ -s "$arquivo" ] || arquivo=$pasta/$nome.saida
    [ -s "$arquivo" ] || continue
    echo "--- last lines of ${arquivo##*/}:"
    tail -n 15 -- "$arquivo"
  done
}

[ "$(id -u)" -eq 0 ] || pula "not root: the private cluster's daemons run as root"
for pacote in slurmctld slurmd slurm-client munge; do
  dpkg -s "$pacote" >/dev/null 2>&1 ||
    pula "the Debian package $pacote is missing (tools/test.sh installs it)"
done
for programa in munged munge unmunge slurmctld slurmd sinfo squeue scontrol scancel sbatch; do
  command -v "$programa" >/dev/null 2>&1 || pula "$programa is not on the PATH"
done

pasta=$(mktemp -d "${TMPDIR:-/tmp}/quilvar-slurm-XXXXXX") || exit 1
pasta=$(cd -- "$pasta" && pwd -P) || exit 1
conf=$pasta/slurm.conf
# A socket's path has at most 107 bytes.
[ ${#pasta} -le 80 ] || pula "the folder's path $pasta is too long for the sockets in it"
nome=$(hostname -s)
nucleos=$(nproc)
memoria=$(awk '$1 == "MemTotal:" { print int($2 / 1024) }' /proc/meminfo)

# munged, on its own socket, key, seed, pid and log; --force, as root (every client here is
# root) and in a folder that only root may enter.
mkdir -m 0700 -- "$pasta/munge"
head -c 1024 /dev/urandom >"$pasta/munge/munge.key"
chmod 0400 -- "$pasta/munge/munge.key"
socket=$pasta/munge/munge.socket
setsid munged --foreground --force --socket="$socket" --key-file="$pasta/munge/munge.key" \
  --pid-file="$pasta/munge/munged.pid" --seed-file="$pasta/munge/munged.seed" \
  --log-file="$pasta/munged.log" </dev/null >"$pasta/munged.saida" 2>&1 &
daemon[munged]=$!
limite=$(($(date +%s) + ate_subir))
until munge -n -S "$socket" 2>/dev/null | unmunge -S "$socket" >/dev/null 2>&1; do
  if ! vivo "${daemon[munged]}" || [ "$(date +%s)" -ge "$limite" ]; then
    mostra_logs munged
    pula "munged did not come up"
  fi
  se_parado
  sleep 0.1
done

# usadas: the TCP ports that something on this machine holds, in any state, one per line.
usadas() {
  local _n local_ _resto
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | while read -r _n local_ _resto; do
    case $local_ in
    *:[0-9A-F][0-9A-F][0-9A-F][0-9A-F]) echo $((16#${local_##*:})) ;;
    esac
  done | sort -un
}
# duas_portas: two distinct free ports below the ephemeral range (from 10000).
duas_portas() {
  local baixa ocupadas achadas=() porta
  read -r baixa _ </proc/sys/net/ipv4/ip_local_port_range
  [ "$baixa" -gt 11000 ] || baixa=32768
  ocupadas=$(usadas)
  while [ ${#achadas[@]} -lt 2 ]; do
    porta=$((10000 + (RANDOM * 32768 + RANDOM) % (baixa - 10000)))
    grep -qx -- "$porta" <<<"$ocupadas" && continue
    [ "${achadas[0]:-}" = "$porta" ] && continue
    achadas+=("$porta")
  done
  echo "${achadas[@]}"
}

# escreve_conf CONTROLLER_PORT NODE_PORT: the cluster's slurm.conf.
escreve_conf() {
  cat >"$conf.tmp" <<EOF
# A private one-node cluster of tests/slurm/cluster.sh: nothing outside $pasta.
ClusterName=quilvar
SlurmctldHost=$nome(127.0.0.1)
SlurmctldPort=$1
SlurmdPort=$2
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$pasta/estado
SlurmdSpoolDir=$pasta/spool
SlurmctldPidFile=$pasta/slurmctld.pid
SlurmdPidFile=$pasta/slurmd.pid
SlurmctldLogFile=$pasta/slurmctld.log
SlurmdLogFile=$pasta/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
TmpFS=$pasta/tmp
PlugStackConfig=$pasta/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/backfill
# A job array's tasks are started as the tasks before them end, not 3 s later.
SchedulerParameters=batch_sched_delay=0
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MailProg=/bin/true
NodeName=$nome NodeAddr=127.0.0.1 NodeHostname=$nome CPUs=$nucleos RealMemory=$memoria State=UNKNOWN
PartitionName=quilvar Nodes=$nome Default=YES MaxTime=INFINITE State=UP
EOF
  mv -f -- "$conf.tmp" "$conf"
}

# inicia NAME PROGRAM ARG...: the daemon NAME started in a session of its own, in the
# foreground of its process, with the cluster's SLURM_CONF, its output in NAME.saida.
inicia() {
  local nome_=$1
  shift
  SLURM_CONF=$conf setsid "$@" </dev/null >"$pasta/$nome_.saida" 2>&1 &
  daemon[$nome_]=$!
}

# estado_do_no: the node's state, as sinfo prints it (idle, down*, unk...), or nothing.
estado_do_no() {
  SLURM_CONF=$conf timeout 10 sinfo -h -n "$nome" -o %t 2>/dev/null | head -n 1
}

# sobe: the controller and the node started on two free ports, and waited for until the node is
# idle; status 0 then. Status 1 when a daemon failed to take its port (the caller tries other
# ports), 2 on any other failure or after $ate_subir seconds.
sobe() {
  local portas nome_
  read -ra portas <<<"$(duas_portas)"
  rm -rf -- "$pasta/estado" "$pasta/spool" "$pasta/tmp" "$pasta"/slurm*.log "$pasta"/slurm*.saida
  mkdir -p -- "$pasta/estado" "$pasta/spool" "$pasta/tmp"
  : >"$pasta/plugstack.conf"
  escreve_conf "${portas[0]}" "${portas[1]}"
  inicia slurmctld slurmctld -D -i -f "$conf"
  inicia slurmd slurmd -D -f "$conf" -N "$nome"
  local limite=$(($(date +%s) + ate_subir)) estado
  while :; do
    estado=$(estado_do_no)
    case $estado in
    idle) return 0 ;;
    inval* | drain* | drng*)
      diz "the controller refused the node (state '$estado')"
      return 2
      ;;
    esac
    for nome_ in slurmctld slurmd; do
      if ! vivo "${daemon[$nome_]}"; then
        wait "${daemon[$nome_]}" 2>/dev/null
        unset "daemon[$nome_]"
        if grep -qs "Address already in use" "$pasta/$nome_.log" "$pasta/$nome_.saida"; then
          return 1
        fi
        diz "$nome_ ended while starting"
        falhou=$nome_
        return 2
      fi
    done
    if [ "$(date +%s)" -ge "$limite" ]; then
      diz "the node is not idle after $ate_subir s (state '${estado:-none}')"
      return 2
    fi
    se_parado
    sleep 0.2
  done
}

falhou=""
for tentativa in 1 2 3 4 5; do
  se_parado
  sobe
  subiu=$?
  se_parado
  [ "$subiu" -eq 0 ] && break
  if [ "$subiu" -eq 1 ] && [ "$tentativa" -lt 5 ]; then
    para slurmd
    para slurmctld
    continue
  fi
  # What the controller says of the node, while it runs, and the log of the daemon that ended.
  if [ -n "${daemon[slurmctld]:-}" ]; then
    SLURM_CONF=$conf timeout 10 scontrol show node "$nome" 2>/dev/null | grep -E 'State|Reason'
  fi
  if [ -n "$falhou" ]; then
    mostra_logs "$falhou"
  else
    mostra_logs slurmctld slurmd
  fi
  pula "the private Slurm cluster did not come up"
done

# COMMAND in a session of its own, so that a signal passed on reaches all that it runs.
se_parado
SLURM_CONF=$conf setsid "$@" &
comando=$!
wait "$comando"
status=$?
se_parado
comando=""
exit "$status"
