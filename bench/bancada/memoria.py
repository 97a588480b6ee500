"""`campanha.py memoria`: quilvar's memory in real memory control groups. For each graph, its
peak resident memory outside any limit, then the least limit of a group (to 1 MiB, by
bisection) at which it reports; or, with --varre, limits from half to twice that peak, a run
alone in the group at each or, with -j N, N runs in one group through the campaign's own pool,
which starts a run only while its need fits beside those running. Every run in a group must
report, or refuse in one line with status 1: a run that is killed is a failure, named with its
limit."""

import contextlib
import hashlib
import math
import os
import re
import signal
import subprocess
import sys
import threading
from typing import NamedTuple

from . import agenda, arquivos, medida as driver, processos
from .cli import positivo
from .erros import ErroDeUso, Falha
from .medicao import mede, primeira_linha, pasta_temporaria, torna_subreaper
from .piso import descreve
from .versao import versao

MIB = 1 << 20
RELATORIO = re.compile(r"^Tempo: ", re.M)
# The shell that becomes the run enters the group first, so that the run's every page is
# charged to it; a group it cannot enter is status 125, which no run of quilvar gives.
ENTRA = 'echo $$ >"$1" || exit 125; shift; exec "$@"'
CGROUP = "/sys/fs/cgroup"


class SemGrupo(Falha):
    """No memory group can be made here: the command is skipped, status 77."""

    status = 77


class Fim(NamedTuple):
    """How one run ended: its status as subprocess gives it (negative for a signal), what it
    printed, and whether the command's time limit killed it."""

    status: int
    texto: str
    vencido: bool = False


def desfecho(fim, mib=None):
    """"report", "refusal", or the run's failure in words, naming the limit mib (None:
    outside any)."""
    onde = "outside any limit" if mib is None else f"at {mib} MiB"
    if fim.vencido:
        return f"killed at the time limit {onde}"
    linhas = fim.texto.splitlines()
    if fim.status == 0 and RELATORIO.search(fim.texto):
        return "report"
    if fim.status == 1 and len(linhas) == 1:
        return "refusal"
    if fim.status in (-signal.SIGKILL, 128 + signal.SIGKILL):
        return f"killed by SIGKILL {onde}"
    quantas = f", {len(linhas)} lines" if len(linhas) > 1 else ""
    linha = primeira_linha(fim.texto)
    return f"{processos.descreve_fim(fim.status)} {onde}{quantas}" + \
        (f": {linha}" if linha else ", nothing printed")


def menor_limite(roda, inicio, teto):
    """The least whole MiB at which roda(mib), a Fim, reports, by bisection from inicio MiB,
    doubled up to teto while no report comes; a run that fails counts as not admitted. Returns
    (the least, or None, and the failures in words)."""
    falhas = []

    def admite(mib):
        visto = desfecho(roda(mib), mib)
        if visto not in ("report", "refusal"):
            falhas.append(visto)
        return visto == "report"

    baixo, alto = 0, max(1, min(inicio, teto))  # baixo: known not to admit (none runs at 0)
    while not admite(alto):
        if alto >= teto:
            return None, falhas + [f"no report up to {teto} MiB"]
        baixo, alto = alto, min(2 * alto, teto)
    while alto - baixo > 1:
        meio = (baixo + alto) // 2
        if admite(meio):
            alto = meio
        else:
            baixo = meio
    return alto, falhas


def limites_da_varredura(pico, passos):
    """passos limits in whole MiB, evenly from half to twice pico (bytes), each rounded up."""
    return [math.ceil(pico * (0.5 + 1.5 * i / (passos - 1)) / MIB) for i in range(passos)]


