"""The runs of `campanha.py resultados`: this commit's quilvar and measuring driver against
REV's, in pairs, A B then B A, every run's figures appended to the work file as it ends.

Both quilvars run with the clock pinned to one second (tools/relogio_fixo.cpp, preloaded), so
they make the same moves: wherever both print a report, the reports must be the same but for
the time, and both drivers must print the same first nine figures, or the sitting stops. A run
of this commit that gives no figures stops the sitting too; a run of REV that refuses a graph or
is stopped at its time limit is kept as what it did, and REV runs no more on that graph."""

import csv
import os
import re
import subprocess

from . import estatistica, medicao
from .erros import Falha
from .figuras import CAMPOS
from .plano import LIMITE, SEGUNDO
from .processos import descreve_fim

TEMPO = re.compile(r"^Tempo: ([0-9.]+) ms$", re.M)
CORES = re.compile(r"^K-coloracao do Grafo: ([0-9]+)$", re.M)
GUARDADO = 1 << 16  # the characters of a failed run's output kept in the work file
AGORA, ANTES = "this commit", "REV"


class Sessao:
    """What the runs of one sitting share: the processes, the temporary folder, the work file,
    the programs ({"agora": {...}, "antes": {...} or None}) and the count of reports compared."""

    def __init__(self, proc, tmp, diario, programas):
        self.proc, self.tmp, self.diario, self.programas = proc, tmp, diario, programas
        self.conferidos = 0
        os.makedirs(os.path.join(tmp, "roda"), exist_ok=True)

    @property
    def com_antes(self):
        return self.programas.get("antes") is not None

    def falha(self, texto):
        return Falha(f"{texto}; the figures so far are in {self.diario.caminho}")


def le_saida(caminho):
    with open(caminho, "rb") as arquivo:
        return arquivo.read(GUARDADO).decode("utf-8", "replace")


def roda(sessao, lado, tipo, caminho, limite):
    """One run: tipo "processo" (quilvar's whole run, reading grafo.col) or "medida" (the
    driver at the second). Returns (figures dict or None, output text, why it gave none, whether
    its time limit stopped it)."""
    programas = sessao.programas[lado]
    saida = os.path.join(sessao.tmp, "saida")
    if tipo == "processo":
        pasta = os.path.join(sessao.tmp, "roda")
        ligacao = os.path.join(pasta, "grafo.col")
        if os.path.lexists(ligacao):
            os.unlink(ligacao)
        os.symlink(caminho, ligacao)
        ambiente = dict(os.environ, LD_PRELOAD=sessao.programas["agora"]["relogio"],
                        QUILVAR_SEGUNDO=str(SEGUNDO))
        status, ns, pico, vencido = medicao.mede(sessao.proc, [programas["quilvar"]], saida,
                                                 limite, cwd=pasta, env=ambiente)
    else:
        argumento = caminho if not caminho.startswith("-") else "./" + caminho
        status, ns, pico, vencido = medicao.mede(
            sessao.proc, [programas["medida"], argumento, str(SEGUNDO)], saida, limite)
    texto = le_saida(saida)
    if status == 0 and not vencido:
        figuras = (le_processo if tipo == "processo" else le_medida)(texto)
        if figuras is not None:
            if tipo == "processo":
                figuras.update(wall_s=ns / 1e9, peak_kib=pico)
            return figuras, texto, None, False
    return None, texto, medicao.motivo(status, vencido, texto, limite), vencido


def le_processo(texto):
    """The report of a quilvar: Tempo, the colours, and the report less its time."""
    tempo, cores = TEMPO.search(texto), CORES.search(texto)
    if not tempo or not cores:
        return None
    relatorio = "\n".join(l for l in texto.splitlines() if not l.startswith("Tempo: "))
    return {"tempo_ms": float(tempo.group(1)), "colours": int(cores.group(1)),
            "relatorio": relatorio}


def le_medida(texto):
    """The figures of the driver's line (18 figures for a driver older than process_ms)."""
    linhas = [l.split() for l in texto.splitlines() if l.strip()]
    if not linhas or len(linhas[-1]) not in (len(CAMPOS) - 1, len(CAMPOS)):
        return None
    figuras = {}
    for nome, campo in zip(CAMPOS, linhas[-1]):
        try:
            figuras[nome] = float(campo)
        except ValueError:
            return None
    return figuras


def corrida(sessao, grafo, caminho, tipo, lado, rodada, limite):
    """One run recorded in the work file: (its figures, None), or for a run of REV that failed
    (None, (why, whether its time limit stopped it)). A run of this commit that fails stops the
    sitting."""
    figuras, texto, motivo, vencido = roda(sessao, lado, tipo, caminho, limite)
    nome = AGORA if lado == "agora" else ANTES
    registro = {"grafo": grafo.nome, "medida": tipo, "programa": nome, "rodada": rodada}
    if figuras is None:
        sessao.diario.anota("falha", motivo=motivo, saida=texto, **registro)
        if lado == "agora":
            raise sessao.falha(f"{grafo.nome}: this commit's {tipo_em_palavras(tipo)} gave no "
                               f"figures (run {rodada}): {motivo}")
        return None, (motivo, vencido)
    sessao.diario.anota("corrida", figuras={k: v for k, v in figuras.items()
                                            if k != "relatorio"}, **registro)
    return figuras, None


