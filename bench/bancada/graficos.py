"""The benchmark table and the plots of bench/RESULTS.md, and their subcommand:

    bench/campanha.py graficos benchmarks [--tabela MD] EXPERIMENT_CSV BEST_KNOWN DSATUR_CSV PNG
    bench/campanha.py graficos escala SCALE_CSV PNG
    bench/campanha.py graficos graus DEGREE_CSV PNG

(`bench/campanha.py dsatur`, which writes DSATUR_CSV, is registered here too.) Every input is
read and checked before anything is drawn or written (bancada.leituras); every output is written
whole under a temporary name and renamed. matplotlib is imported by the drawing alone, with the
Agg backend: the table, and the rest of the campaign, do without it."""

import argparse
import io
import statistics
import unicodedata
import warnings

from . import benchmarks, dsatur, leituras
from .arquivos import escreve_atomico
from .erros import Falha


def quartis(valores):
    """(first quartile, median, third quartile), inclusive: quartiles within the values."""
    q1, _, q3 = statistics.quantiles(valores, n=4, method="inclusive")
    return q1, statistics.median(valores), q3


def texto_do_grafico(texto):
    """A text as matplotlib shows it literally: a "$" would begin its mathematics, and a
    control character other than the line feed, which the font lacks, is shown escaped."""
    return "".join("\\$" if c == "$" else repr(c)[1:-1]
                   if c != "\n" and unicodedata.category(c) == "Cc" else c for c in str(texto))


def matplotlib_agg():
    """matplotlib with the Agg backend: (Figure, the Agg canvas, Line2D)."""
    try:
        import matplotlib
    except ImportError:
        raise Falha("the plots need matplotlib (Debian's python3-matplotlib), which this "
                    "Python cannot import") from None
    matplotlib.use("Agg")
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure
    from matplotlib.lines import Line2D
    # A glyph that the font lacks is drawn as a box: a name still appears, without a warning.
    warnings.filterwarnings("ignore", message=r"Glyph \d+ .*missing from", category=UserWarning)
    return Figure, FigureCanvasAgg, Line2D


def figura_nova(largura, altura):
    Figure, FigureCanvasAgg, _ = matplotlib_agg()
    figura = Figure(figsize=(largura, altura))
    FigureCanvasAgg(figura)
    return figura


def legenda_embaixo(figura, maos, colunas, altura, titulo):
    """The figure's title, and its legend in a band below the axes, sized for its rows."""
    filas = (len(maos) + colunas - 1) // colunas
    figura.suptitle(titulo)
    figura.legend(handles=maos, loc="lower center", ncol=colunas, frameon=False)
    figura.tight_layout(rect=(0, min(0.4, (0.12 + 0.28 * filas) / altura), 1, 1))


def escreve(caminho, dados):
    """Writes an output through a temporary file beside it."""
    leituras.confere_pasta(caminho)
    escreve_atomico(caminho, dados)


def salva(figura, png):
    """Writes the figure as PNG."""
    dados = io.BytesIO()
    figura.savefig(dados, format="png", dpi=90)
    escreve(png, dados.getvalue())


def desenha_benchmarks(grafos, melhores, coloridos):
    """One panel per graph: each run's initial count and its final count, joined, over the
    seconds; the median of the final counts and their interquartile range (two runs or more);
    the best known count and DSATUR's. Axes from zero."""
    _, _, Line2D = matplotlib_agg()
    from matplotlib.ticker import MaxNLocator
    colunas = max(1, min(4, len(grafos)))
    filas = (len(grafos) + colunas - 1) // colunas
    altura = 2.6 * filas + 1.4
    figura = figura_nova(3.2 * colunas + 0.4, altura)
    eixos = figura.subplots(filas, colunas, squeeze=False).flat
    for eixo in eixos[len(grafos):]:
        eixo.set_visible(False)
    maos = {}
    for eixo, (nome, corridas) in zip(eixos, grafos.items()):
        segundos = [c["second"] for c in corridas]
        iniciais = [c["initial_colours"] for c in corridas]
        finais = [c["colours"] for c in corridas]
        for s, i, f in zip(segundos, iniciais, finais):
            eixo.plot([s, s], [i, f], color="0.6", linewidth=1, label="_the run")
        esquerda, direita = min(segundos) - 0.5, max(segundos) + 0.5
        eixo.plot(segundos, iniciais, "o", markersize=5, markerfacecolor="none",
                  color="tab:blue", label="initial colouring of the run")
        eixo.plot(segundos, finais, "o", markersize=3, color="tab:red",
                  label="the same run after the search")
        if len(finais) >= 2:
            q1, mediana, q3 = quartis(finais)
            eixo.fill_between([esquerda, direita], q1, q3, color="tab:red", alpha=0.15,
                              linewidth=0, label="interquartile range of the final colours")
            eixo.plot([esquerda, direita], [mediana, mediana], color="tab:red", linewidth=1,
                      alpha=0.7, label="median of the final colours")
        topo = max(iniciais)
        for valor, estilo in ((melhores.get(nome), dict(color="tab:green", linestyle="--",
                                                          label="best known")),
                              (coloridos.get(nome, {}).get("colours"),
                               dict(color="tab:purple", linestyle=":", label="DSATUR"))):
            if valor is not None:
                eixo.axhline(valor, **estilo)
                topo = max(topo, valor)
        eixo.set_xlim(esquerda, direita)
        eixo.set_ylim(0, topo * 1.15 + 0.5)
        distintos = sorted(set(segundos))
        if len(distintos) <= 12:
            eixo.set_xticks(distintos)
        else:
            eixo.xaxis.set_major_locator(MaxNLocator(integer=True))
        eixo.yaxis.set_major_locator(MaxNLocator(integer=True))
        eixo.set_title(texto_do_grafico(nome), fontsize=9)
        eixo.tick_params(labelsize=7)
        eixo.set_xlabel("pinned second", fontsize=7)
        eixo.set_ylabel("colours", fontsize=7)
        for mao, rotulo in zip(*eixo.get_legend_handles_labels()):
            maos.setdefault(rotulo, mao)
    legenda_embaixo(figura, list(maos.values()), 3, altura,
                    "colours of each run, initial and after the search, per DIMACS graph "
                    "(axes from 0)")
    return figura