class Grupo:
    """A memory group made below the command's own, emptied of the charges of earlier runs
    before each: by memory.force_empty where version 1 has it, else by a new group. Removed,
    once every child is stopped, when the command ends however it ends; it removes no group
    that it did not make."""

    def __init__(self, proc):
        self.proc = proc
        if os.geteuid() != 0:
            raise SemGrupo("skipped: not root, no memory group can be made")
        self.pai, self.limite, self.v1 = grupo_proprio()
        self.caminho = None
        self.numero = 0

    def _novo(self):
        self.numero += 1
        caminho = os.path.join(self.pai, f"quilvar-memoria-{os.getpid()}-{self.numero}")
        mascara = signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
        try:
            os.mkdir(caminho)
            self.caminho = caminho
        except OSError as erro:
            raise SemGrupo(f"skipped: {caminho}: a group cannot be made below this process's "
                           f"own ({erro.strerror})") from None
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
        if not os.path.isfile(os.path.join(caminho, self.limite)):
            self.remove()
            raise SemGrupo(f"skipped: {caminho}: the new group has no {self.limite}")

    def __enter__(self):
        self._novo()
        return self

    def __exit__(self, *_):
        mascara = signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
        try:
            self.proc.encerra_todos()
            self.remove()
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
        return False

    def remove(self):
        if self.caminho is not None:
            with contextlib.suppress(FileNotFoundError):
                os.rmdir(self.caminho)
            self.caminho = None

    def escreve(self, nome, valor):
        with open(os.path.join(self.caminho, nome), "w") as arquivo:
            arquivo.write(f"{valor}\n")

    def prepara(self, mib):
        """The group empty of any earlier run's charges, its limit mib, and no swap."""
        esvazia = os.path.join(self.caminho, "memory.force_empty")
        if self.v1 and os.path.exists(esvazia):
            self.escreve("memory.force_empty", 0)
        else:
            self.remove()
            self._novo()
        self.escreve(self.limite, mib * MIB)
        for nome in ("memory.swappiness", "memory.swap.max"):
            if os.path.exists(os.path.join(self.caminho, nome)):
                self.escreve(nome, 0)

    @property
    def processos(self):
        return os.path.join(self.caminho, "cgroup.procs")


def grupo_proprio(cgroup="/proc/self/cgroup"):
    """(the folder of this process's memory group, its limit file, whether version 1), or
    SemGrupo naming why none below it can be made."""
    v1 = v2 = None
    with open(cgroup) as arquivo:
        for linha in arquivo:
            hierarquia, _, resto = linha.rstrip("\n").partition(":")
            controladores, _, caminho = resto.partition(":")
            if "memory" in controladores.split(","):
                v1 = caminho
            elif hierarquia == "0" and not controladores:
                v2 = caminho
    if v1 is not None and os.access(CGROUP + "/memory" + v1, os.W_OK):
        return CGROUP + "/memory" + v1.rstrip("/"), "memory.limit_in_bytes", True
    with contextlib.suppress(OSError):
        with open(CGROUP + "/cgroup.controllers") as arquivo:
            memoria = "memory" in arquivo.read().split()
        if v2 is not None and memoria and os.access(CGROUP + v2, os.W_OK):
            return CGROUP + v2.rstrip("/"), "memory.max", False
    raise SemGrupo("skipped: no writable memory controller of version 1 or 2")


class Vencido(Exception):
    """The time limit came before every run had started."""


