"""The subcommands of a campaign's runs: experimento (every run on this machine, N at a time,
merged), lista / lotes / comandos / corrida (the runs split into batches for GNU parallel or a
Slurm job array) and junta (the merge of their outputs)."""

import os
import shlex
import sys

from . import medida as driver
from .agenda import Tarefa, executa
from .arquivos import escreve_atomico, pasta_marcada, remove_de, substitui_pasta, trava, MARCA
from .cli import intervalo, positivo
from .corrida import executa_lote
from .erros import Falha
from .grafos import confere
from .junta import junta
from .lista import LOTES_DO_SLURM, Lista
from .processos import Processos
from .tabela import csv_das_corridas, tabela_markdown
from .temporario import pasta_temporaria
from .verifica import argumentos as do_verificador, le_veredito
from .versao import versao


def avisa(texto):
    print(f"campanha.py: {texto}", file=sys.stderr, flush=True)


def confere_saida(pasta):
    """Falha now, before any run, unless pasta can take the campaign's files."""
    if os.path.lexists(pasta) and not os.path.isdir(pasta):
        raise Falha(f"{pasta}: exists and is not a folder")
    if os.path.isdir(pasta) and os.listdir(pasta) and \
            not os.path.isfile(os.path.join(pasta, MARCA)):
        raise Falha(f"{pasta}: a folder that no campaign made (it has no {MARCA}): "
                    "give a new folder")


def publica(pasta, lista, figuras, verificado, coloracoes):
    """The experiment's files into pasta, under its lock: the colourings (a folder, or None),
    experimento.csv, experimento.md and the list, each whole; an earlier campaign's colourings
    replaced, or removed when this one has none."""
    marca = pasta_marcada(pasta)
    with trava(marca):
        if coloracoes is not None:
            com_nomes(lista, coloracoes)
            substitui_pasta(coloracoes, os.path.join(pasta, "coloracoes"))
        else:
            remove_de(pasta, "coloracoes")
        escreve_atomico(os.path.join(pasta, "campanha.json"), lista.texto())
        escreve_atomico(os.path.join(pasta, "experimento.csv"),
                        csv_das_corridas(lista, figuras, verificado))
        escreve_atomico(os.path.join(pasta, "experimento.md"),
                        tabela_markdown(lista, figuras, verificado))
    avisa(f"wrote {os.path.join(pasta, 'experimento.csv')} and "
          f"{os.path.join(pasta, 'experimento.md')}")


def tarefas_de_verificacao(lista, indice, segundos, figuras, pasta):
    """The check of graph indice's colourings at the seconds (pasta/NAME-SECOND.txt)."""
    grafo = lista.grafos[indice]
    base = indice * lista.por_grafo - lista.primeiro
    coloracoes = [(os.path.join(pasta, nome_interno(indice, s)),
                   int(figuras[base + s]["colours"])) for s in segundos]

    def ao_fim(status, saida, erro):
        le_veredito(grafo, coloracoes, status, saida, erro)

    custo = os.path.getsize(grafo["caminho"]) * (1 + len(segundos) / 8)
    atalho = os.path.join(os.path.dirname(pasta), f"grafo-{indice}.col")
    return Tarefa(custo, do_verificador(grafo, coloracoes, atalho), ao_fim)


def nome_interno(indice, segundo):
    """The name of a colouring in the private folder, before it takes its graph's name."""
    return f"{indice}-{segundo}.txt"


def com_nomes(lista, pasta):
    """Gives each colouring of pasta its public name, NAME-SECOND.txt."""
    for indice in range(len(lista.grafos)):
        for segundo in range(lista.primeiro, lista.ultimo + 1):
            os.rename(os.path.join(pasta, nome_interno(indice, segundo)),
                      os.path.join(pasta, f"{lista.grafos[indice]['nome']}-{segundo}.txt"))


