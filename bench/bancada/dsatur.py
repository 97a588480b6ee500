"""DSATUR as a peer of quilvar in the benchmark table:

    bench/campanha.py dsatur [--saida CSV] GRAPH...

colours each DIMACS graph by Brelaz's rule, in Python alone, and writes the CSV that
`bench/campanha.py graficos benchmarks` reads, "graph,colours,ms,graph_sha256", one row per
graph: its name as the campaign's rows carry it (its file name less ".col"), the colours used,
the milliseconds of the colouring alone (the median of three runs, one run when it takes more
than a second; reading the file is left out) and the SHA-256 of the file. The colouring is
checked before it is counted.

The rule: the next vertex is the uncoloured one with the most distinct colours among its
neighbours, ties going to the larger degree, then to the smaller vertex number; it takes the
smallest colour (from 0) that no neighbour has. The file is read as quilvar reads the common
forms: "c" lines before the problem line "p FORMAT N M", then every line "e V W" is an edge,
V and W within 1..N; a loop, and any other line, adds nothing."""

import argparse
import hashlib
import heapq
import os
import re
import statistics
import sys
import time

from .arquivos import escreve_atomico
from .erros import Falha
from .grafos import nome_do_grafo
from .leituras import confere_pasta, linha_csv, mostra

BRANCO = rb"[ \t\v\f\r]"
PROBLEMA = re.compile(rb"p" + BRANCO + rb"+[^ \t\v\f\r]+" + BRANCO + rb"+([0-9]{1,18})(?![0-9])")
ARESTA = re.compile(rb"e" + BRANCO + rb"*([+-]?[0-9]+)" + BRANCO + rb"+([+-]?[0-9]+)")
MAIS_VERTICES = 10**8  # a problem line beyond this asks for more memory than a peer should take
CABECALHO = ["graph", "colours", "ms", "graph_sha256"]
DESCRICAO = """\
Colours each DIMACS GRAPH by DSATUR (the uncoloured vertex with the most distinct
colours among its neighbours next, ties to the larger degree, then to the smaller
number; the smallest colour that no neighbour has) and writes the CSV that
`graficos benchmarks` reads: graph,colours,ms,graph_sha256, one row per graph,
its name the file name less ".col", ms the colouring alone (the median of three
runs, one when it takes more than a second). Each colouring is checked. A line
per graph on standard error tells the progress. Give -- before a GRAPH whose
name begins with "-"."""


def le_dimacs(caminho):
    """(the neighbours of each vertex, a list of sets indexed from 1, the file's SHA-256)."""
    if not os.path.isfile(caminho):
        raise Falha(f"{mostra(caminho)}: " + ("not a regular file" if os.path.exists(caminho)
                                              else "no such file"))
    try:
        with open(caminho, "rb") as arquivo:
            dados = arquivo.read()
    except OSError as erro:
        raise Falha(f"{mostra(caminho)}: {erro.strerror or erro}") from None
    vizinhos = None
    for numero, linha in enumerate(dados.split(b"\n"), 1):
        if vizinhos is None:
            if linha.startswith(b"c") or not linha.strip():
                continue
            problema = PROBLEMA.match(linha)
            if problema is None:
                raise Falha(f"{mostra(caminho)}, line {numero}: expected the problem line "
                            "\"p FORMAT N M\"")
            n = int(problema.group(1))
            if n > MAIS_VERTICES:
                raise Falha(f"{mostra(caminho)}, line {numero}: {n} vertices, more than "
                            f"{MAIS_VERTICES} that DSATUR takes")
            vizinhos = [set() for _ in range(n + 1)]
            continue
        aresta = ARESTA.match(linha) if linha.startswith(b"e") else None
        if aresta is None:
            continue
        v, w = int(aresta.group(1)), int(aresta.group(2))
        for ponta in (v, w):
            if not 1 <= ponta <= n:
                raise Falha(f"{mostra(caminho)}, line {numero}: vertex {ponta} outside 1..{n}")
        if v != w:
            vizinhos[v].add(w)
            vizinhos[w].add(v)
    if vizinhos is None:
        raise Falha(f"{mostra(caminho)}: no problem line \"p FORMAT N M\"")
    return vizinhos, hashlib.sha256(dados).hexdigest()


