"""The experiment's two files: experimento.csv, one row per run, written and read by the csv
module (a graph's name may hold any character), and experimento.md, one row per graph, the
figures over its runs, each cell escaped so that no name breaks the table."""

import statistics

from .benchmarks import celula
from .figuras import CAMPOS
from .leituras import linha_csv

CABECALHO = ["graph", "second", "vertices", "edges", "colour_bound", "initial_colours",
             "colours", "objective", "conflicts", "improvements", "iterations", "read_ms",
             "build_ms", "initial_ms", "search_ms", "tempo_ms", "report_ms", "teardown_ms",
             "evaluations_per_s", "process_s", "peak_kib", "verified", "graph_sha256",
             "version"]
DO_DRIVER = [c for c in CAMPOS if c not in ("peak_kib", "process_ms")]  # as printed


def process_s(figuras):
    """The run's whole time in seconds, to the millisecond."""
    return f"{float(figuras['process_ms']) / 1000:.3f}"


def csv_das_corridas(lista, figuras, verificado):
    """experimento.csv: one row per run of lista, in the order of its runs."""
    linhas = [linha_csv(CABECALHO)]
    for indice, figura in enumerate(figuras):
        grafo_indice, segundo = lista.corrida(indice)
        grafo = lista.grafos[grafo_indice]
        linhas.append(linha_csv([grafo["nome"], segundo] + [figura[c] for c in DO_DRIVER]
                                + [process_s(figura), figura["peak_kib"],
                                   "yes" if verificado else "not checked", grafo["sha256"],
                                   lista.versao]))
    return "".join(linhas)


def g(valor):
    """A median as the table shows it: "%g"."""
    return f"{valor:g}"


def tabela_markdown(lista, figuras, verificado):
    """experimento.md: one row per graph of lista, the figures over its runs."""
    linhas = ["| graph | n | edges | colour bound | initial colours, best | colours, best | "
              "colours, median | objective, best | objective, median | improvements, all runs "
              "| iterations, median | Tempo ms, median | min | max | process s, median | "
              "peak MiB | colourings verified |",
              "|" + "---|" * 17]
    for indice, grafo in enumerate(lista.grafos):
        runs = figuras[indice * lista.por_grafo:(indice + 1) * lista.por_grafo]

        def todos(campo, tipo=int):
            return [tipo(r[campo]) for r in runs]

        tempos = todos("tempo_ms", float)
        verificadas = f"{len(runs)} of {len(runs)}" if verificado else "not checked"
        celulas = [celula(grafo["nome"]), runs[0]["vertices"], runs[0]["edges"],
                   max(todos("colour_bound")), min(todos("initial_colours")),
                   min(todos("colours")), g(statistics.median(todos("colours"))),
                   min(todos("objective")), g(statistics.median(todos("objective"))),
                   sum(todos("improvements")), g(statistics.median(todos("iterations"))),
                   f"{statistics.median(tempos):.3g}", f"{min(tempos):.3g}",
                   f"{max(tempos):.3g}",
                   f"{statistics.median(float(process_s(r)) for r in runs):.3f}",
                   f"{max(todos('peak_kib')) / 1024:.1f}", verificadas]
        linhas.append("| " + " | ".join(str(c) for c in celulas) + " |")
    return "\n".join(linhas) + "\n"