def tipo_em_palavras(tipo):
    return "whole run" if tipo == "processo" else "measuring driver"


def confere(sessao, grafo, tipo, rodada, a, b):
    """Stops the sitting unless the two runs of a round made the same moves."""
    if a is None or b is None:
        return
    if tipo == "processo":
        if a["relatorio"] != b["relatorio"]:
            sessao.diario.anota("diferentes", grafo=grafo.nome, rodada=rodada,
                                antes=a["relatorio"], agora=b["relatorio"])
            raise sessao.falha(f"{grafo.nome}: REV and this commit printed different reports "
                               f"in run {rodada}")
        sessao.conferidos += 1
    elif [a[c] for c in CAMPOS[:9]] != [b[c] for c in CAMPOS[:9]]:
        raise sessao.falha(f"{grafo.nome}: the measuring drivers of REV and this commit ran "
                           f"apart in run {rodada}")


def pares(sessao, grafo, caminho, tipo, vezes):
    """vezes rounds of REV's and this commit's runs, REV first in the even rounds and this
    commit first in the odd ones; this commit alone where there is no REV, or once REV failed.
    Returns {"agora": [figures, by round], "antes": [figures or None, by round] (None for no
    REV), "falha_antes": (round, cause, whether stopped at its limit) or None}."""
    feito = {"agora": [], "antes": [] if sessao.com_antes else None, "falha_antes": None}
    for i in range(vezes):
        lados = ["antes", "agora"]
        if estatistica.quem_primeiro(i):
            lados.reverse()
        rodada = {}
        for lado in lados:
            if lado == "antes" and (not sessao.com_antes or feito["falha_antes"]):
                rodada[lado] = None
                continue
            limite = LIMITE if lado == "agora" else grafo.limite_antes
            rodada[lado], motivo = corrida(sessao, grafo, caminho, tipo, lado, i + 1, limite)
            if motivo is not None:
                feito["falha_antes"] = (i + 1,) + motivo
        confere(sessao, grafo, tipo, i + 1, rodada["antes"], rodada["agora"])
        feito["agora"].append(rodada["agora"])
        if feito["antes"] is not None:
            feito["antes"].append(rodada["antes"])
    return feito


def coluna(corridas, campo, escala=1.0):
    """The figure campo of each run (None where a run failed), times escala."""
    return [None if c is None or c.get(campo) is None else c[campo] * escala
            for c in (corridas or [])]


def por_iteracao(corridas):
    """The search's microseconds per iteration of each run of the driver."""
    return [None if c is None or not c["iterations"] else c["search_ms"] * 1000 / c["iterations"]
            for c in (corridas or [])]


# ---- the initial colouring against first-fit (bench/busca_bench) ----

UNIDADES = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def primeiro_ajuste(sessao, repeticoes):
    """bench/busca_bench's initial colouring and first-fit pass, repeticoes times each:
    {graph: {"initial": [ms, by repetition], "first-fit": [...]}}, or the reason it is left out
    (str)."""
    programa = sessao.programas["agora"]["busca_bench"]
    if not os.access(programa, os.X_OK):
        return f"{programa} is not built here (it needs Google Benchmark)"
    saida = os.path.join(sessao.tmp, "busca_bench.csv")
    with open(saida, "wb") as arquivo, open(os.devnull, "wb") as nada:
        status = sessao.proc.executa(
            [programa, "--benchmark_filter=^(initial|first-fit)/", "--benchmark_format=csv",
             f"--benchmark_repetitions={repeticoes}"], stdin=subprocess.DEVNULL,
            stdout=arquivo, stderr=nada)
    texto = le_saida(saida)
    if status != 0:
        sessao.diario.anota("falha", grafo="busca_bench", saida=texto, motivo=str(status))
        raise sessao.falha(f"bench/busca_bench failed ({descreve_fim(status)})")
    tempos = {}
    linhas = [l for l in texto.splitlines() if l.startswith(("name,", '"'))]
    for linha in csv.DictReader(linhas):
        nome = linha.get("name", "")
        tipo, _, grafo = nome.partition("/")
        if tipo not in ("initial", "first-fit") or \
                grafo.endswith(("_mean", "_median", "_stddev", "_cv")):
            continue
        if linha.get("time_unit") not in UNIDADES:
            continue
        ms = float(linha["real_time"]) * UNIDADES[linha["time_unit"]]
        tempos.setdefault(grafo, {"initial": [], "first-fit": []})[tipo].append(ms)
    sessao.diario.anota("corrida", grafo="busca_bench", medida="primeiro_ajuste",
                        figuras=tempos)
    if not tempos:
        raise sessao.falha("bench/busca_bench printed no time of initial/ or first-fit/")
    return tempos
