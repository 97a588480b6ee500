"""`campanha.py piso`: quilvar's whole run (read, build, colour, report) against a floor,
bench/piso, which only reads the file, builds the rows and colours first-fit; quilvar of this
commit ("now"), of an earlier commit REV, and the floor, run in turn in a rotating order, and
every ratio given as the median and interquartile range of the ratios of paired runs. Then the
phases of a run as the measuring driver times them, beside the floor's own and Boost's."""

import argparse
import contextlib
import filecmp
import hashlib
import os
import re
import subprocess
import sys
import tempfile

from . import arquivos, processos
from .cli import positivo
from .erros import ErroDeUso, Falha
from .medicao import mede, motivo, pasta_temporaria, torna_subreaper
from .obras import constroi_agora, constroi_antes, git, programas_da_obra, sem_antes
from .piso_tabelas import escreve_figuras, linha_fases, linha_principal, texto_das_tabelas

ANTES = "7528fc3"
SEGUNDO = 1000  # the second to which both quilvars' clocks are pinned
# The named graphs: the arguments of bench/gera_grafo that make each (dsjc1000.5 is a file).
GRAFOS = {
    "denso-1000": ["denso", "1000", "1"],
    "esparso-1e6": ["esparso", "1000000", "1"],
    "esparso-1e7": ["esparso", "10000000", "1"],
    "potencia-1.1e6": ["potencia", "1100000", "2900000", "2.1", "20000", "1"],
    "estrela-1e6": ["estrela", "1000000"],
    "preferencial-3e5": ["preferencial", "300000", "5", "1"],
    "social": ["potencia", "4800000", "69000000", "2.3", "20000", "5"],
}
PADRAO = ["dsjc1000.5", "esparso-1e6", "esparso-1e7", "potencia-1.1e6", "estrela-1e6",
          "preferencial-3e5", "social"]
NOMES = {"a": "now", "b": "REV", "c": "floor", "m": "medida", "x": "boost"}

RELATORIO_TEMPO = re.compile(r"^Tempo: ([0-9.]+) ms$", re.M)
RELATORIO_CORES = re.compile(r"K-coloracao do Grafo: ([0-9]+)$", re.M)
LINHA_PISO = re.compile(r"^cores ([0-9]+) leitura_ms ([0-9.]+) linhas_ms ([0-9.]+) "
                        r"coloracao_ms ([0-9.]+)$", re.M)


def roda(campanha, lado, argumentos, **opcoes):
    """One run of the program of lado: its figures as a dict, or the failure's cause (str)."""
    saida = os.path.join(campanha.tmp, "saida")
    status, ns, pico, vencido = mede(campanha.proc, argumentos, saida, campanha.limite, **opcoes)
    with open(saida, "rb") as arquivo:
        texto = arquivo.read(1 << 20).decode("utf-8", "replace")
    figura = {"wall_s": ns / 1e9, "peak_kib": pico}
    if status == 0 and not vencido:
        if lado in "ab":
            tempo, cores = RELATORIO_TEMPO.search(texto), RELATORIO_CORES.search(texto)
            if tempo and cores:
                return dict(figura, colours=int(cores.group(1)))
        elif lado in "cx":
            achado = LINHA_PISO.search(texto)
            if achado:
                return dict(figura, colours=int(achado.group(1)),
                            read_ms=float(achado.group(2)), build_ms=float(achado.group(3)),
                            colouring_ms=float(achado.group(4)))
        else:
            campos = texto.split()
            if len(campos) in (18, 19):
                with contextlib.suppress(ValueError):
                    numeros = [float(c) for c in campos]
                    return dict(figura, colours=int(numeros[4]), read_ms=numeros[9],
                                build_ms=numeros[10], colouring_ms=numeros[11],
                                search_ms=numeros[12])
    return motivo(status, vencido, texto, campanha.limite)