ESTILO_MARCA = {
    "refused": dict(marker="X", markersize=10, linestyle="none"),
    "stopped": dict(marker="^", markersize=10, linestyle="none", markerfacecolor="none"),
}
NOME_MARCA = {
    "refused": "refused the graph: no figure",
    "stopped": "stopped at its time limit, no report (time: the limit, a lower bound)",
}


def escala_do_eixo(eixo, valores, nome, eixo_x=False):
    """A logarithmic axis when the values span more than a decade, saying so; else linear, and
    from zero for the figures."""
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


def desenha_curvas(linhas, chave, rotulo_x, titulo):
    """escala and graus: the whole process's time and its peak memory against chave, in two
    panels. Per group, a colour: every run that gave its figures as a small point; at an x with
    two runs or more, their median, joined from x to x, and a bar over their interquartile
    range; a run that gave no figure as a mark of its outcome where its figure would be (a
    stopped run's time at its limit; else in a band above the figures)."""
    _, _, Line2D = matplotlib_agg()
    from matplotlib import rcParams
    cores = rcParams["axes.prop_cycle"].by_key()["color"]
    grupos = list(dict.fromkeys(r["grupo"] for r in linhas))
    cor = {grupo: cores[i % len(cores)] for i, grupo in enumerate(grupos)}
    altura = 5.8
    figura = figura_nova(12, altura)
    tempo, memoria = figura.subplots(1, 2)
    for eixo, campo, nome in ((tempo, "process_s", "whole process, seconds"),
                              (memoria, "peak_mib", "peak memory of the process, MiB")):
        for grupo in grupos:
            ok = [r for r in linhas if r["grupo"] == grupo and r["outcome"] == "ok"]
            rotulo = texto_do_grafico(grupo)
            eixo.plot([r[chave] for r in ok], [r[campo] for r in ok], linestyle="none",
                      marker="o", markersize=3, alpha=0.45, color=cor[grupo],
                      label=f"{rotulo}: each run")
            xs = sorted({r[chave] for r in ok})
            medianas = [(x, quartis(v)) for x in xs
                        for v in [[r[campo] for r in ok if r[chave] == x]] if len(v) >= 2]
            if medianas:
                eixo.plot([x for x, _ in medianas], [q[1] for _, q in medianas], marker="o",
                          markersize=5, color=cor[grupo], label=f"{rotulo}: median")
                eixo.vlines([x for x, _ in medianas], [q[0] for _, q in medianas],
                            [q[2] for _, q in medianas], color=cor[grupo], linewidth=2.5,
                            label=f"{rotulo}: interquartile range")
        escala_do_eixo(eixo, [r[chave] for r in linhas], rotulo_x, eixo_x=True)
        escala_do_eixo(eixo, [r[campo] for r in linhas], nome)
        fundo, topo = eixo.get_ylim()
        faixa = topo * 2.5 if eixo.get_yscale() == "log" else topo + (topo - fundo) * 0.12
        for grupo in grupos:
            for desfecho in ("refused", "stopped"):
                deles = [r for r in linhas if r["grupo"] == grupo and r["outcome"] == desfecho]
                if deles:
                    eixo.plot([r[chave] for r in deles],
                              [topo if r[campo] is None else r[campo] for r in deles],
                              color=cor[grupo], **ESTILO_MARCA[desfecho],
                              label=f"{texto_do_grafico(grupo)}: {desfecho}")
        if any(r[campo] is None for r in linhas):
            eixo.set_ylim(fundo, faixa)
        eixo.grid(True, which="both", alpha=0.3)
    maos = [Line2D([], [], color=cor[grupo], marker="o", label=texto_do_grafico(grupo))
            for grupo in grupos]
    maos += [Line2D([], [], color="0.4", linestyle="none", marker="o", markersize=3, alpha=0.45,
                    label="each run"),
             Line2D([], [], color="0.4", marker="o", markersize=5,
                    label="median of the runs at one x, bar: their interquartile range")]
    maos += [Line2D([], [], color="0.2", **ESTILO_MARCA[d], label=NOME_MARCA[d])
             for d in ("refused", "stopped") if any(r["outcome"] == d for r in linhas)]
    legenda_embaixo(figura, maos, 3, altura, titulo)
    return figura