class NoGrupo:
    """The children of proc started inside the group (by ENTRA), in the runs' folder and
    environment; at the time limit those running are killed with their groups, and none starts
    after it (Vencido). Given in place of a Processos to the campaign's pool and to its question
    of a need, so that every process that they start is charged to the group."""

    def __init__(self, proc, grupo, prazo, opcoes):
        self.proc, self.grupo, self.prazo, self.opcoes = proc, grupo, prazo, opcoes
        self.filhos = []
        self.ultimo = None
        self.juntos = 0  # the most of its children not yet waited for, as one was started
        self.vencido = threading.Event()
        # A child is started and recorded, or the limit kills, never both at once: none
        # started as the limit comes escapes it.
        self.trava = threading.Lock()

    def __enter__(self):
        self.relogio = threading.Timer(self.prazo, self.vence)
        self.relogio.daemon = True
        # The timer's thread holds off the stopping signals, which thus come to the main thread.
        mascara = signal.pthread_sigmask(signal.SIG_BLOCK, processos.SINAIS)
        try:
            self.relogio.start()
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, mascara)
        return self

    def __exit__(self, *_):
        self.relogio.cancel()
        return False

    def vence(self):
        with self.trava:
            self.vencido.set()
            for filho in self.filhos:
                if filho.pid in self.proc.filhos:
                    with contextlib.suppress(ProcessLookupError, PermissionError):
                        os.killpg(filho.pid, signal.SIGKILL)

    def inicia(self, argumentos, **opcoes):
        with self.trava:
            if self.vencido.is_set():
                raise Vencido()
            filho = self.proc.inicia(["/bin/sh", "-c", ENTRA, "sh", self.grupo.processos] +
                                     argumentos, **self.opcoes, **opcoes)
            self.filhos.append(filho)
        self.juntos = max(self.juntos, sum(f.pid in self.proc.filhos for f in self.filhos))
        return filho

    def espera_algum(self):
        return self.proc.espera_algum()

    def espera_todos(self):
        """Waits for every child that it started."""
        while any(filho.pid in self.proc.filhos for filho in self.filhos):
            self.proc.espera_algum()

    def executa(self, argumentos, **opcoes):
        """Runs argumentos to its end: its status. Its end, with what it wrote into the files
        given as its standard output and error, is kept as a Fim in self.ultimo."""
        filho = self.inicia(argumentos, **opcoes)
        while filho.pid in self.proc.filhos:
            self.proc.espera_algum()
        textos = []
        for arquivo in (opcoes.get("stdout"), opcoes.get("stderr")):
            textos.append("")
            if hasattr(arquivo, "seek"):
                arquivo.seek(0)
                textos[-1] = arquivo.read(1 << 20).decode("utf-8", "replace")
        self.ultimo = Fim(filho.returncode, linhas_de(textos[0]) + textos[1],
                          self.vencido.is_set())
        return filho.returncode


def roda_sozinha(proc, grupo, mib, argumentos, pasta, prazo, opcoes):
    """One run of argumentos alone in the group at the limit mib: its Fim."""
    grupo.prepara(mib)
    saida = os.path.join(pasta, "saida")
    with NoGrupo(proc, grupo, prazo, opcoes) as dentro, open(saida, "wb") as arquivo:
        filho = dentro.inicia(argumentos, stdin=subprocess.DEVNULL, stdout=arquivo,
                              stderr=subprocess.STDOUT)
        dentro.espera_todos()
    with open(saida, "rb") as arquivo:
        texto = arquivo.read(1 << 20).decode("utf-8", "replace")
    return Fim(filho.returncode, texto, dentro.vencido.is_set())


def roda_agendadas(proc, grupo, mib, n, argumentos, grafo, medida, pasta, prazo, opcoes):
    """n runs of argumentos on grafo (a dict as the campaign's: caminho, nome, vertices) in the
    group at the limit mib, through the campaign's own pool as experimento gives it its runs:
    each starts only while its need fits beside those running in the room, both as medida
    --necessidade says them, asked once in the group before any run. (Their Fims in the order
    that they ended, the most of them that the pool ran at once.) The runs, which may have to
    run one after another, have n times prazo together: one that had not ended by then is
    killed at the time limit, and one that had not started counts as killed at it. Where the
    question refuses the graph in one line, as the program's reader refuses a graph too large
    for the room, each run is refused by that line and none starts; Falha, naming the graph
    and the limit, where the need cannot be had otherwise."""
    grupo.prepara(mib)
    fins = []
    with NoGrupo(proc, grupo, n * prazo, opcoes) as dentro:
        try:
            necessidade, espaco = driver.necessidade(dentro, medida, grafo, pasta)
        except Falha as falha:
            fim = dentro.ultimo
            visto = desfecho(fim, mib) if fim is not None and fim.status != 0 else None
            if visto == "refusal":
                return [fim] * n, 0
            raise Falha(f"{grafo['nome']}: medida --necessidade {visto}" if visto else
                        f"{falha} at {mib} MiB") from None

        def ao_fim(status, saida, erro):
            fins.append(Fim(status, linhas_de(saida) + erro, dentro.vencido.is_set()))

        tarefas = [agenda.Tarefa(1, argumentos, ao_fim, necessidade) for _ in range(n)]
        dentro.juntos = 0
        try:
            agenda.executa(dentro, tarefas, n, pasta, espaco)
        except Vencido:
            dentro.espera_todos()
    faltam = n - len(fins)
    if faltam and not dentro.vencido.is_set():
        raise Falha(f"{grafo['nome']}: the pool ended with {faltam} of its {n} runs not run, "
                    f"at {mib} MiB")
    return fins + [Fim(-signal.SIGKILL, "", True)] * faltam, dentro.juntos