def colore(vizinhos):
    """The DSATUR colouring: the colour of each vertex, indexed from 1 (index 0 unused)."""
    n = len(vizinhos) - 1
    cor = [-1] * (n + 1)
    vistas = [set() for _ in range(n + 1)]  # the colours among each vertex's neighbours
    grau = [len(v) for v in vizinhos]
    # (-saturation, -degree, vertex): the least is the next; an entry whose saturation is no
    # longer the vertex's is stale and passed over.
    fila = [(0, -grau[v], v) for v in range(1, n + 1)]
    heapq.heapify(fila)
    while fila:
        saturacao, _, v = heapq.heappop(fila)
        if cor[v] >= 0 or -saturacao != len(vistas[v]):
            continue
        c = 0
        while c in vistas[v]:
            c += 1
        cor[v] = c
        for w in vizinhos[v]:
            if cor[w] < 0 and c not in vistas[w]:
                vistas[w].add(c)
                heapq.heappush(fila, (-len(vistas[w]), -grau[w], w))
    return cor


def conta_cores(caminho, vizinhos, cor):
    """The colours of a proper colouring; Falha at a conflict."""
    for v in range(1, len(vizinhos)):
        for w in vizinhos[v]:
            if cor[v] == cor[w] or cor[v] < 0:
                raise Falha(f"{mostra(caminho)}: the colouring gives the edge {v} {w} "
                            "one colour")
    return len(set(cor[1:]))


def mede(caminho):
    """(colours, milliseconds of the colouring, SHA-256) of one graph."""
    vizinhos, soma = le_dimacs(caminho)
    tempos = []
    while len(tempos) < 3 and sum(tempos) < 1000:
        inicio = time.perf_counter()
        cor = colore(vizinhos)
        tempos.append((time.perf_counter() - inicio) * 1000)
    return conta_cores(caminho, vizinhos, cor), statistics.median(tempos), soma


def faz_dsatur(opcoes):
    nomes = {}
    for caminho in opcoes.grafos:
        nome = nome_do_grafo(caminho)
        if not nome:
            raise Falha(f"{mostra(caminho)}: a graph needs a name before its \".col\"")
        if nome in nomes:
            raise Falha(f"{mostra(caminho)} and {mostra(nomes[nome])}: two graphs named "
                        f"{nome!r}")
        nomes[nome] = caminho
    if opcoes.saida is not None:
        confere_pasta(opcoes.saida)
    linhas = [linha_csv(CABECALHO)]
    for i, (nome, caminho) in enumerate(nomes.items(), 1):
        cores, ms, soma = mede(caminho)
        linhas.append(linha_csv([nome, cores, f"{ms:.3f}", soma]))
        print(f"campanha.py dsatur: {i} of {len(nomes)}: {nome!r}, {cores} colours in "
              f"{ms:.0f} ms", file=sys.stderr, flush=True)
    if opcoes.saida is None:
        sys.stdout.write("".join(linhas))
        sys.stdout.flush()
    else:
        escreve_atomico(opcoes.saida, "".join(linhas))


def registra(sub):
    d = sub.add_parser(
        "dsatur", formatter_class=argparse.RawDescriptionHelpFormatter,
        help="DSATUR's colours and time for each graph, the benchmark table's peer",
        description=DESCRICAO)
    d.add_argument("grafos", nargs="+", metavar="GRAPH", help="a DIMACS file, NAME.col")
    d.add_argument("--saida", metavar="CSV", help="write the CSV to this file, not to "
                   "standard output")
    d.set_defaults(func=faz_dsatur)
