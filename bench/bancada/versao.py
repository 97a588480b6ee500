"""What made a result: the version of the sources that the measuring driver and the campaign
are built from, as a hash of the files themselves, so that it needs no git; and the commit
where the clone has one, for the reader."""

import hashlib
import os
import subprocess

# The files whose content makes a run's figures: the program, the driver and the oracle that it
# links, the build, the library that pins the clock, and the campaign itself.
FONTES = ["src", "bench/medida.cpp", "tests/oraculo.h", "CMakeLists.txt", "bench/CMakeLists.txt",
          "CMakePresets.json", "tools/relogio_fixo.cpp", "bench/campanha.py", "bench/bancada"]


def arquivos_das_fontes(raiz):
    """The files of FONTES below raiz, as relative paths in a fixed order."""
    achados = []
    for fonte in FONTES:
        caminho = os.path.join(raiz, fonte)
        if os.path.isfile(caminho):
            achados.append(fonte)
            continue
        for pasta, subpastas, arquivos in os.walk(caminho):
            subpastas[:] = sorted(s for s in subpastas if s != "__pycache__")
            for nome in arquivos:
                if not nome.endswith((".pyc", ".tmp")) and not nome.startswith("."):
                    achados.append(os.path.relpath(os.path.join(pasta, nome), raiz))
    return sorted(achados)


def hash_das_fontes(raiz):
    """SHA-256 of the sources, each file's relative path and content, first 16 digits."""
    soma = hashlib.sha256()
    for relativo in arquivos_das_fontes(raiz):
        with open(os.path.join(raiz, relativo), "rb") as arquivo:
            conteudo = arquivo.read()
        soma.update(f"{relativo}\0{len(conteudo)}\0".encode())
        soma.update(conteudo)
    return soma.hexdigest()[:16]


def commit(raiz):
    """The clone's commit, with "+changes" when the sources differ from it; None without git."""
    try:
        feito = subprocess.run(["git", "-C", raiz, "rev-parse", "--short=12", "HEAD"],
                               capture_output=True, text=True, check=False)
        if feito.returncode != 0:
            return None
        estado = subprocess.run(["git", "-C", raiz, "status", "--porcelain", "--"] + FONTES,
                                capture_output=True, text=True, check=False)
    except OSError:
        return None
    mudado = "+changes" if estado.returncode != 0 or estado.stdout.strip() else ""
    return feito.stdout.strip() + mudado


def versao(raiz):
    """"sources HASH" and, where git knows it, " (commit C)": the version that outputs name
    and that a merge compares (the hash alone: a clone without git has the same)."""
    fonte = f"sources {hash_das_fontes(raiz)}"
    feito = commit(raiz)
    return f"{fonte} (commit {feito})" if feito else fonte


def mesma_versao(a, b):
    """Whether two versions name the same sources, whatever git said of them."""
    return a.split(" (")[0] == b.split(" (")[0]