def grafos_pedidos(grafos, dados):
    """[(name, path or None to generate)] for the command line's graphs, checked before any
    build: a file that is missing is a Falha, a name that is none of the list an ErroDeUso."""
    pedidos = []
    for grafo in grafos:
        if "/" in grafo or grafo.endswith(".col"):
            if not os.path.isfile(grafo):
                raise Falha(f"{grafo}: no such file")
            nome = os.path.basename(grafo)
            pedidos.append((nome[:-4] if nome.endswith(".col") else nome,
                            os.path.abspath(grafo)))
        elif grafo == "dsjc1000.5":
            caminho = os.path.join(dados, "DSJC1000.5.col")
            if not os.path.isfile(caminho):
                raise Falha(f"{caminho}: no such file (set QUILVAR_DADOS to its folder)")
            pedidos.append(("DSJC1000.5", os.path.abspath(caminho)))
        elif grafo in GRAFOS:
            pedidos.append((grafo, None))
        else:
            raise ErroDeUso(f"{grafo}: no such graph (try 'bench/campanha.py piso --help')")
    return pedidos


def gera(campanha, nome, pasta):
    """The named graph in pasta, made by gera_grafo under a temporary name when it is not there."""
    caminho = os.path.join(pasta, nome + ".col")
    if os.path.isfile(caminho):
        return caminho
    argumentos = [campanha.programas["gera_grafo"]] + GRAFOS[nome]
    print(f"piso: generating {nome}: gera_grafo {' '.join(GRAFOS[nome])}", file=sys.stderr)
    descritor, temporario = tempfile.mkstemp(prefix=f".{nome}.col.", suffix=".tmp", dir=pasta)
    try:
        with os.fdopen(descritor, "wb") as arquivo:
            status = campanha.proc.executa(argumentos, stdin=subprocess.DEVNULL, stdout=arquivo)
        if status != 0:
            raise Falha(f"gera_grafo {' '.join(GRAFOS[nome])}: {processos.descreve_fim(status)}")
        os.replace(temporario, caminho)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporario)
        raise
    return caminho


def descreve(caminho):
    """(vertices, edge lines, SHA-256) of a DIMACS file, in one pass over its bytes."""
    soma, arestas, anterior = hashlib.sha256(), 0, b"\n"
    with open(caminho, "rb") as arquivo:
        while bloco := arquivo.read(1 << 22):
            soma.update(bloco)
            arestas += bloco.count(b"\ne") + (anterior == b"\n" and bloco[:1] == b"e")
            anterior = bloco[-1:]
    vertices = "?"
    with open(caminho, "rb") as arquivo:
        for linha in arquivo:
            if linha.startswith((b"p", b"e")):
                campos = linha.split()
                if linha.startswith(b"p") and len(campos) > 2:
                    vertices = campos[2].decode("ascii", "replace")
                break
    return vertices, arestas, soma.hexdigest()