def linhas_de(texto):
    """texto with its last line ended, so that what follows it starts a line of its own."""
    return texto + "\n" if texto and not texto.endswith("\n") else texto


def instancia_de(quilvar, dada):
    """The instance path that quilvar reads: dada, or the one that CMake wrote beside it."""
    if dada is None:
        for nome in (quilvar + ".instancia", os.path.join(os.path.dirname(quilvar),
                                                          "quilvar.instancia")):
            if os.path.isfile(nome):
                with open(nome, encoding="utf-8") as arquivo:
                    dada = arquivo.read().rstrip("\n")
                break
        else:
            raise Falha(f"{quilvar}: no quilvar.instancia beside it (give --instancia)")
    if os.path.isabs(dada):
        raise Falha(f"{quilvar}: reads the absolute path {dada}: give a build that reads a "
                    "relative one, which the command lays out in a folder of its own")
    return dada


def lugar(pasta, instancia):
    """(the working folder, the instance's place) in pasta for the relative instance path."""
    partes = os.path.normpath(instancia).split(os.sep)  # any ".." leads
    subidas = next((i for i, p in enumerate(partes) if p != ".."), len(partes))
    if subidas == len(partes) or partes[-1] == ".":
        raise Falha(f"{instancia}: an instance path that names no file below a folder")
    trabalho = os.path.join(pasta, "roda", *[str(i + 1) for i in range(subidas)])
    destino = os.path.join(pasta, "roda", *partes[subidas:])
    os.makedirs(trabalho, exist_ok=True)
    os.makedirs(os.path.dirname(destino), exist_ok=True)
    return trabalho, destino


def memoria_total():
    with open("/proc/meminfo") as arquivo:
        for linha in arquivo:
            if linha.startswith("MemTotal:"):
                return int(linha.split()[1]) // 1024
    return 1 << 20


def sha(caminho):
    with open(caminho, "rb") as arquivo:
        return hashlib.file_digest(arquivo, "sha256").hexdigest()[:16]