def pedacos(lista, simultaneas):
    """Each graph's seconds cut into pieces, one driver process each: one piece per graph on
    one core; on N, pieces of about a quarter of a core's share of the work, by file size."""
    tamanhos = [max(os.path.getsize(g["caminho"]), 1) for g in lista.grafos]
    parte = sum(tamanhos) * lista.por_grafo / (4 * simultaneas)
    segundos = list(range(lista.primeiro, lista.ultimo + 1))
    for indice, tamanho in enumerate(tamanhos):
        quantos = 1 if simultaneas == 1 else \
            min(lista.por_grafo, max(1, round(tamanho * lista.por_grafo / parte)))
        passo = -(-lista.por_grafo // quantos)
        for inicio in range(0, lista.por_grafo, passo):
            yield indice, segundos[inicio:inicio + passo], tamanho


def experimento_local(lista, simultaneas, pasta, processos, tmp):
    """Every run of lista on this machine, simultaneas at a time and only while their needs,
    each graph's from its problem line, fit together in the room that there was when the
    campaign started; its colourings checked when asked, one checker per graph once its runs
    have ended (the check costs mostly the reading of the graph); the files into pasta."""
    medida = driver.constroi_medida(processos)
    necessidades = [driver.necessidade(processos, medida, grafo, tmp) for grafo in lista.grafos]
    # The room as the first graph's question found it, before any run, and once: a later
    # question would find it less by what the campaign's own runs hold.
    espaco = necessidades[0][1]
    figuras = [None] * lista.total
    coloracoes = os.path.join(tmp, "coloracoes") if lista.coloracoes else None
    if coloracoes:
        os.mkdir(coloracoes)
    pendentes = {}  # graph index -> its pieces not yet ended

    def tarefa(indice, segundos, tamanho):
        grafo = lista.grafos[indice]
        propria = os.path.join(tmp, f"c-{indice}-{segundos[0]}") if coloracoes else None
        if propria:
            os.mkdir(propria)
        pendentes[indice] = pendentes.get(indice, 0) + 1

        def ao_fim(status, saida, erro):
            lidas = driver.le_saida(grafo, segundos, status, saida, erro)
            base = indice * lista.por_grafo - lista.primeiro
            for segundo, figura in zip(segundos, lidas):
                figuras[base + segundo] = figura
            pendentes[indice] -= 1
            if not coloracoes:
                return []
            for segundo in segundos:
                os.rename(os.path.join(propria, f"{segundo}.txt"),
                          os.path.join(coloracoes, nome_interno(indice, segundo)))
            if pendentes[indice]:
                return []
            return [tarefas_de_verificacao(lista, indice, range(lista.primeiro,
                                                                 lista.ultimo + 1),
                                           figuras, coloracoes)]

        return Tarefa(tamanho * (1 + len(segundos) / 4),
                      driver.argumentos(medida, grafo, segundos, propria), ao_fim,
                      necessidades[indice][0])

    executa(processos, [tarefa(*p) for p in pedacos(lista, simultaneas)], simultaneas, tmp,
            espaco)
    for grafo in lista.grafos:
        confere(grafo)
    relata(lista, figuras)
    publica(pasta, lista, figuras, lista.coloracoes, coloracoes)


def verifica_todas(lista, figuras, simultaneas, processos, tmp, pasta):
    """The check of every colouring of lista (pasta/INDEX-SECOND.txt), simultaneas checkers at
    a time, one per graph."""
    segundos = range(lista.primeiro, lista.ultimo + 1)
    tarefas = [tarefas_de_verificacao(lista, indice, segundos, figuras, pasta)
               for indice in range(len(lista.grafos))]
    executa(processos, tarefas, simultaneas, tmp)


def relata(lista, figuras):
    """One line per graph on standard error: its colours over the runs."""
    for indice, grafo in enumerate(lista.grafos):
        runs = figuras[indice * lista.por_grafo:(indice + 1) * lista.por_grafo]
        cores = sorted(int(r["colours"]) for r in runs)
        iniciais = sorted(int(r["initial_colours"]) for r in runs)
        verificadas = f", colourings checked: {len(runs)}" if lista.coloracoes else ""
        avisa(f"{grafo['nome']!r}: {len(runs)} runs, colours {cores[0]} to {cores[-1]} "
              f"(initial {iniciais[0]} to {iniciais[-1]}){verificadas}")


def nova_lista(opcoes, lote):
    """The list of the options' graphs and seconds."""
    return Lista.nova(opcoes.grafos, opcoes.segundos, opcoes.coloracoes, lote,
                      versao(driver.raiz()))


def cmd_experimento(opcoes):
    confere_saida(opcoes.saida)
    lista = nova_lista(opcoes, lote=1)
    with pasta_temporaria() as tmp, Processos() as processos:
        experimento_local(lista, opcoes.j, opcoes.saida, processos, tmp)


def cmd_lista(opcoes):
    if os.path.lexists(opcoes.lista):
        try:
            Lista.le(opcoes.lista)
        except Falha:
            raise Falha(f"{opcoes.lista}: exists and is not a list of runs: give another "
                        "name") from None
    with pasta_temporaria(), Processos() as processos:
        driver.constroi_medida(processos)
    lista = nova_lista(opcoes, opcoes.lote)
    escreve_atomico(opcoes.lista, lista.texto())
    avisa(f"wrote {opcoes.lista}: {lista.total} runs in {lista.lotes()} batches of at most "
          f"{lista.tamanho_do_lote}")
    if lista.lotes() > LOTES_DO_SLURM:
        avisa(f"{lista.lotes()} batches: more than a Slurm job array takes under its default "
              f"MaxArraySize ({LOTES_DO_SLURM + 1}); give a larger --lote")


def cmd_lotes(opcoes):
    print(Lista.le(opcoes.lista).lotes())


def cmd_comandos(opcoes):
    lista = Lista.le(opcoes.lista)
    programa = os.path.join(driver.raiz(), "bench", "campanha.py")
    for k in range(1, lista.lotes() + 1):
        print(shlex.join([programa, "corrida", os.path.abspath(opcoes.lista), str(k),
                          os.path.abspath(opcoes.saidas)]))


def cmd_corrida(opcoes):
    lista = Lista.le(opcoes.lista)
    with pasta_temporaria() as tmp, Processos() as processos:
        destino = executa_lote(lista, opcoes.k, opcoes.saidas, processos, tmp)
    avisa(f"batch {opcoes.k} of {lista.lotes()}: wrote {destino}")


def cmd_junta(opcoes):
    lista = Lista.le(opcoes.lista)
    confere_saida(opcoes.saida)
    with pasta_temporaria() as tmp, Processos() as processos:
        coloracoes = os.path.join(tmp, "coloracoes")
        os.mkdir(coloracoes)
        figuras = junta(lista, opcoes.saidas, coloracoes, avisa)
        if lista.coloracoes:
            verifica_todas(lista, figuras, opcoes.j, processos, tmp, coloracoes)
        relata(lista, figuras)
        publica(opcoes.saida, lista, figuras, lista.coloracoes,
                coloracoes if lista.coloracoes else None)


def registra(sub):
    padrao = os.path.join(driver.obras(), "experimento")
    nucleos = os.cpu_count() or 1

    def campanha(parser, com_lote):
        parser.add_argument("--segundos", type=intervalo, default=(1, 10), metavar="A-B",
                            help="the seconds, whole numbers, A <= B (default 1-10)")
        parser.add_argument("--coloracoes", action="store_true",
                            help="write each run's best colouring and check it with "
                            "tools/verifica_coloracao.py")
        if com_lote:
            parser.add_argument("--lote", type=positivo, default=10, metavar="K",
                                help="runs per batch, one process each (default 10)")
        parser.add_argument("grafos", nargs="+", metavar="GRAPH")

    p = sub.add_parser("experimento", help="every run on this machine, N at a time, merged",
                       description="Colours each GRAPH once for every second of the range, "
                       "the clock pinned to it, and writes DIR/experimento.csv (one row per "
                       "run), DIR/experimento.md (one row per graph), DIR/campanha.json (what "
                       "made them) and, with --coloracoes, DIR/coloracoes/NAME-SECOND.txt. "
                       "DIR is new, or a folder that a campaign made.")
    campanha(p, False)
    p.add_argument("--saida", default=padrao, metavar="DIR",
                   help="where the files go (default build/experimento)")
    p.add_argument("-j", type=positivo, default=nucleos, metavar="N",
                   help=f"processes at once (default: the cores, {nucleos})")
    p.set_defaults(func=cmd_experimento)

    p = sub.add_parser("lista", help="the runs as a list of batches, for other machines",
                       description="Writes LIST, the runs of the GRAPHs at the seconds in "
                       "batches of K runs: the input of lotes, comandos, corrida and junta.")
    campanha(p, True)
    p.add_argument("--lista", required=True, metavar="LIST", help="the file to write")
    p.set_defaults(func=cmd_lista)

    p = sub.add_parser("lotes", help="the number of batches of a list",
                       description="Prints the number of batches of LIST (for sbatch --array).")
    p.add_argument("lista", metavar="LIST")
    p.set_defaults(func=cmd_lotes)

    p = sub.add_parser("comandos", help="one command line per batch, for GNU parallel",
                       description="Prints one shell command line per batch of LIST, with "
                       "absolute paths, each writing its output below OUT.")
    p.add_argument("lista", metavar="LIST")
    p.add_argument("saidas", metavar="OUT")
    p.set_defaults(func=cmd_comandos)

    p = sub.add_parser("corrida", help="run one batch of a list",
                       description="Runs batch K of LIST and writes its output, one file, "
                       "below OUT (made if missing).")
    p.add_argument("lista", metavar="LIST")
    p.add_argument("k", type=positivo, metavar="K")
    p.add_argument("saidas", metavar="OUT")
    p.set_defaults(func=cmd_corrida)

    p = sub.add_parser("junta", help="merge the outputs of a list's batches",
                       description="Takes exactly the runs of LIST from the outputs found in "
                       "any file below OUT, checks the colourings, and writes the files of "
                       "experimento into DIR; refuses, writing nothing, an output missing, "
                       "doubled, cut short, or of another graph, version or option.")
    p.add_argument("lista", metavar="LIST")
    p.add_argument("saidas", metavar="OUT")
    p.add_argument("--saida", default=padrao, metavar="DIR",
                   help="where the files go (default build/experimento)")
    p.add_argument("-j", type=positivo, default=nucleos, metavar="N",
                   help=f"checkers at once (default: the cores, {nucleos})")
    p.set_defaults(func=cmd_junta)
