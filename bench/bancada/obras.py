"""The programs that a comparison runs: this commit's, built by its preset, and an earlier
commit's, built from `git archive REV` by that commit's own CMakeLists.txt (as
tools/comum.sh's constroiCommit builds it), and whether the clone holds that commit."""

import fcntl
import os
import shutil
import subprocess
import tempfile

from . import arquivos, processos
from .erros import Falha


def git(raiz, *argumentos):
    """git's output, stripped, or None where git or the clone is missing or refuses."""
    try:
        feito = subprocess.run(["git", "-C", raiz] + list(argumentos), capture_output=True,
                               text=True, check=False, stdin=subprocess.DEVNULL)
    except OSError:
        return None
    return feito.stdout.strip() if feito.returncode == 0 else None


def sem_antes(raiz, rev):
    """Why REV cannot be built here, or None when the clone holds it."""
    if git(raiz, "rev-parse", "--git-dir") is None:
        return f"{raiz} is not a git clone (REV is built from git archive)"
    if git(raiz, "cat-file", "-e", f"{rev}^{{commit}}") is not None:
        return None
    if git(raiz, "rev-parse", "--is-shallow-repository") == "true":
        return (f"commit {rev} is not in this shallow clone (run 'git -C {raiz} fetch "
                "--unshallow', or give --antes REV of a commit it holds)")
    return f"commit {rev} is not in this clone (give --antes REV)"


def executa_ou_falha(proc, argumentos, nome, **opcoes):
    status = proc.executa(argumentos, stdin=subprocess.DEVNULL, **opcoes)
    if status != 0:
        raise Falha(f"{nome}: {processos.descreve_fim(status)}")


def constroi_agora(proc, raiz, obras):
    """The preset resultados (quilvar reads grafo.col) in obras/resultados, one build at a time
    in the folder; returns the folder."""
    obra = os.path.join(obras, "resultados")
    os.makedirs(obra, exist_ok=True)
    with open(os.path.join(obra, ".lock"), "ab") as trava:
        fcntl.flock(trava, fcntl.LOCK_EX)
        with open(os.devnull, "wb") as nada:
            executa_ou_falha(proc, ["cmake", "--preset", "resultados", "-B", obra],
                             "cmake --preset resultados", cwd=raiz, stdout=nada)
            executa_ou_falha(proc, ["cmake", "--build", obra, "-j", str(os.cpu_count() or 1),
                                    "--target", "quilvar", "medida", "gera_grafo", "piso",
                                    "relogio_fixo"], "the build of this commit", stdout=nada)
    return obra


def constroi_antes(proc, raiz, rev, obra):
    """quilvar of commit rev, from `git archive rev` in obra/fonte, built in obra as the release
    preset builds it, reading grafo.col, by rev's own CMakeLists.txt."""
    os.makedirs(obra, exist_ok=True)
    nova = tempfile.mkdtemp(prefix=".fonte-", dir=obra)
    try:
        pacote = os.path.join(nova, "fonte.tar")
        executa_ou_falha(proc, ["git", "-C", raiz, "archive", "-o", pacote, rev],
                         f"git archive {rev}")
        os.makedirs(os.path.join(nova, "fonte"))
        executa_ou_falha(proc, ["tar", "-x", "-f", pacote, "-C", os.path.join(nova, "fonte")],
                         "tar")
        arquivos.substitui_pasta(os.path.join(nova, "fonte"), os.path.join(obra, "fonte"))
    finally:
        shutil.rmtree(nova, ignore_errors=True)
    with open(os.devnull, "wb") as nada:
        executa_ou_falha(proc, ["cmake", "-S", os.path.join(obra, "fonte"), "-B", obra,
                                "-DCMAKE_BUILD_TYPE=Release", "-DQUILVAR_INSTANCE=grafo.col",
                                "-DQUILVAR_TESTS=OFF", "-DQUILVAR_BENCHMARKS=ON"],
                         f"cmake of {rev}", stdout=nada)
        executa_ou_falha(proc, ["cmake", "--build", obra, "--target", "quilvar", "-j",
                                str(os.cpu_count() or 1)], f"the build of {rev}", stdout=nada)
    return os.path.join(obra, "quilvar")


def programas_da_obra(obra):
    """The programs of a build of this commit, each checked to be there."""
    obra = os.path.abspath(obra)
    programas = {"a": os.path.join(obra, "quilvar"), "c": os.path.join(obra, "bench", "piso"),
                 "m": os.path.join(obra, "bench", "medida"),
                 "gera_grafo": os.path.join(obra, "bench", "gera_grafo"),
                 "relogio": os.path.join(obra, "relogio_fixo.so")}
    for caminho in programas.values():
        if not os.path.isfile(caminho):
            raise Falha(f"{caminho}: no such file (a build of the preset resultados has it)")
    lido = programas["a"] + ".instancia"
    if os.path.isfile(lido):
        with open(lido, encoding="utf-8", errors="replace") as arquivo:
            instancia = arquivo.read().strip()
        if instancia != "grafo.col":
            raise Falha(f"{programas['a']} reads {instancia!r}, not grafo.col: give a build "
                        "of the preset resultados")
    return programas
