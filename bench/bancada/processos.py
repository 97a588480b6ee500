"""The processes that a campaign command starts, and how a signal stops them all.

Every child starts in a session of its own, so that it and whatever it forks form one process
group that the command can stop at once. While a `Processos` is open, each catchable signal
that would end the command raises `Parada` in the main thread, outside the short sections in
which a child is being started and recorded (there, the signal waits until the child is
recorded): the `with` block then unwinds, every group still running is stopped by TERM and
waited for, and the command ends with status 128 + the signal's number, once its temporary
files are gone."""

import contextlib
import os
import signal
import subprocess

from .erros import Parada

# The signals that end a process unless it catches them, other than the synchronous faults.
SINAIS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGABRT, signal.SIGUSR1,
          signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGXCPU,
          signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
          signal.SIGSYS]


class Processos:
    """The children of one command, by pid; a context manager."""

    def __init__(self):
        self.filhos = {}  # pid -> Popen, for every child started and not yet waited for
        self.critico = 0  # > 0 while a child is being started and recorded
        self.pendente = None  # the signal that came during a critical section
        self.antigos = {}

    def __enter__(self):
        torna_se_ceifador()
        for numero in SINAIS:
            self.antigos[numero] = signal.signal(numero, self._sinal)
        return self

    def __exit__(self, tipo, valor, rastro):
        # A second signal during the stop waits, as in a critical section, and is dropped.
        self.critico += 1
        try:
            self.encerra_todos()
        finally:
            for numero, antigo in self.antigos.items():
                signal.signal(numero, antigo)
        return False

    def _sinal(self, numero, quadro):
        if self.critico:
            self.pendente = numero
            return
        raise Parada(numero)

    @contextlib.contextmanager
    def _secao_critica(self):
        self.critico += 1
        try:
            yield
        finally:
            self.critico -= 1
        if not self.critico and self.pendente is not None:
            numero, self.pendente = self.pendente, None
            raise Parada(numero)

    def inicia(self, argumentos, **opcoes):
        """Starts argumentos in a session of its own; returns its Popen."""
        with self._secao_critica():
            filho = subprocess.Popen(argumentos, start_new_session=True, **opcoes)
            self.filhos[filho.pid] = filho
        return filho

    def espera_algum(self):
        """Waits for any child to end; returns (Popen, status as subprocess gives it:
        negative for a signal)."""
        while True:
            pid, estado = os.wait()
            filho = self.filhos.pop(pid, None)
            if filho is None:
                continue
            filho.returncode = os.waitstatus_to_exitcode(estado)
            # The group may hold what the child forked: nothing of it outlives the child.
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.killpg(pid, signal.SIGKILL)
            return filho, filho.returncode

    def executa(self, argumentos, **opcoes):
        """Runs argumentos to its end; returns its status."""
        filho = self.inicia(argumentos, **opcoes)
        while filho.pid in self.filhos:
            self.espera_algum()
        return filho.returncode

    def encerra_todos(self):
        """Stops every child still running, with its group, by TERM, and waits for them and
        for whatever of their groups came to this process when its parent ended."""
        for pid in list(self.filhos):
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.killpg(pid, signal.SIGTERM)
        while self.filhos:
            try:
                self.espera_algum()
            except ChildProcessError:
                self.filhos.clear()
        while True:
            try:
                os.waitpid(-1, 0)
            except ChildProcessError:
                break


def torna_se_ceifador():
    """Makes this process the parent of its descendants that lose theirs (Linux's
    PR_SET_CHILD_SUBREAPER), so that a process forked by a child, once the child is gone, is
    still this process's to wait for: a stop leaves none running, and none unreaped. Returns
    None when done, else why not (elsewhere than Linux the groups' signals are all there is)."""
    import ctypes
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
            return os.strerror(ctypes.get_errno())
    except (OSError, AttributeError) as erro:
        return str(erro)
    return None


def descreve_fim(status):
    """How a child ended, in words: "status 3", "killed by SIGKILL"."""
    if status < 0:
        try:
            nome = signal.Signals(-status).name
        except ValueError:
            nome = f"signal {-status}"
        return f"killed by {nome}"
    return f"status {status}"
