"""`campanha.py resultados`: bench/RESULTS.md and its plots from one sitting's runs. The DIMACS
graphs over ten pinned seconds, checked, beside their best known counts and DSATUR
(`campanha.py experimento` and `dsatur`); this commit against REV, run in pairs; the cost
against the largest degree; the phases of a run; generated graphs up to 10^7 vertices; the whole
run against the floor (`campanha.py piso`); the least memory limit in which a run reports,
against its peak, in a real memory control group (bancada.limites); the table and plots
(`campanha.py graficos`). Every figure goes to the work file as it is taken; RESULTS.md and the
plots are written at the end."""

import argparse
import datetime
import os
import shlex

from . import confronto, limites, medicao, obras, plano, redacao, relatorio
from .cli import positivo
from .diario import Diario
from .erros import Falha, Parada
from .medida import obras as pasta_das_obras, raiz as raiz_do_clone
from .preparo import avisa, dados_de, gera, programas, python_dos_graficos, subcomando, \
    tamanho_dimacs
from .processos import Processos
from .versao import versao

ANTES = "7528fc3"
PNGS = ["benchmarks.png", "escala.png", "graus.png"]


def antevisao(opcoes, grafos, dimacs, motivo_sem_antes, de_memoria):
    """Says what the sitting will take, and refuses it when the memory is clearly not there;
    de_memoria the graphs whose least admitted memory limit is sought (none without a group)."""
    com_antes = motivo_sem_antes is None
    obras_ = pasta_das_obras()
    construir = (0 if opcoes.obra or os.path.isfile(os.path.join(obras_, "resultados", "quilvar"))
                 else 1)
    if com_antes and not opcoes.obra_antes and \
            not os.path.isfile(os.path.join(obras_, "resultados-antes", "quilvar")):
        construir += 1
    tempo, corridas = plano.estimativa(grafos, [tamanho_dimacs(c) for c in dimacs], com_antes,
                                       construir, opcoes.pares, de_memoria)
    precisa, quem = plano.necessidade(grafos, com_antes, de_memoria)
    disponivel = plano.livre(os.environ.get("QUILVAR_MEMINFO") or "/proc/meminfo")
    maior = max(grafos, key=lambda g: g.arestas)
    avisa(f"{plano.duracao(tempo)} (an estimate: {corridas} runs, {len(dimacs)} DIMACS graphs "
          f"and {len(grafos)} generated or named ones, the largest {maior.nome}; "
          f"{len(plano.PISO)} against the floor, the largest social"
          + (f"; {len(de_memoria)} in a memory group, the largest "
             f"{max(de_memoria, key=lambda g: g.arestas).nome}" if de_memoria else "")
          + "), and "
          f"{plano.gib(precisa)} of free memory ({quem})"
          + (f"; {plano.gib(disponivel)} available" if disponivel is not None else ""))
    if disponivel is not None and disponivel < precisa:
        raise Falha(f"needs about {plano.gib(precisa)} of free memory ({quem}), and only "
                    f"{plano.gib(disponivel)} is available: free some, or run it elsewhere")
    return tempo


def ditas(opcoes):
    """The options of the sitting, as a command line would give them."""
    partes = []
    for nome in ("antes", "saida", "trabalho", "dados", "grafos", "pares", "obra", "obra_antes"):
        valor = getattr(opcoes, nome)
        if valor is not None:
            partes += ["--" + nome.replace("_", "-"), str(valor)]
    return shlex.join(partes)