def executa(opcoes):
    raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    if opcoes.j > 1 and not opcoes.varre:
        raise ErroDeUso("-j N is a sweep's: give --varre K too")
    quilvar = os.path.abspath(opcoes.quilvar or os.path.join(raiz, "build", "release",
                                                               "quilvar"))
    if not os.path.isfile(quilvar):
        raise Falha(f"{quilvar}: no such file (cmake --preset release && cmake --build "
                    "--preset release, or give --quilvar)")
    instancia = instancia_de(quilvar, opcoes.instancia)
    medida = os.path.abspath(driver.caminho_da_medida())
    if opcoes.j > 1 and not os.access(medida, os.X_OK):
        raise Falha(f"{medida}: no measuring driver there, which says each run's need for the "
                    "pool (cmake --build --preset release, or name one in QUILVAR_MEDIDA)")
    grafos = [os.path.abspath(g) for g in opcoes.grafos]
    for grafo in grafos:
        if not os.path.isfile(grafo):
            raise Falha(f"{grafo}: no such file")
    if opcoes.saida and not os.path.isdir(os.path.dirname(os.path.abspath(opcoes.saida))):
        raise Falha(f"{opcoes.saida}: no such folder")
    ambiente = dict(os.environ)
    if opcoes.relogio:
        ambiente.update(LD_PRELOAD=os.path.abspath(opcoes.relogio),
                        QUILVAR_SEGUNDO=str(opcoes.segundo))
    torna_subreaper()
    linhas, falhas = [], []
    with processos.Processos() as proc, pasta_temporaria(proc) as tmp, Grupo(proc) as grupo:
        trabalho, destino = lugar(tmp, instancia)
        opcoes_da_corrida = {"cwd": trabalho, "env": ambiente}
        for grafo in grafos:
            nome = os.path.basename(grafo)
            with contextlib.suppress(FileNotFoundError):
                os.unlink(destino)
            os.symlink(grafo, destino)
            vertices, arestas, _ = descreve(grafo)
            saida = os.path.join(tmp, "saida")
            status, _, pico_kib, vencido = mede(proc, [quilvar], saida, opcoes.limite,
                                                **opcoes_da_corrida)
            with open(saida, "rb") as arquivo:
                fora = Fim(status, arquivo.read(1 << 20).decode("utf-8", "replace"), vencido)
            visto = desfecho(fora)
            if visto == "refusal":
                visto = f"refused outside any limit: {primeira_linha(fora.texto)}"
            if visto != "report":
                falhas.append(f"{nome}: {visto}")
                print(f"memoria: {falhas[-1]}", file=sys.stderr, flush=True)
                continue
            pico = pico_kib * 1024
            print(f"memoria: {nome}: peak resident {pico / MIB:.1f} MiB", file=sys.stderr,
                  flush=True)

            def sozinha(mib):
                fim = roda_sozinha(proc, grupo, mib, [quilvar], tmp, opcoes.limite,
                                   opcoes_da_corrida)
                print(f"memoria: {nome} at {mib} MiB: {desfecho(fim, mib)}", file=sys.stderr,
                      flush=True)
                return fim

            def agendadas(mib):
                fins, juntos = roda_agendadas(proc, grupo, mib, opcoes.j, [quilvar],
                                              {"caminho": grafo, "nome": nome,
                                               "vertices": int(vertices) if vertices.isdigit()
                                               else vertices},
                                              medida, tmp, opcoes.limite, opcoes_da_corrida)
                vistos = [desfecho(f, mib) for f in fins]
                print(f"memoria: {nome} at {mib} MiB, {opcoes.j} runs in the pool, at most "
                      f"{juntos} at once: {', '.join(vistos)}", file=sys.stderr, flush=True)
                return vistos

            celulas = [nome, vertices, arestas, f"{pico / MIB:.1f}"]
            if opcoes.varre:
                limites = limites_da_varredura(pico, opcoes.varre)
                contas = {"report": 0, "refusal": 0, "failure": 0}
                for mib in limites:
                    if opcoes.j == 1:
                        vistos = [desfecho(sozinha(mib), mib)]
                    else:
                        try:
                            vistos = agendadas(mib)
                        except Falha as falha:
                            # No run was made: the question of the need failed.
                            vistos = []
                            contas["failure"] += 1
                            falhas.append(str(falha))
                            print(f"memoria: {falhas[-1]}", file=sys.stderr, flush=True)
                    for visto in vistos:
                        if visto in contas:
                            contas[visto] += 1
                        else:
                            contas["failure"] += 1
                            no_pool = f" (one of {opcoes.j} runs in the campaign's pool)" \
                                if opcoes.j > 1 else ""
                            falhas.append(f"{nome}: {visto}{no_pool}")
                celulas += [str(opcoes.j), f"{limites[0]}..{limites[-1]} in {len(limites)}",
                            str(contas["report"]), str(contas["refusal"]),
                            str(contas["failure"])]
            else:
                menor, erros = menor_limite(sozinha, math.ceil(2 * pico / MIB),
                                            memoria_total())
                falhas.extend(f"{nome}: {erro}" for erro in erros)
                celulas += [str(menor) if menor else "none",
                            f"{menor * MIB / pico:.2f}" if menor else "none"]
            linhas.append(celulas)
    if opcoes.varre:
        cabeca = ["graph", "vertices", "edges", "peak resident MiB", "runs at each limit",
                  "limits MiB", "reports", "refusals", "failures"]
    else:
        cabeca = ["graph", "vertices", "edges", "peak resident MiB", "least admitted limit MiB",
                  "ratio"]
    texto = [f"Made by bench/campanha.py memoria with {quilvar} (SHA-256 {sha(quilvar)}), "
             f"{versao(opcoes.fontes or raiz)}" +
             (f", the clock pinned to second {opcoes.segundo}" if opcoes.relogio else "") + ".",
             "", "| " + " | ".join(cabeca) + " |", "|" + "---|" * len(cabeca)]
    texto += ["| " + " | ".join(str(c) for c in linha) + " |" for linha in linhas]
    if falhas:
        texto += ["", "Failures:", ""] + [f"- {falha}" for falha in falhas]
    texto = "\n".join(texto) + "\n"
    if opcoes.saida:
        arquivos.escreve_atomico(opcoes.saida, texto)
    else:
        sys.stdout.write(texto)
        sys.stdout.flush()
    if falhas:
        raise Falha(f"{len(falhas)} failure{'s' if len(falhas) > 1 else ''} (the first: "
                    f"{falhas[0]})")


