"""One batch of a list's runs, as an array task or a command of GNU parallel makes it: each
graph's runs of the batch by one driver process, which reads the graph once, and one output
file that names what made every run (saida.py)."""

import os
import socket
import subprocess
import tempfile

from . import medida as driver
from .arquivos import arquivo_atomico
from .erros import Falha
from .grafos import confere
from .lista import por_grafo
from .saida import Escritor, MARCA, nome_do_arquivo
from .versao import mesma_versao, versao


def roda(processos, medida, grafo, segundos, tmp, coloracoes):
    """The figures of grafo's runs at the seconds, and the folder of their colourings
    (SECOND.txt) when asked; the graph's file checked against its hash before and after."""
    confere(grafo)
    pasta = tempfile.mkdtemp(prefix="coloracoes-", dir=tmp) if coloracoes else None
    with open(os.path.join(tmp, "saida"), "w+b") as saida, \
            open(os.path.join(tmp, "erro"), "w+b") as erro:
        status = processos.executa(driver.argumentos(medida, grafo, segundos, pasta),
                                   stdout=saida, stderr=erro, stdin=subprocess.DEVNULL)
        saida.seek(0)
        erro.seek(0)
        texto = saida.read().decode("utf-8", "replace")
        figuras = driver.le_saida(grafo, segundos, status, texto,
                                  erro.read().decode("utf-8", "replace"))
    confere(grafo)
    return figuras, pasta


def executa_lote(lista, k, pasta_das_saidas, processos, tmp):
    """Runs batch k of lista and writes its output below pasta_das_saidas; returns its path."""
    corridas = lista.lote(k)
    aqui = versao(driver.raiz())
    if not mesma_versao(aqui, lista.versao):
        raise Falha(f"the sources here ({aqui}) are not those of the list ({lista.versao}): "
                    "make the list again, or run the batch in a clone of its version")
    medida = driver.constroi_medida(processos, so_se_falta=True)
    feitas = []
    for indice, segundos in por_grafo(corridas):
        grafo = lista.grafos[indice]
        figuras, pasta = roda(processos, medida, grafo, segundos, tmp, lista.coloracoes)
        feitas.append((grafo, segundos, figuras, pasta))
    os.makedirs(pasta_das_saidas, exist_ok=True)
    destino = os.path.join(pasta_das_saidas, nome_do_arquivo(lista, k))
    with arquivo_atomico(destino) as arquivo:
        escritor = Escritor(arquivo)
        escritor.escreve(MARCA)
        escritor.json({"campanha": lista.id, "lote": k, "versao": aqui,
                       "maquina": socket.gethostname(), "corridas": len(corridas)})
        for grafo, segundos, figuras, pasta in feitas:
            for segundo, figura in zip(segundos, figuras):
                escreve_corrida(escritor, lista, aqui, grafo, segundo, figura, pasta)
        escritor.fecha()
    return destino


def escreve_corrida(escritor, lista, aqui, grafo, segundo, figuras, pasta):
    """One run's record in an output, and its colouring's lines."""
    linhas = b""
    if pasta is not None:
        with open(os.path.join(pasta, f"{segundo}.txt"), "rb") as arquivo:
            linhas = arquivo.read()
    escritor.json({"grafo": grafo["nome"], "sha256": grafo["sha256"], "segundo": segundo,
                   "opcoes": lista.opcoes(), "versao": aqui, "figuras": figuras,
                   "linhas": linhas.count(b"\n")})
    escritor.escreve(linhas)