class Campanha:
    """What every run of one command shares: its processes, its temporary folder, the programs,
    and every figure and failure so far."""

    def __init__(self, proc, tmp, programas, limite, versao, opcoes):
        self.proc, self.tmp, self.programas, self.limite = proc, tmp, programas, limite
        self.versao, self.opcoes = versao, opcoes
        self.figuras = []  # a dict per run, the rows of the figures file
        self.falhas = []  # "graph, program, run i: cause"
        self.boost = False

    def argumentos(self, lado, caminho):
        """The command line of lado's run on caminho, and Popen's options."""
        if lado in "ab":
            ambiente = dict(os.environ, LD_PRELOAD=self.programas["relogio"],
                            QUILVAR_SEGUNDO=str(SEGUNDO))
            return [self.programas[lado]], {"cwd": os.path.join(self.tmp, "roda"),
                                            "env": ambiente}
        if lado == "m":
            return [self.programas["m"], caminho, str(SEGUNDO)], {}
        return [self.programas["c"]] + (["--boost"] if lado == "x" else []) + [caminho], {}

    def corrida(self, grafo, parte, rodada, lado, caminho):
        """One run, recorded among the figures; its figures, or its failure's cause (str)."""
        argumentos, opcoes = self.argumentos(lado, caminho)
        feito = roda(self, lado, argumentos, **opcoes)
        nome, sha = grafo
        linha = {"graph": nome, "graph_sha256": sha, "part": parte, "round": rodada,
                 "program": NOMES[lado], "outcome": "ok", "version": self.versao,
                 "options": self.opcoes}
        if isinstance(feito, str):
            linha["outcome"] = feito
            self.falhas.append(f"{nome}, {NOMES[lado]}, {parte} run {rodada}: {feito}")
            print(f"piso: {nome}, {parte} run {rodada}, {NOMES[lado]}: failed: {feito}",
                  file=sys.stderr)
        else:
            linha.update(feito)
            print(f"piso: {nome}, {parte} run {rodada}, {NOMES[lado]}: "
                  f"{feito['wall_s']:.4f} s", file=sys.stderr)
        self.figuras.append(linha)
        return feito

    def rodadas(self, grafo, caminho, lados, vezes, parte):
        """vezes rounds (or as many as the first round's times ask for, when vezes is None) of
        the programs of lados in a rotating order; a program that fails runs no more. Returns
        ({lado: [figures or None, by round]}, {lado: (round, cause)}, rounds)."""
        corridas = {lado: [] for lado in lados}
        falhas = {}
        total, i = vezes or 5, 0
        while i < total:
            for lado in lados[i % len(lados):] + lados[:i % len(lados)]:
                feito = None
                if lado not in falhas:
                    feito = self.corrida(grafo, parte, i + 1, lado, caminho)
                    if isinstance(feito, str):
                        falhas[lado], feito = (i + 1, feito), None
                corridas[lado].append(feito)
            if i == 0 and vezes is None:
                # Fewer rounds where a run took over 10 s; more where every run took under
                # 0.1 s, whose medians the machine's noise moves by more than their differences.
                paredes = [c[0]["wall_s"] for c in corridas.values() if c[0] is not None]
                if any(p > 10 for p in paredes):
                    total = 3
                elif paredes and all(p < 0.1 for p in paredes):
                    total = 15
            i += 1
        return corridas, falhas, total


def raiz_do_projeto():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def versao_de(raiz):
    try:
        from .versao import versao
    except ImportError:  # pragma: no cover, the module of the sources' version is missing
        commit = git(raiz, "rev-parse", "--short=12", "HEAD")
        return f"commit {commit}" if commit else "sources of no known version"
    return versao(raiz)


def confere_destino(caminho, opcao):
    if caminho is None:
        return
    pasta = os.path.dirname(os.path.abspath(caminho))
    if not os.path.isdir(pasta):
        raise Falha(f"{caminho}: no such folder for {opcao}")
    if os.path.isdir(caminho):
        raise Falha(f"{caminho}: is a folder ({opcao} names a file)")


def texto_das_opcoes(opcoes):
    partes = [f"--antes {opcoes.antes}",
              f"--vezes {opcoes.vezes}" if opcoes.vezes else "--vezes auto",
              f"--limite {opcoes.limite:g}"]
    if opcoes.alvo is not None:
        partes.append(f"--alvo {opcoes.alvo:g}")
    if opcoes.alvo_memoria is not None:
        partes.append(f"--alvo-memoria {opcoes.alvo_memoria:g}")
    return " ".join(partes)


