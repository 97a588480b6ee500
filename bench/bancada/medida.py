"""The measuring driver, bench/medida, as the campaign runs it: found (QUILVAR_MEDIDA names one
built elsewhere) or built in the release build, and run over one graph for several seconds at
once, which it reads and builds once; each run's figures come back checked. Asked first, from
a graph's problem line alone, what a run on it needs and what room there is (--necessidade)."""

import fcntl
import os
import re
import subprocess
import sys
import tempfile

from .erros import Falha
from .figuras import le_linha
from .processos import descreve_fim


def raiz():
    """The root of the clone that holds this package."""
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))


def obras():
    """The folder of the builds (QUILVAR_OBRAS, else build/ in the clone)."""
    return os.path.abspath(os.environ.get("QUILVAR_OBRAS") or os.path.join(raiz(), "build"))


def caminho_da_medida():
    """The driver's path: QUILVAR_MEDIDA, else the release build's."""
    return os.environ.get("QUILVAR_MEDIDA") or os.path.join(obras(), "release", "bench",
                                                            "medida")


def constroi_medida(processos, so_se_falta=False):
    """The driver's path, built (or brought up to date) first unless QUILVAR_MEDIDA names one,
    or it exists and so_se_falta. One build at a time in the folder (a lock), so that the runs
    of one machine started together build once."""
    medida = caminho_da_medida()
    if os.environ.get("QUILVAR_MEDIDA") or (so_se_falta and os.access(medida, os.X_OK)):
        if not os.access(medida, os.X_OK):
            raise Falha(f"{medida}: no measuring driver there")
        return medida
    pasta = os.path.join(obras(), "release")
    os.makedirs(pasta, exist_ok=True)
    with open(os.path.join(pasta, ".lock"), "ab") as trava:
        fcntl.flock(trava, fcntl.LOCK_EX)
        for passo in (["cmake", "--preset", "release", "-B", pasta],
                      ["cmake", "--build", pasta, "--target", "medida", "-j",
                       str(os.cpu_count() or 1)]):
            try:
                status = processos.executa(passo, cwd=raiz(), stdout=subprocess.DEVNULL,
                                           stderr=sys.stderr)
            except FileNotFoundError:
                raise Falha("cmake not found: the measuring driver is built with cmake "
                            "(tools/deps.sh installs it)") from None
            if status != 0:
                raise Falha(f"the build of the measuring driver failed ({descreve_fim(status)})")
    return medida


# The driver is started by a shell that forks it and waits, as /usr/bin/time would: a process
# that the campaign itself forks and execs starts with the campaign's own peak resident memory
# as its peak (the kernel keeps the larger across exec), and the driver reports its peak. The
# shell ends as the driver did, by its signal where one killed it. Its own notice of a signal
# ("Killed") goes nowhere, so that the last line of standard error is the driver's: the driver,
# a subshell that execs it with the campaign's standard error, is waited for while the shell's
# own is /dev/null.
TRAMPOLIM = ('exec 3>&2 2>/dev/null; (exec "$@" 2>&3 3>&-); s=$?; exec 2>&3 3>&-; '
             'if [ "$s" -gt 128 ] && [ "$s" -lt 160 ]; then kill "-$((s - 128))" "$$"; fi; '
             'exit "$s"')


def argumentos(medida, grafo, segundos, pasta_das_coloracoes):
    """The command line of the driver over grafo for the seconds."""
    caminho = grafo["caminho"]
    linha = ["/bin/sh", "-c", TRAMPOLIM, "medida", medida,
             caminho if not caminho.startswith("-") else "./" + caminho]
    linha += [str(s) for s in segundos]
    if pasta_das_coloracoes is not None:
        linha += ["--coloracoes", pasta_das_coloracoes]
    return linha


NECESSIDADE = re.compile(r"([0-9]{1,20}) ([0-9]{1,20})\n?")


def necessidade(processos, medida, grafo, tmp):
    """(need, room) in bytes: what a run on grafo needs at its peak, from its problem line
    alone, and what a process can take now, as the driver's --necessidade says them; Falha,
    naming the graph, with the reader's own line when it refuses the problem line."""
    linha = [medida, "--necessidade", grafo["caminho"]]
    with tempfile.TemporaryFile(dir=tmp) as saida, tempfile.TemporaryFile(dir=tmp) as erro:
        status = processos.executa(linha, stdout=saida, stderr=erro, stdin=subprocess.DEVNULL)
        textos = []
        for arquivo in (saida, erro):
            arquivo.seek(0)
            textos.append(arquivo.read().decode("utf-8", "replace"))
    texto, falha = textos
    if status != 0:
        dita = causa(grafo, texto, falha)
        raise Falha(f"{grafo['nome']}: medida --necessidade failed ({descreve_fim(status)})"
                    + (f": {dita}" if dita else ""))
    achada = NECESSIDADE.fullmatch(texto)
    if not achada:
        raise Falha(f"{grafo['nome']}: medida --necessidade printed {texto.strip()[:200]!r}, "
                    "not its need and room in bytes")
    return int(achada.group(1)), int(achada.group(2))


def causa(grafo, saida, erro):
    """What the driver said of a failure: the last line of its standard error, else that of
    its standard output (where the program's readers say why they refuse a file) unless that
    is a run's figures, which say nothing of it; None when it said nothing."""
    linhas = erro.strip().splitlines()
    if linhas:
        return linhas[-1]
    linhas = saida.strip().splitlines()
    if not linhas:
        return None
    try:
        le_linha(linhas[-1], grafo["vertices"], grafo["nome"])
    except Falha:
        return linhas[-1]
    return None


def le_saida(grafo, segundos, status, saida, erro):
    """The figures of each second, in order, from the driver's output (text) and status;
    Falha, naming the graph and the second, when it failed or printed other than one line of
    figures per second."""
    linhas = saida.splitlines()
    primeira = f"{grafo['nome']}, second {segundos[0]}"
    if status != 0:
        dita = causa(grafo, saida, erro)
        onde = segundos[min(len(linhas), len(segundos) - 1)]
        raise Falha(f"{grafo['nome']}, second {onde}: the run failed ({descreve_fim(status)})"
                    + (f": {dita}" if dita else ""))
    if len(linhas) != len(segundos):
        raise Falha(f"{primeira}: the driver printed {len(linhas)} lines for "
                    f"{len(segundos)} seconds")
    return [le_linha(linha, grafo["vertices"], f"{grafo['nome']}, second {segundo}")
            for linha, segundo in zip(linhas, segundos)]
