"""The text of bench/RESULTS.md from one sitting's figures, and the CSVs of its plots of the
generated graphs and of the largest degree. Every figure over runs is their median with their
interquartile range and count; every ratio, that of the ratios of paired runs."""

import csv
import io
import re
from dataclasses import dataclass

from . import estatistica as est
from .arquivos import escreve_atomico
from .confronto import coluna

KIB_MIB = 1 / 1024
MIB = 1 << 20
ALVO_MEMORIA = 1.15  # the least admitted memory limit over the peak, at most


@dataclass
class Contexto:
    versao: str
    antes: str
    motivo_sem_antes: str
    data: object
    opcoes: str
    sessao: object
    grafos: list
    medidas: dict
    ajuste: object
    python: str
    dados: str
    raiz: str
    memoria: dict = None  # what limites.mede_todos found


def publica(caminho, conteudo):
    escreve_atomico(caminho, conteudo)


def escapa(texto):
    """Text for a Markdown table cell: one line, Markdown's own characters escaped."""
    return re.sub(r"([\\`*_\[\]<>|$])", r"\\\1", " ".join(str(texto).split()))


def linha(*celulas):
    return "| " + " | ".join(str(c) for c in celulas) + " |"


def cabeca(*celulas):
    return [linha(*celulas), "|" + "---|" * len(celulas)]


# ---- the figures of one graph ----

def feito(ctx, nome, tipo):
    return ctx.medidas[nome][tipo]


def falha_antes(medido, limite):
    """What REV's failed run did, in words, or None."""
    if not medido["falha_antes"]:
        return None
    rodada, motivo, vencido = medido["falha_antes"]
    if vencido:
        return f"stopped at its limit of {limite:g} s in run {rodada}, no report"
    return f"refused or failed in run {rodada}: {motivo}"


def celula_antes(medido, limite, campo, escala=1.0, unidade=""):
    """REV's figure over its runs, with what became of a run that failed."""
    valores = coluna(medido["antes"], campo, escala)
    texto = est.valor(valores, unidade)
    falhou = falha_antes(medido, limite)
    if falhou is None:
        return texto
    return escapa(falhou + (f"; before it: {texto}" if valores and texto != "-" else ""))


def grafo_de(ctx, nome):
    return next(g for g in ctx.grafos if g.nome == nome)


def celulas_de_memoria(pico, menor):
    """The peak (bytes), the least admitted limit (MiB, None for none), their ratio, the target
    and its verdict, as cells. One bisection gives one figure, so the target is met when the
    ratio is at most ALVO_MEMORIA, and not met where no limit admitted the run."""
    razao = menor * MIB / pico if menor and pico else None
    veredito = est.CUMPRIDO if razao is not None and razao <= ALVO_MEMORIA else est.NAO_CUMPRIDO
    return (f"{pico / MIB:.1f}", menor or "none", f"{razao:.2f}" if razao is not None else "none",
            f"limit / peak at most {ALVO_MEMORIA:g}", veredito)


# ---- the CSVs of the plots ----

def csv_de(cabecalho, linhas):
    saida = io.StringIO()
    escritor = csv.writer(saida, lineterminator="\n")
    escritor.writerow(cabecalho)
    escritor.writerows(linhas)
    return saida.getvalue()


def linhas_de_corridas(chave, medido, rotulo, limite):
    """One row per run: this commit's, then REV's, and REV's failure as its outcome."""
    linhas = []
    for lado, nome in (("agora", "this commit"), ("antes", rotulo)):
        if lado == "antes" and rotulo is None:
            continue
        for c in medido[lado] or []:
            if c is not None:
                linhas.append(chave + [nome, f"{c['wall_s']:.6f}",
                                       f"{c['peak_kib'] * KIB_MIB:.3f}", "ok"])
        if lado == "antes" and medido["falha_antes"]:
            _, _, vencido = medido["falha_antes"]
            linhas.append(chave + [nome, f"{limite:g}", "", "stopped"] if vencido else
                          chave + [nome, "", "", "refused"])
    return linhas


def csv_escala(grafos, medidas, rotulo):
    linhas = []
    for g in grafos:
        if "escala" in g.grupos:
            tipo = "sparse" if g.gera[0] == "esparso" else "dense"
            linhas += linhas_de_corridas([tipo, str(g.vertices)], medidas[g.nome]["processo"],
                                         rotulo, g.limite_antes)
    return csv_de(["kind", "n", "commit", "process_s", "peak_mib", "outcome"], linhas)


def maior_grau(medidas, g):
    corridas = [c for c in medidas[g.nome]["medida"]["agora"] if c is not None]
    return int(corridas[0]["colour_bound"]) - 1


def csv_graus(grafos, medidas, rotulo):
    linhas = []
    for g in grafos:
        if "graus" in g.grupos:
            linhas += linhas_de_corridas([str(maior_grau(medidas, g))],
                                         medidas[g.nome]["processo"], rotulo, g.limite_antes)
    return csv_de(["largest_degree", "commit", "process_s", "peak_mib", "outcome"], linhas)


# ---- the summary of the benchmark graphs, read by the fields' names ----

def resumo_dos_benchmarks(csv_experimento, csv_dsatur):
    """{"runs", "kept", "graphs", "verified", "dsatur_fewer", "ties", "dsatur_more"} from the
    experiment's CSV (one row per run) and DSATUR's, each read by its header's names."""
    with open(csv_experimento, encoding="utf-8", newline="") as arquivo:
        corridas = list(csv.DictReader(arquivo))
    with open(csv_dsatur, encoding="utf-8", newline="") as arquivo:
        dsatur = {r["graph"]: int(r["colours"]) for r in csv.DictReader(arquivo)}
    resumo = dict.fromkeys(["runs", "kept", "graphs", "verified", "dsatur_fewer", "ties",
                            "dsatur_more"], 0)
    melhor = {}
    for r in corridas:
        resumo["runs"] += 1
        resumo["kept"] += int(r["colours"]) == int(r["initial_colours"])
        resumo["verified"] += r["verified"] == "yes"
        melhor[r["graph"]] = min(melhor.get(r["graph"], int(r["colours"])), int(r["colours"]))
    resumo["graphs"] = len(melhor)
    for grafo, cores in melhor.items():
        if grafo in dsatur:
            d = dsatur[grafo]
            resumo["dsatur_fewer" if d < cores else "ties" if d == cores else "dsatur_more"] += 1
    return resumo
