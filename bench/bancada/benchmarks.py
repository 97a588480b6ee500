"""The benchmark table of bench/RESULTS.md: one row per graph of the experiment, the figures
over its runs beside the best known count and DSATUR's, each cell escaped so that no name
breaks the table; and the summary line that the text of RESULTS.md quotes."""

import statistics
import unicodedata

from . import leituras
from .erros import Falha

# Markdown's inline punctuation, and $ and : (math and emoji on GitHub): escaped by a backslash.
PONTUACAO = set("\\`*_[]<>&|~$:!")
CATEGORIAS_INVISIVEIS = ("Cc", "Cf", "Zl", "Zp")


def celula(texto):
    """texto as one cell of a Markdown table, shown as it is: punctuation that Markdown reads
    escaped, a line feed as <br>, other control characters and the blanks at either end (which
    a table trims) as numeric character references."""
    texto = str(texto)
    inicio = len(texto) - len(texto.lstrip())
    fim = len(texto.rstrip())
    partes = []
    for i, c in enumerate(texto):
        if c == "\n":
            partes.append("<br>")
        elif c in PONTUACAO:
            partes.append("\\" + c)
        elif (i < inicio or i >= fim or unicodedata.category(c) in CATEGORIAS_INVISIVEIS):
            partes.append(f"&#{ord(c)};")
        else:
            partes.append(c)
    return "".join(partes)


def linha_da_tabela(celulas):
    return "| " + " | ".join(celulas) + " |"


def g(valor):
    """A median as C's "%g" writes it."""
    return f"{valor:g}"


def tres_algarismos(valor):
    """Three significant digits, without an exponent from a thousand on."""
    return f"{valor:.0f}" if valor >= 1000 else f"{valor:.3g}"


CABECALHO = ["graph", "n", "edges", "best known", "initial colours, median",
             "final colours, best", "final colours, median", "runs that kept the initial count",
             "improvements", "Tempo ms, median", "DSATUR colours", "DSATUR ms"]


def confere_dsatur(grafos, coloridos, caminho):
    """Falha where DSATUR coloured another file than the experiment's under a graph's name."""
    for nome, corridas in grafos.items():
        soma, dela = corridas[0]["graph_sha256"], coloridos.get(nome, {}).get("graph_sha256")
        if dela is not None and soma != dela:
            raise Falha(f"{leituras.mostra(caminho)}: graph {nome!r} is another file than the "
                        f"experiment's: SHA-256 {dela[:16]}..., the experiment's {soma[:16]}...")


def tabela_benchmarks(grafos, melhores, coloridos):
    """The table's lines, one row per graph in the order of the experiment, and the summary
    {"runs", "kept", "graphs", "dsatur_fewer", "ties", "dsatur_more", "verified"}, DSATUR set
    against the run with the fewest final colours."""
    tabela = [linha_da_tabela(CABECALHO), linha_da_tabela(["---"] * len(CABECALHO))]
    resumo = dict.fromkeys(["runs", "kept", "graphs", "dsatur_fewer", "ties", "dsatur_more",
                            "verified"], 0)
    for nome, corridas in grafos.items():
        iniciais = [c["initial_colours"] for c in corridas]
        finais = [c["colours"] for c in corridas]
        mantem = sum(1 for c in corridas if c["colours"] == c["initial_colours"])
        melhor = min(finais)
        dela = coloridos.get(nome)
        tabela.append(linha_da_tabela([
            celula(nome), str(corridas[0]["vertices"]), str(corridas[0]["edges"]),
            str(melhores.get(nome, "-")), g(statistics.median(iniciais)), str(melhor),
            g(statistics.median(finais)), f"{mantem} of {len(corridas)}",
            str(sum(c["improvements"] for c in corridas)),
            tres_algarismos(statistics.median(c["tempo_ms"] for c in corridas)),
            str(dela["colours"]) if dela else "-", f"{dela['ms']:.0f}" if dela else "-"]))
        resumo["runs"] += len(corridas)
        resumo["kept"] += mantem
        resumo["graphs"] += 1
        resumo["verified"] += sum(1 for c in corridas if c["verified"] == "yes")
        if dela:
            d = dela["colours"]
            resumo["dsatur_fewer" if d < melhor else "ties" if d == melhor else
                   "dsatur_more"] += 1
    return tabela, resumo


def linha_de_resumo(resumo):
    """"SUMMARY runs kept graphs dsatur_fewer ties dsatur_more verified"."""
    return "SUMMARY " + " ".join(str(v) for v in resumo.values())
