#!/usr/bin/env python3
"""The benchmark table and the plots of bench/RESULTS.md, from the files that bench/resultados.sh
gathers (Python 3 with csv and statistics, and matplotlib, Debian's python3-matplotlib):

    bench/graficos.py benchmarks EXPERIMENT_CSV BEST_KNOWN DSATUR PNG
    bench/graficos.py escala SCALE_CSV PNG
    bench/graficos.py graus DEGREE_CSV PNG

benchmarks reads bench/experimento.sh's CSV (one row per run), the best known counts ("graph
count" lines, "#" comments) and bench/dsatur.py's lines ("graph colours ms"); it prints the
table of RESULTS.md, one row per graph in the order of the CSV, and a last line "SUMMARY runs
kept graphs dsatur_fewer ties dsatur_more verified"; and draws, for every graph, each run's
initial count joined to its own final count, over the seconds, beside the best known count and
DSATUR's, on an axis from zero.

escala reads rows "kind,n,commit,process_s,peak_mib,outcome" and graus rows
"largest_degree,commit,process_s,peak_mib,outcome", outcome "ok", or "refused" or "stopped"
with the figures left empty: such a run is drawn as a mark of its own where its figures would
be (a stopped run's time at its limit, in process_s, a lower bound), never dropped and never a
figure. Axes that span decades are logarithmic, and say so.

Graphs are rows named as text: "1", "1.0" and "01" are three graphs. A row without its
figures stops the script with one line and status 1; a wrong command line gets the usage on
standard error and status 2.
"""

import csv
import statistics
import sys
import textwrap

USO = ("usage: " + textwrap.dedent(__doc__.split("\n\n")[1]).strip().replace("\n", "\n       ") +
       "\nThe table and plots of bench/RESULTS.md (see the top of this file).\n"
       "  -h, --help  print this text")

ESTILO_MARCA = {
    "refused": dict(marker="X", markersize=10, linestyle="none", color="black"),
    "stopped": dict(marker="^", markersize=10, linestyle="none", color="black",
                    markerfacecolor="none"),
}
NOME_MARCA = {
    "refused": "refused the graph: no figure",
    "stopped": "stopped at its time limit, no report (time: the limit, a lower bound)",
}


class Falha(Exception):
    """A fault of the input: its message is the line to print."""


def numero(texto, onde):
    try:
        return float(texto)
    except ValueError:
        raise Falha(f"{onde}: not a number: {texto!r}") from None


def le_csv(caminho, campos):
    """The rows of a CSV file with a header, as dicts; every field of campos must be there."""
    with open(caminho, newline="") as arquivo:
        linhas = list(csv.DictReader(arquivo))
    for i, linha in enumerate(linhas, 2):
        faltam = [c for c in campos if linha.get(c) in (None, "")]
        if faltam:
            raise Falha(f"{caminho}, line {i}: no {', '.join(faltam)}")
    return linhas


def le_pares(caminho):
    """The first two blank-separated fields of each line of a file, "#" comments aside."""
    pares = {}
    with open(caminho) as arquivo:
        for linha in arquivo:
            campos = linha.split()
            if campos and not campos[0].startswith("#"):
                pares[campos[0]] = campos[1:]
    return pares


def g(valor):
    """A number as C's "%g" writes it."""
    return "%g" % valor