def faz_benchmarks(opcoes):
    grafos = leituras.le_experimento(opcoes.experimento)
    melhores = leituras.le_melhores(opcoes.melhores)
    coloridos = leituras.le_dsatur(opcoes.dsatur)
    benchmarks.confere_dsatur(grafos, coloridos, opcoes.dsatur)
    tabela, resumo = benchmarks.tabela_benchmarks(grafos, melhores, coloridos)
    for saida in (opcoes.png, opcoes.tabela):
        if saida is not None:
            leituras.confere_pasta(saida)
    salva(desenha_benchmarks(grafos, melhores, coloridos), opcoes.png)
    texto = "\n".join(tabela) + "\n"
    if opcoes.tabela is not None:
        escreve(opcoes.tabela, texto)
        texto = ""
    print(texto + benchmarks.linha_de_resumo(resumo), flush=True)


CURVAS = {
    "escala": ("n", ["kind", "commit"], "vertices n", "generated graphs against their size",
               "SCALE_CSV", "kind,n,commit,process_s,peak_mib,outcome"),
    "graus": ("largest_degree", ["commit"], "largest degree (200000 vertices, 10^6 edges)",
              "cost against the largest degree", "DEGREE_CSV",
              "largest_degree,commit,process_s,peak_mib,outcome"),
}


def faz_curvas(opcoes):
    chave, grupo, rotulo_x, titulo, _, _ = CURVAS[opcoes.grafico]
    linhas = leituras.le_desfechos(opcoes.csv, chave, grupo)
    leituras.confere_pasta(opcoes.png)
    salva(desenha_curvas(linhas, chave, rotulo_x, titulo), opcoes.png)


def registra(sub):
    """The subcommands graficos (benchmarks, escala, graus) and dsatur."""
    texto = argparse.RawDescriptionHelpFormatter
    graficos = sub.add_parser(
        "graficos", formatter_class=texto, help="the benchmark table and the plots of "
        "bench/RESULTS.md", description="The benchmark table and the plots of "
        "bench/RESULTS.md. Each plot has its own --help.")
    tipos = graficos.add_subparsers(dest="grafico", metavar="PLOT", parser_class=type(graficos))
    tipos.required = True
    b = tipos.add_parser(
        "benchmarks", formatter_class=texto, help="the benchmark table and its plot",
        description="The table of the DIMACS graphs, one row per graph in the order of "
        "EXPERIMENT_CSV\n(the campaign's CSV, one row per run), beside BEST_KNOWN (\"graph "
        "count\" lines, \"#\"\ncomments) and DSATUR_CSV (bench/campanha.py dsatur); and PNG, "
        "each run's initial\nand final count per graph, the median of the final counts and "
        "their interquartile\nrange. The table goes to standard output, or to MD; then a line "
        "\"SUMMARY runs\nkept graphs dsatur_fewer ties dsatur_more verified\" to standard "
        "output.")
    b.add_argument("experimento", metavar="EXPERIMENT_CSV")
    b.add_argument("melhores", metavar="BEST_KNOWN")
    b.add_argument("dsatur", metavar="DSATUR_CSV")
    b.add_argument("png", metavar="PNG")
    b.add_argument("--tabela", metavar="MD", help="write the table (Markdown) to MD")
    b.set_defaults(func=faz_benchmarks)
    for nome, (chave, _, _, titulo, arquivo, cabecalho) in CURVAS.items():
        c = tipos.add_parser(
            nome, formatter_class=texto, help=titulo,
            description=f"PNG: {titulo}, the whole process's time and its peak memory.\n"
            f"{arquivo} has the header {cabecalho},\none row per run, any number of runs per "
            f"{chave}; outcome \"ok\", \"refused\" (no figures)\nor \"stopped\" (process_s "
            "alone: its time limit). Every run is drawn, and at an x\nwith two runs or more, "
            "their median and interquartile range; axes that span\ndecades are logarithmic.")
        c.add_argument("csv", metavar=arquivo)
        c.add_argument("png", metavar="PNG")
        c.set_defaults(func=faz_curvas)
    dsatur.registra(sub)