def registra(sub):
    p = sub.add_parser(
        "memoria", help="quilvar's least admitted memory limit against its peak",
        description="For each GRAPH: quilvar's peak resident memory outside any limit (its own "
        "rusage), then, in a memory control group made below this command's own (root, "
        "version 1 or 2), the least limit, to 1 MiB, at which it reports, by bisection; with "
        "--varre K, K limits from half to twice the peak, a run alone in the group at each or, "
        "with -j N, N runs in the group through the pool of `experimento -j N`, which starts a "
        "run only while its need fits beside those running in the room, both asked once of "
        "medida --necessidade in the group (QUILVAR_MEDIDA, else the release build's). Every "
        "run in a group must report, or refuse in one line with status 1; one killed is a "
        "failure that is named. Writes a Markdown "
        "table, naming the build and the sources, to standard output (or --saida, whole), a "
        "line per run on standard error; status 1 after any failure, 77 where no group can be "
        "made. Each run's group is emptied of the earlier runs' charges, without swap.")
    p.add_argument("--quilvar", metavar="BIN",
                   help="the quilvar to run (default build/release/quilvar)")
    p.add_argument("--instancia", metavar="PATH",
                   help="the relative path that BIN reads (default: the one in "
                   "BIN.instancia or quilvar.instancia beside it)")
    p.add_argument("--fontes", metavar="DIR",
                   help="the sources BIN was built from, whose version the table names "
                   "(default this clone)")
    p.add_argument("--relogio", metavar="LIB",
                   help="relogio_fixo.so, preloaded to pin every run's clock to --segundo")
    p.add_argument("--segundo", metavar="S", type=int, default=1000,
                   help="the second of --relogio (default 1000)")
    p.add_argument("--varre", metavar="K", type=varredura,
                   help="sweep K limits (at least 2) from 0.5 to 2 times the peak")
    p.add_argument("-j", metavar="N", type=positivo, default=1,
                   help="with --varre, N runs in the group through the campaign's pool "
                   "(default 1)")
    p.add_argument("--limite", metavar="S", type=float, default=600.0,
                   help="the time limit of one run, in seconds (default 600); the N runs "
                   "of -j N have N times it together")
    p.add_argument("--saida", metavar="FILE", help="write the table to FILE, not stdout")
    p.add_argument("grafos", metavar="GRAPH", nargs="+", help="DIMACS files")
    p.set_defaults(func=executa)


def varredura(texto):
    import argparse
    valor = positivo(texto)
    if valor < 2:
        raise argparse.ArgumentTypeError(f"at least 2: {texto!r}")
    return valor
