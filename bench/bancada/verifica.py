"""The check of the colourings by tools/verifica_coloracao.py, the checker that shares no code
with quilvar: one checker process reads a graph once for many colourings, each against the
colour count that its run reported."""

import os
import sys

from .erros import Falha
from .medida import raiz

PROPRIA = ": a proper colouring of "


def argumentos(grafo, coloracoes, atalho):
    """The checker's command line over grafo for [(colouring path, colours)]. The checker
    names its files in its lines: it is given the graph by atalho, a symbolic link of a name of
    the campaign's own, and colourings of such names, so that no graph's name breaks a line."""
    if not os.path.lexists(atalho):
        os.symlink(grafo["caminho"], atalho)
    caminho = atalho
    # QUILVAR_VERIFICA names another checker (the tests' stand-in).
    verificador = os.environ.get("QUILVAR_VERIFICA") or os.path.join(raiz(), "tools",
                                                                     "verifica_coloracao.py")
    # -S: the checker needs the standard library alone, and the site's start-up can cost more
    # than a small graph's check.
    linha = [sys.executable, "-S", verificador,
             caminho if not caminho.startswith("-") else "./" + caminho]
    for coloracao, cores in coloracoes:
        linha += [coloracao, str(cores)]
    return linha


def le_veredito(grafo, coloracoes, status, saida, erro):
    """Falha, naming the graph and the first fault, unless every colouring was proper and of
    its count."""
    linhas = saida.splitlines()
    for linha in linhas:
        if PROPRIA not in linha:
            raise Falha(f"{grafo['nome']}: a colouring fails its check: {linha}")
    if status != 0 or len(linhas) != len(coloracoes):
        motivo = (erro.strip().splitlines() or [f"status {status}"])[-1]
        raise Falha(f"{grafo['nome']}: the checker did not check every colouring: {motivo}")
