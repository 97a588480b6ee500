"""One measured run of a program: its wall time by the campaign's clock around it, its peak
resident memory from its own rusage, its time limit; and a temporary folder that outlives every
child that may write into it."""

import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from . import processos
from .erros import Falha

# The launcher of a measured run: a small shell that forks the program in the background, writes
# its pid on the descriptor named by $1 and ends; the program, orphaned, becomes the campaign's
# own child (it is the subreaper of its descendants), whose rusage is then the program's alone.
# Started straight from Python, a child's peak would be at least Python's own resident memory,
# which the kernel carries over from the process that forked and executed it.
LANCADOR = 'fd=$1; shift; "$@" & echo $! >&"$fd"'


def torna_subreaper():
    """Makes this process the parent of its orphaned descendants, so that it waits for its
    measured runs itself: without it, no figure of memory would be the program's."""
    falta = processos.torna_se_ceifador()
    if falta is not None:
        raise Falha(f"cannot wait for its runs itself (prctl): {falta}")


def mede(proc, argumentos, saida, limite, **opcoes):
    """Runs argumentos, its standard output and error into the file saida: (status as
    subprocess gives it, wall ns, peak resident KiB from the program's own rusage, whether its
    time limit killed it). The wall time is the campaign's clock around the run."""
    leitura, escrita = os.pipe()
    try:
        with open(saida, "wb") as arquivo:
            inicio = time.perf_counter_ns()
            lancador = proc.inicia(["/bin/sh", "-c", LANCADOR, "sh", str(escrita)] + argumentos,
                                   stdin=subprocess.DEVNULL, stdout=arquivo,
                                   stderr=subprocess.STDOUT, pass_fds=(escrita,), **opcoes)
            os.close(escrita)
            escrita = None
            vencido = threading.Event()

            def vence():
                vencido.set()
                with contextlib.suppress(ProcessLookupError, PermissionError):
                    os.killpg(lancador.pid, signal.SIGKILL)

            relogio = threading.Timer(limite, vence)
            relogio.daemon = True
            # The timer's thread holds off the stopping signals, which thus come to the main
            # thread: one that came to the timer's would leave the main thread in wait4.
            mascara = signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
            try:
                relogio.start()
            finally:
                signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
            try:
                # The launcher stays among the children while the program runs: the program
                # is in its group, which a stop kills by the launcher's pid.
                _, estado, _ = os.wait4(lancador.pid, 0)
                lancador.returncode = os.waitstatus_to_exitcode(estado)
                escrito = os.read(leitura, 64).strip()
                if not escrito.isdigit():
                    raise Falha(f"{argumentos[0]}: not started, the launcher ended with "
                                f"{processos.descreve_fim(lancador.returncode)}")
                _, estado, uso = os.wait4(int(escrito), 0)
            finally:
                relogio.cancel()
            fim = time.perf_counter_ns()
    finally:
        os.close(leitura)
        if escrita is not None:
            os.close(escrita)
    proc.filhos.pop(lancador.pid, None)
    # What the program forked into its group goes with it.
    with contextlib.suppress(ProcessLookupError, PermissionError):
        os.killpg(lancador.pid, signal.SIGKILL)
    return os.waitstatus_to_exitcode(estado), fim - inicio, uso.ru_maxrss, vencido.is_set()


def primeira_linha(texto):
    for linha in texto.splitlines():
        if linha.strip():
            return linha.strip()[:80]
    return ""


def motivo(status, vencido, texto, limite):
    """Why a run that gave no figures failed, in words."""
    if vencido:
        return f"killed by SIGKILL at the time limit of {limite:g} s"
    linha = primeira_linha(texto)
    if status < 0:
        return processos.descreve_fim(status)
    causa = processos.descreve_fim(status) if status else "no report"
    return f"{causa}: {linha}" if linha else f"{causa}, nothing printed"


@contextlib.contextmanager
def pasta_temporaria(proc):
    """A temporary folder, removed at the end once every child has been stopped, with the
    stopping signals held off while it is made and removed."""
    mascara = signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
    pasta = None
    try:
        pasta = tempfile.mkdtemp(prefix="quilvar-piso-")
        signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
        yield pasta
    finally:
        signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
        try:
            proc.encerra_todos()
            if pasta is not None:
                shutil.rmtree(pasta, ignore_errors=True)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