def benchmarks(experimento, melhores, dsatur, png):
    """The table's lines and the plot; returns (lines, figure)."""
    campos = ["graph", "second", "vertices", "edges", "initial_colours", "colours",
              "improvements", "tempo_ms", "verified"]
    linhas = le_csv(experimento, campos)
    conhecidos = le_pares(melhores)
    pares = le_pares(dsatur)
    grafos = {}
    for i, linha in enumerate(linhas, 2):
        for campo in campos[1:-1]:
            linha[campo] = numero(linha[campo], f"{experimento}, line {i}, {campo}")
        grafos.setdefault(linha["graph"], []).append(linha)
    tabela = [
        "| graph | n | edges | best known | initial colours, median | final colours, best | "
        "final colours, median | runs that kept the initial count | improvements | "
        "Tempo ms, median | DSATUR colours | DSATUR ms |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    total = mantidos = menos = empates = mais = verificadas = 0
    for nome, corridas in grafos.items():
        iniciais = [c["initial_colours"] for c in corridas]
        finais = [c["colours"] for c in corridas]
        mantem = sum(1 for c in corridas if c["colours"] == c["initial_colours"])
        conhecido = conhecidos.get(nome, ["-"])[0]
        cores_dsatur, ms_dsatur = (pares[nome] + ["-", "-"])[:2] if nome in pares else ("-", "-")
        melhor = min(finais)
        tabela.append(
            f"| {nome} | {int(corridas[0]['vertices'])} | {int(corridas[0]['edges'])} | "
            f"{conhecido} | {g(statistics.median(iniciais))} | {int(melhor)} | "
            f"{g(statistics.median(finais))} | {mantem} of {len(corridas)} | "
            f"{int(sum(c['improvements'] for c in corridas))} | "
            f"{'%.3g' % statistics.median(c['tempo_ms'] for c in corridas)} | {cores_dsatur} | "
            f"{'%.0f' % float(ms_dsatur) if ms_dsatur != '-' else '-'} |")
        total += len(corridas)
        mantidos += mantem
        verificadas += sum(1 for c in corridas if c["verified"] == "yes")
        if cores_dsatur != "-":
            d = float(cores_dsatur)
            menos += d < melhor
            empates += d == melhor
            mais += d > melhor
    tabela.append(f"SUMMARY {total} {mantidos} {len(grafos)} {menos} {empates} {mais} "
                  f"{verificadas}")

    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import pyplot
    from matplotlib.ticker import MaxNLocator

    colunas = 4
    filas = (len(grafos) + colunas - 1) // colunas
    figura, eixos = pyplot.subplots(filas, colunas, figsize=(3.2 * colunas, 2.6 * filas + 1),
                                    squeeze=False)
    for eixo in eixos.flat[len(grafos):]:
        eixo.set_visible(False)
    for eixo, (nome, corridas) in zip(eixos.flat, grafos.items()):
        segundos = [c["second"] for c in corridas]
        for c in corridas:
            eixo.plot([c["second"]] * 2, [c["initial_colours"], c["colours"]], color="0.6",
                      linewidth=1)
        eixo.plot(segundos, [c["initial_colours"] for c in corridas], "o", markersize=5,
                  markerfacecolor="none", color="tab:blue", label="initial colouring of the run")
        eixo.plot(segundos, [c["colours"] for c in corridas], "o", markersize=3,
                  color="tab:red", label="the same run after the search")
        topo = max(max(c["initial_colours"] for c in corridas),
                   max(c["colours"] for c in corridas))
        if nome in conhecidos:
            valor = float(conhecidos[nome][0])
            eixo.axhline(valor, color="tab:green", linestyle="--", label="best known")
            topo = max(topo, valor)
        if nome in pares:
            valor = float(pares[nome][0])
            eixo.axhline(valor, color="tab:purple", linestyle=":", label="networkx DSATUR")
            topo = max(topo, valor)
        eixo.set_ylim(0, topo * 1.15)
        eixo.xaxis.set_major_locator(MaxNLocator(integer=True))
        eixo.set_title(nome, fontsize=9)
        eixo.tick_params(labelsize=7)
        eixo.set_xlabel("pinned second", fontsize=7)
        eixo.set_ylabel("colours", fontsize=7)
    maos, rotulos = {}, []
    for eixo in eixos.flat:
        for mao, rotulo in zip(*eixo.get_legend_handles_labels()):
            if rotulo not in maos:
                maos[rotulo] = mao
                rotulos.append(rotulo)
    figura.suptitle("colours of each run, initial and after the search, per DIMACS graph "
                    "(axes from 0)")
    figura.legend([maos[r] for r in rotulos], rotulos, loc="lower center", ncol=len(rotulos),
                  frameon=False)
    figura.tight_layout(rect=(0, 0.05, 1, 0.96))
    figura.savefig(png, dpi=90)
    return tabela, figura


def marcas(eixo, linhas, x, y, cor):
    """Draws the runs that gave no figure, each at (x(row), y(row)) in the colour of its line,
    under a legend entry of the kind of mark."""
    for desfecho in ("refused", "stopped"):
        pontos = [(x(r), y(r)) for r in linhas if r["outcome"] == desfecho]
        if pontos:
            estilo = dict(ESTILO_MARCA[desfecho], color=cor)
            eixo.plot([p[0] for p in pontos], [p[1] for p in pontos], **estilo,
                      label=NOME_MARCA[desfecho])


def le_desfechos(caminho, chave):
    """The rows of a file of escala or graus, checked: an ok row has its figures, another has
    an outcome that names what happened."""
    linhas = le_csv(caminho, [chave, "commit", "outcome"])
    for i, linha in enumerate(linhas, 2):
        linha[chave] = numero(linha[chave], f"{caminho}, line {i}, {chave}")
        if linha["outcome"] == "ok":
            for campo in ("process_s", "peak_mib"):
                linha[campo] = numero(linha[campo], f"{caminho}, line {i}, {campo}")
        elif linha["outcome"] in ESTILO_MARCA:
            linha["peak_mib"] = None
            linha["process_s"] = (numero(linha["process_s"], f"{caminho}, line {i}, process_s")
                                  if linha["outcome"] == "stopped" else None)
        else:
            raise Falha(f"{caminho}, line {i}: outcome {linha['outcome']!r}, not ok, refused "
                        "or stopped")
    return linhas


def escala_do_eixo(eixo, valores, nome, eixo_x=False):
    """A logarithmic axis when the values span more than a decade, saying so; else linear from
    zero."""
    valores = [v for v in valores if v is not None and v > 0]
    log = bool(valores) and max(valores) / min(valores) > 10
    if eixo_x:
        if log:
            eixo.set_xscale("log")
        eixo.set_xlabel(nome + (" (log scale)" if log else ""))
    else:
        if log:
            eixo.set_yscale("log")
        else:
            eixo.set_ylim(bottom=0)
        eixo.set_ylabel(nome + (" (log scale)" if log else ", from 0"))


def curvas(caminho, png, chave, grupos, rotulo_x, titulo):
    """The two panels of escala and graus: whole-process time and peak memory against chave,
    one line per group (kind and commit), runs without figures marked."""
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib import pyplot

    linhas = le_desfechos(caminho, chave)
    figura, (tempo, memoria) = pyplot.subplots(1, 2, figsize=(12, 5))
    for eixo, campo, nome in ((tempo, "process_s", "whole process, seconds"),
                              (memoria, "peak_mib", "peak memory of the process, MiB")):
        linhas_de_grupo = []
        for rotulo, deles in grupos(linhas):
            ok = sorted((r for r in deles if r["outcome"] == "ok"), key=lambda r: r[chave])
            linha, = eixo.plot([r[chave] for r in ok], [r[campo] for r in ok], marker="o",
                               label=rotulo)
            linhas_de_grupo.append((deles, linha.get_color()))
        escala_do_eixo(eixo, [r[chave] for r in linhas], rotulo_x, eixo_x=True)
        valores = [r[campo] for r in linhas if r[campo] is not None]
        escala_do_eixo(eixo, valores, nome)
        # Where a run gave no figure: a stopped run's time at its limit; otherwise in a band
        # added above the figures, so that the mark stays whole inside the axis.
        fundo, topo = eixo.get_ylim()
        faixa = topo * 2.5 if eixo.get_yscale() == "log" else topo + (topo - fundo) * 0.12
        for deles, cor in linhas_de_grupo:
            marcas(eixo, deles, lambda r: r[chave],
                   lambda r: r[campo] if r[campo] is not None else topo, cor)
        if any(r[campo] is None for r in linhas):
            eixo.set_ylim(fundo, faixa)
        eixo.grid(True, which="both", alpha=0.3)
    maos, rotulos = {}, []
    for eixo in (tempo, memoria):
        for mao, rotulo in zip(*eixo.get_legend_handles_labels()):
            if rotulo not in maos:
                maos[rotulo] = mao
                rotulos.append(rotulo)
    figura.suptitle(titulo)
    figura.legend([maos[r] for r in rotulos], rotulos, loc="lower center", ncol=3, frameon=False)
    figura.tight_layout(rect=(0, 0.12, 1, 0.95))
    figura.savefig(png, dpi=90)
    return figura


def por(*campos):
    """Groups the rows by the fields given, in their first order, each labelled by its values."""
    def agrupa(linhas):
        grupos = {}
        for r in linhas:
            grupos.setdefault(", ".join(r[c] for c in campos), []).append(r)
        return list(grupos.items())
    return agrupa


def main(argumentos):
    if argumentos in (["-h"], ["--help"]):
        print(USO)
        return 0
    tipos = {"benchmarks": 4, "escala": 2, "graus": 2}
    if not argumentos or tipos.get(argumentos[0]) != len(argumentos) - 1:
        print(USO, file=sys.stderr)
        return 2
    try:
        if argumentos[0] == "benchmarks":
            tabela, _ = benchmarks(*argumentos[1:])
            print("\n".join(tabela))
        elif argumentos[0] == "escala":
            curvas(argumentos[1], argumentos[2], "n", por("kind", "commit"), "vertices n",
                   "generated graphs against their size")
        else:
            curvas(argumentos[1], argumentos[2], "largest_degree", por("commit"),
                   "largest degree (200000 vertices, 10^6 edges)",
                   "cost against the largest degree")
    except (Falha, OSError) as erro:
        print(f"graficos.py: {erro}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