def executa(opcoes):
    raiz = raiz_do_projeto()
    dados = os.environ.get("QUILVAR_DADOS") or os.path.join(raiz, "data")
    pedidos = grafos_pedidos(opcoes.grafos or PADRAO, dados)
    confere_destino(opcoes.saida, "--saida")
    confere_destino(opcoes.figuras, "--figuras")
    nota_antes = None if opcoes.obra_antes else sem_antes(raiz, opcoes.antes)
    if nota_antes:
        print(f"piso: the columns of {opcoes.antes} are left out: {nota_antes}", file=sys.stderr)
    obras = os.path.abspath(os.environ.get("QUILVAR_OBRAS") or os.path.join(raiz, "build"))
    torna_subreaper()
    with processos.Processos() as proc, pasta_temporaria(proc) as tmp:
        obra = opcoes.obra
        if obra is None:
            print(f"piso: building this commit{'' if nota_antes else ' and ' + opcoes.antes}",
                  file=sys.stderr)
            obra = constroi_agora(proc, raiz, obras)
        programas = programas_da_obra(obra)
        campanha = Campanha(proc, tmp, programas, opcoes.limite, versao_de(raiz),
                            texto_das_opcoes(opcoes))
        campanha.commit_antes = ""
        lados = ["a", "c"]
        if nota_antes is None:
            if opcoes.obra_antes:
                programas["b"] = os.path.join(os.path.abspath(opcoes.obra_antes), "quilvar")
                if not os.path.isfile(programas["b"]):
                    raise Falha(f"{programas['b']}: no such file")
                campanha.commit_antes = f"from {opcoes.obra_antes}"
            else:
                programas["b"] = constroi_antes(proc, raiz, opcoes.antes,
                                                os.path.join(obras, "piso-antes"))
                campanha.commit_antes = "commit " + (
                    git(raiz, "rev-parse", "--short=12", f"{opcoes.antes}^{{commit}}") or "?")
            lados = ["a", "b", "c"]
        pasta = tmp
        if opcoes.pasta:
            os.makedirs(opcoes.pasta, exist_ok=True)
            pasta = os.path.abspath(opcoes.pasta)
        vazio = os.path.join(tmp, "vazio.col")
        arquivos.escreve_atomico(vazio, "p edge 1 0\n")
        with open(os.devnull, "wb") as nada:
            campanha.boost = proc.executa([programas["c"], "--boost", vazio], stdout=nada,
                                          stderr=nada, stdin=subprocess.DEVNULL) == 0
        try:
            principais, fases, grafos = [], [], []
            for nome, caminho in pedidos:
                principais_e_fases(campanha, opcoes, nome, caminho, pasta, lados, principais,
                                   fases, grafos)
            mesmo = "b" in programas and filecmp.cmp(programas["a"], programas["b"],
                                                     shallow=False)
            texto = texto_das_tabelas(campanha, opcoes.antes, nota_antes, principais, fases,
                                      grafos, (opcoes.alvo, opcoes.alvo_memoria), mesmo)
            if opcoes.saida:
                arquivos.escreve_atomico(opcoes.saida, texto)
            else:
                sys.stdout.write(texto)
                sys.stdout.flush()
        except (Falha, OSError) as erro:
            if not campanha.figuras:
                raise
            if isinstance(erro, OSError):
                erro = f"{erro.filename + ': ' if erro.filename else ''}{erro.strerror or erro}"
            destino = escreve_figuras(campanha, opcoes.figuras)
            raise Falha(f"{erro}; the figures so far are in {destino}") from None
        if opcoes.figuras or campanha.falhas:
            destino = escreve_figuras(campanha, opcoes.figuras)
        if campanha.falhas:
            quantas = len(campanha.falhas)
            raise Falha(f"{quantas} run{'s' if quantas > 1 else ''} failed (the first: "
                        f"{campanha.falhas[0]}); the figures are in {destino}")


def principais_e_fases(campanha, opcoes, nome, caminho, pasta, lados, principais, fases,
                       grafos):
    """The runs of one graph, its row of each table and its hash."""
    if caminho is None:
        caminho = gera(campanha, nome, pasta)
    info = descreve(caminho)
    grafos.append((nome, info[2]))
    grafo = (nome, info[2])
    roda_pasta = os.path.join(campanha.tmp, "roda")
    with contextlib.suppress(FileNotFoundError):
        os.unlink(os.path.join(roda_pasta, "grafo.col"))
    os.makedirs(roda_pasta, exist_ok=True)
    os.symlink(caminho, os.path.join(roda_pasta, "grafo.col"))
    corridas, falhas, rodadas = campanha.rodadas(grafo, caminho, lados, opcoes.vezes, "whole")
    principais.append(linha_principal(campanha, nome, info, corridas, falhas, rodadas,
                                      (opcoes.alvo, opcoes.alvo_memoria)))
    if "a" in falhas and "c" in falhas:
        return
    quais = [lado for lado in "mc" if lado not in falhas] + (["x"] if campanha.boost else [])
    feitas, _, _ = campanha.rodadas(grafo, caminho, quais, min(rodadas, 3), "phases")
    fases.append(linha_fases(nome, feitas))


