#!/usr/bin/env python3
"""DSATUR as a peer: colours each DIMACS graph given with networkx's greedy_color(strategy=
"DSATUR") and prints one line per graph, "name colours milliseconds". The time is the colouring
alone, the median of three runs (one run when it takes more than a second); reading the file is
left out. The colouring is checked."""

import statistics
import sys
import time

import networkx


def le_dimacs(caminho):
    grafo = networkx.Graph()
    with open(caminho, "rb") as arquivo:
        for linha in arquivo:
            if linha.startswith(b"p"):
                grafo.add_nodes_from(range(1, int(linha.split()[2]) + 1))
            elif linha.startswith(b"e"):
                campos = linha.split()
                v, w = int(campos[1]), int(campos[2])
                if v != w:
                    grafo.add_edge(v, w)
    return grafo


def main():
    for caminho in sys.argv[1:]:
        grafo = le_dimacs(caminho)
        tempos = []
        while len(tempos) < 3 and sum(tempos) < 1000:
            inicio = time.perf_counter()
            cores = networkx.greedy_color(grafo, strategy="DSATUR")
            tempos.append((time.perf_counter() - inicio) * 1000)
        if any(cores[v] == cores[w] for v, w in grafo.edges()):
            sys.exit(f"dsatur.py: {caminho}: the colouring has a conflict")
        nome = caminho.rsplit("/", 1)[-1].removesuffix(".col")
        print(f"{nome} {len(set(cores.values()))} {statistics.median(tempos):.3f}", flush=True)


if __name__ == "__main__":
    main()