def cmd_resultados(opcoes):
    raiz = raiz_do_clone()
    saida = os.path.abspath(opcoes.saida or os.path.join(raiz, "bench"))
    if not os.path.isdir(saida):
        raise Falha(f"{saida}: no such folder")
    trabalho = os.path.abspath(opcoes.trabalho or os.path.join(saida, "resultados-parcial"))
    dados, dimacs = dados_de(opcoes, raiz)
    motivo_sem_antes = None if opcoes.obra_antes else obras.sem_antes(raiz, opcoes.antes)
    if motivo_sem_antes is not None:
        avisa(f"the sections against {opcoes.antes} are left out: {motivo_sem_antes}")
    motivo_sem_grupo = limites.sem_grupo()
    if motivo_sem_grupo is not None:
        avisa(f"the memory section is left out: no memory group can be made here "
              f"({motivo_sem_grupo})")
    grafos = plano.plano(opcoes.pares)
    antevisao(opcoes, grafos, dimacs, motivo_sem_antes,
              plano.memoria() if motivo_sem_grupo is None else [])
    inicio = datetime.datetime.now(datetime.timezone.utc)
    opcoes_ditas = ditas(opcoes)
    with Processos() as proc, medicao.pasta_temporaria(proc) as tmp:
        medicao.torna_subreaper()
        diario = Diario(trabalho).abre({"versao": versao(raiz), "antes": opcoes.antes,
                                        "opcoes": opcoes_ditas, "inicio": inicio.isoformat()})
        avisa(f"every figure goes to {diario.caminho} as it is taken")
        try:
            feito = sessao_inteira(proc, tmp, diario, opcoes, raiz, dados, dimacs, grafos,
                                   motivo_sem_antes, motivo_sem_grupo, inicio, opcoes_ditas)
            for nome, conteudo in feito.items():
                redacao.publica(os.path.join(saida, nome), conteudo)
            diario.anota("fim", escritos=sorted(feito))
        except Parada as parada:
            diario.anota("parada", sinal=parada.numero)
            avisa(f"stopped by signal {parada.numero}; the figures so far are in "
                  f"{diario.caminho}")
            raise
        except Falha as falha:
            diario.anota("falha", motivo=str(falha))
            if diario.caminho not in str(falha):
                raise Falha(f"{falha}; the figures so far are in {diario.caminho}") from None
            raise
        except OSError as erro:
            onde = f"{erro.filename}: " if erro.filename else ""
            motivo = f"{onde}{erro.strerror or erro}"
            diario.anota("falha", motivo=motivo)
            raise Falha(f"{motivo}; the figures so far are in {diario.caminho}") from None
        finally:
            diario.fecha()
    if not opcoes.trabalho:
        diario.remove()
    segundos = round((datetime.datetime.now(datetime.timezone.utc) - inicio).total_seconds())
    avisa(f"wrote {os.path.join(saida, 'RESULTS.md')} and its plots; the sitting took "
          + (f"{segundos // 60} minutes {segundos % 60} s" if segundos >= 60 else f"{segundos} s"))


def sessao_inteira(proc, tmp, diario, opcoes, raiz, dados, dimacs, grafos, motivo_sem_antes,
                   motivo_sem_grupo, inicio, opcoes_ditas):
    """Every run of the sitting; returns {file name: bytes} of what it writes."""
    python = python_dos_graficos(proc)
    sessao = confronto.Sessao(proc, tmp, diario, programas(proc, opcoes, raiz,
                                                           motivo_sem_antes))
    agora = sessao.programas["agora"]
    # 1. the DIMACS graphs, over ten seconds, checked; DSATUR beside them
    experimento = diario.caminho_de("experimento")
    avisa(f"the DIMACS graphs: {len(dimacs)} graphs, ten runs each, then DSATUR")
    subcomando(sessao, "experimento", ["experimento", "-j", "1", "--segundos", "1-10",
                                       "--coloracoes", "--saida", experimento] + dimacs,
               ambiente={"QUILVAR_MEDIDA": agora["medida"]})
    subcomando(sessao, "dsatur", ["dsatur", "--saida", diario.caminho_de("dsatur.csv")] + dimacs)
    # 2. this commit against REV, the largest degree, the phases and the generated graphs
    pasta_grafos = os.path.abspath(opcoes.grafos) if opcoes.grafos else os.path.join(tmp, "grafos")
    os.makedirs(pasta_grafos, exist_ok=True)
    medidas = {}
    do_piso = {nome for nome, _, _ in plano.PISO}
    for grafo in grafos:
        caminho = os.path.join(dados, grafo.arquivo) if grafo.arquivo else \
            gera(sessao, grafo, pasta_grafos)
        avisa(f"{grafo.nome}: {grafo.pares} pairs of whole runs, {grafo.pares_medida} of the "
              "measuring driver" + ("" if sessao.com_antes else " (this commit alone)"))
        medidas[grafo.nome] = {
            "processo": confronto.pares(sessao, grafo, caminho, "processo", grafo.pares),
            "medida": confronto.pares(sessao, grafo, caminho, "medida", grafo.pares_medida)}
        if not opcoes.grafos and grafo.gera and grafo.nome not in do_piso:
            os.unlink(caminho)  # a graph that the floor does not reuse
    ajuste = confronto.primeiro_ajuste(sessao, opcoes.pares or 5)
    # 3. the whole run against the floor
    avisa("against the floor")
    piso = ["piso", "--antes", opcoes.antes, "--pasta", pasta_grafos, "--obra", agora["obra"],
            "--saida", diario.caminho_de("piso.md"), "--figuras", diario.caminho_de("piso.csv"),
            "--alvo", "1.5", "--alvo-memoria", "3"]  # the targets that RESULTS.md states
    if sessao.com_antes:
        piso += ["--obra-antes", sessao.programas["antes"]["obra"]]
    if opcoes.pares:
        piso += ["--vezes", str(opcoes.pares)]
    subcomando(sessao, "piso", piso + [n for n, _, _ in plano.PISO],
               ambiente={"QUILVAR_DADOS": dados})
    # 4. the least admitted memory limit, in a memory group, against the peak outside any
    de_memoria = plano.memoria()
    if motivo_sem_grupo is None:
        avisa(f"the least memory limit in which a run reports: {len(de_memoria)} graphs")

    def caminho_de(grafo):
        return os.path.join(dados, grafo.arquivo) if grafo.arquivo else \
            gera(sessao, grafo, pasta_grafos)

    def descarta(grafo, caminho):
        if not opcoes.grafos and not grafo.arquivo:
            os.unlink(caminho)  # nothing after this section reads a generated graph

    memoria = limites.mede_todos(sessao, de_memoria, caminho_de, descarta, motivo_sem_grupo)
    # 5. the tables and the plots
    rotulo = opcoes.antes if sessao.com_antes else None
    graficos = diario.caminho_de("graficos")
    os.makedirs(graficos, exist_ok=True)
    for nome, texto in (("escala.csv", redacao.csv_escala(grafos, medidas, rotulo)),
                        ("graus.csv", redacao.csv_graus(grafos, medidas, rotulo))):
        redacao.publica(os.path.join(graficos, nome), texto)
    csv_experimento = os.path.join(experimento, "experimento.csv")
    subcomando(sessao, "graficos-benchmarks",
               ["graficos", "benchmarks", "--tabela", os.path.join(graficos, "benchmarks.md"),
                csv_experimento, os.path.join(dados, "best-known.txt"),
                diario.caminho_de("dsatur.csv"), os.path.join(graficos, "benchmarks.png")],
               python=python)
    for nome in ("escala", "graus"):
        subcomando(sessao, f"graficos-{nome}", ["graficos", nome,
                                                os.path.join(graficos, f"{nome}.csv"),
                                                os.path.join(graficos, f"{nome}.png")],
                   python=python)
    contexto = redacao.Contexto(
        versao=versao(raiz), antes=opcoes.antes, motivo_sem_antes=motivo_sem_antes,
        data=inicio, opcoes=opcoes_ditas, sessao=sessao, grafos=grafos, medidas=medidas,
        ajuste=ajuste, python=python, dados=dados, raiz=raiz, memoria=memoria)
    texto = relatorio.texto(contexto, csv_experimento, diario.caminho_de("dsatur.csv"),
                          os.path.join(graficos, "benchmarks.md"), diario.caminho_de("piso.md"))
    feito = {}
    for png in PNGS:
        with open(os.path.join(graficos, png), "rb") as arquivo:
            feito[png] = arquivo.read()
    feito["RESULTS.md"] = texto.encode("utf-8")
    return feito