def real(texto):
    """A number above 0."""
    try:
        valor = float(texto)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not a number: {texto!r}") from None
    if not valor > 0 or valor == float("inf"):
        raise argparse.ArgumentTypeError(f"must be a number above 0: {texto!r}")
    return valor


def vezes(texto):
    valor = positivo(texto)
    if valor > 9999:
        raise argparse.ArgumentTypeError(f"at most 9999: {texto!r}")
    return valor


def registra(sub):
    lista = "\n".join(f"  {nome:<17} gera_grafo {' '.join(argumentos)}"
                      for nome, argumentos in GRAFOS.items())
    p = sub.add_parser(
        "piso", help="quilvar's whole run against the floor program and an earlier commit",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Times quilvar's whole run (read, build, colour, report) against the floor, "
        "bench/piso (reads the file, builds the rows, colours first-fit): this commit, the "
        "earlier commit REV (built from `git archive REV`) and the floor, run in turn in a "
        "rotating order, N rounds per graph (5; 3 when a run of the first round took over "
        "10 s; 15 when every run of it took under 0.1 s); wall time by the campaign's clock, "
        "peak memory by the child's rusage. Each ratio is the median of the paired runs' "
        "ratios with their interquartile range. Then the phases of a run by bench/medida beside "
        "the floor's and Boost's. Writes the Markdown tables on standard output (or --saida), a "
        "line per run on standard error. A run that prints no report, or is killed, is a "
        "failure: its cell says so, the figures so far are written to a file that the last "
        "line names, and the status is 1. Without git, or without REV in the clone, the "
        "columns of REV are left out.",
        epilog="GRAPH is a path to a DIMACS file (holding a '/' or ending in '.col'), "
        "dsjc1000.5 (DSJC1000.5.col of $QUILVAR_DADOS, data/ by default), or one of these "
        "names, generated by bench/gera_grafo into --pasta (or a temporary folder); a graph "
        f"already in that folder is used as it is:\n{lista}\nBy default all of them but "
        "denso-1000. Builds the preset resultados in build/ ($QUILVAR_OBRAS) and REV in "
        "build/piso-antes, unless --obra and --obra-antes name builds.")
    p.add_argument("--antes", metavar="REV", default=ANTES,
                   help=f"the earlier commit (default {ANTES})")
    p.add_argument("--vezes", metavar="N", type=vezes, help="rounds per graph (1 to 9999)")
    p.add_argument("--pasta", metavar="DIR", help="the folder of the generated graphs, kept")
    p.add_argument("--alvo", metavar="X", type=real,
                   help="the target of the now/floor wall ratio: met when its whole IQR is under X")
    p.add_argument("--alvo-memoria", metavar="X", type=real,
                   help="the target of the now/floor memory ratio, likewise")
    p.add_argument("--limite", metavar="S", type=real, default=600.0,
                   help="the time limit of one run, in seconds (default 600)")
    p.add_argument("--saida", metavar="FILE", help="write the tables to FILE, not stdout")
    p.add_argument("--figuras", metavar="FILE",
                   help="write every run's figures to FILE (CSV); without it they are written, "
                   "to a new temporary file, only when a run failed")
    p.add_argument("--obra", metavar="DIR", help="a build of the preset resultados of this "
                   "commit (quilvar, bench/piso, bench/medida, bench/gera_grafo, "
                   "relogio_fixo.so), used as it is")
    p.add_argument("--obra-antes", metavar="DIR", help="a build of REV holding quilvar, "
                   "used as it is")
    p.add_argument("grafos", metavar="GRAPH", nargs="*", help="the graphs (see below)")
    p.set_defaults(func=executa)