def registra(sub):
    p = sub.add_parser(
        "resultados", help="rewrite bench/RESULTS.md and its plots",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Rewrites bench/RESULTS.md, bench/benchmarks.png, bench/escala.png and "
        "bench/graus.png from one sitting's runs: the DIMACS graphs of the data folder over ten "
        "pinned seconds, each colouring checked, beside their best known counts and DSATUR; "
        "this commit against REV (built from `git archive REV`), run in pairs, A B then B A, "
        "the reports of each pair compared; the largest degree; the phases of a run; generated "
        "graphs up to 10^7 vertices; the whole run against the floor (campanha.py piso); and, "
        "in a memory control group made below the sitting's own (root, cgroup version 1 or "
        "2), the least limit in which a run reports, against its peak outside any limit, as "
        "campanha.py memoria finds it (a line says why, where no group can be made). "
        "Every ratio is the median of the ratios of paired runs, with their interquartile "
        "range and their number; a target is met only when the whole range lies under it.\n\n"
        "It first says how long it will take and the free memory it needs, and refuses to "
        "start without that memory. Every figure is appended, as it is taken, to "
        "figuras.jsonl in the work folder (DIR/resultados-parcial, or --trabalho), with the "
        "output of a run that failed; a failure names that file. RESULTS.md and the plots are "
        "written, each whole, only at the end, and the work folder is then removed (kept when "
        "--trabalho names it). Without git, or without REV in the clone, the sections against "
        "REV are left out, with a line that says why.")
    p.add_argument("--antes", metavar="REV", default=ANTES,
                   help=f"the earlier commit (default {ANTES})")
    p.add_argument("--saida", metavar="DIR", help="where RESULTS.md and the plots go "
                   "(default bench/ of this clone)")
    p.add_argument("--trabalho", metavar="DIR", help="the work folder, kept (default "
                   "DIR/resultados-parcial, removed at the end)")
    p.add_argument("--dados", metavar="DIR", help="the DIMACS graphs and best-known.txt "
                   "(default $QUILVAR_DADOS, else data/)")
    p.add_argument("--grafos", metavar="DIR", help="keep the generated graphs in DIR, and use "
                   "those already there (default: a temporary folder)")
    p.add_argument("--pares", metavar="N", type=positivo,
                   help="N pairs of every comparison, for a quick look (default: each its own)")
    p.add_argument("--obra", metavar="DIR", help="a build of the preset resultados of this "
                   "commit, used as it is")
    p.add_argument("--obra-antes", metavar="DIR", help="a build of REV (quilvar and "
                   "bench/medida), used as it is")
    p.set_defaults(func=cmd_resultados)
