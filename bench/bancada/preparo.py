"""What a sitting of `campanha.py resultados` runs besides its own runs: the programs of this
commit and of REV (built, or builds named on the command line), the Python that draws the plots,
the data folder, the generated graphs, and the campaign's other subcommands as children, their
standard error shown and kept in the work folder."""

import os
import random
import subprocess
import sys

from . import obras
from .erros import Falha
from .medida import obras as pasta_das_obras, raiz as raiz_do_clone
from .processos import descreve_fim


def avisa(texto):
    print(f"campanha.py: resultados: {texto}", file=sys.stderr, flush=True)


def campanha():
    """The campaign program that runs the subcommands (QUILVAR_CAMPANHA names another)."""
    return os.environ.get("QUILVAR_CAMPANHA") or os.path.join(raiz_do_clone(), "bench",
                                                              "campanha.py")


def python_dos_graficos(proc):
    """A Python that imports matplotlib: QUILVAR_PYTHON as it is, else this one or Debian's,
    installed as root where neither has it."""
    if os.environ.get("QUILVAR_PYTHON"):
        return os.environ["QUILVAR_PYTHON"]
    candidatos = [sys.executable, "/usr/bin/python3"]
    for vez in range(2):
        for python in candidatos:
            with open(os.devnull, "wb") as nada:
                try:
                    if subprocess.run([python, "-c", "import matplotlib"], stdout=nada,
                                      stderr=nada, check=False).returncode == 0:
                        return python
                except OSError:
                    pass
        if vez == 0:
            proc.executa([os.path.join(raiz_do_clone(), "tools", "deps.sh"),
                          "for matplotlib, which draws the plots", "python3-matplotlib"],
                         stdin=subprocess.DEVNULL)
    raise Falha("no Python here imports matplotlib, which draws the plots (Debian's "
                "python3-matplotlib)")


def subcomando(sessao, nome, argumentos, python=None, ambiente=None):
    """Runs `campanha.py ARGUMENTOS` to its end, its standard output into the work folder's
    NAME.saida, its standard error shown and kept in NAME.erro; Falha, naming the work file,
    unless it succeeded."""
    linha = [python or sys.executable, campanha()] + argumentos
    saida, erro = (sessao.diario.caminho_de(f"{nome}.{x}") for x in ("saida", "erro"))
    sessao.diario.anota("subcomando", nome=nome, linha=linha)
    with open(saida, "wb") as para_saida, open(erro, "wb") as para_erro:
        filho = sessao.proc.inicia(linha, stdin=subprocess.DEVNULL, stdout=para_saida,
                                   stderr=subprocess.PIPE, env=dict(os.environ, **(ambiente or {})))
        ultima = b""
        with filho.stderr:
            for texto in iter(filho.stderr.readline, b""):
                para_erro.write(texto)
                para_erro.flush()
                sys.stderr.buffer.write(texto)
                sys.stderr.flush()
                ultima = texto.strip() or ultima
        while filho.pid in sessao.proc.filhos:
            sessao.proc.espera_algum()
    sessao.diario.anota("fim_do_subcomando", nome=nome, status=filho.returncode)
    if filho.returncode != 0:
        motivo = ultima.decode("utf-8", "replace")[:300]
        raise sessao.falha(f"campanha.py {nome} failed ({descreve_fim(filho.returncode)})"
                           + (f": {motivo}" if motivo else ""))
    return saida


def gera(sessao, grafo, pasta):
    """The graph's file in pasta, made under a temporary name if it is not there: by gera_grafo,
    or for a graph of random distinct edges (grafo.sorteio) by escreve_sorteio."""
    caminho = os.path.join(pasta, grafo.nome + ".col")
    if os.path.isfile(caminho):
        return caminho
    temporario = os.path.join(pasta, f".{grafo.nome}.col.{os.getpid()}.tmp")
    try:
        if grafo.sorteio:
            avisa(f"generating {grafo.nome}: %d vertices, %d random distinct edges, seed %d"
                  % grafo.sorteio)
            with open(temporario, "w", encoding="ascii") as arquivo:
                escreve_sorteio(arquivo, *grafo.sorteio)
        else:
            avisa(f"generating {grafo.nome}: gera_grafo {' '.join(grafo.gera)}")
            with open(temporario, "wb") as arquivo:
                status = sessao.proc.executa(
                    [sessao.programas["agora"]["gera_grafo"]] + grafo.gera,
                    stdin=subprocess.DEVNULL, stdout=arquivo)
            if status != 0:
                raise sessao.falha(f"gera_grafo {' '.join(grafo.gera)}: {descreve_fim(status)}")
        os.replace(temporario, caminho)
    finally:
        if os.path.exists(temporario):
            os.unlink(temporario)
    return caminho


def escreve_sorteio(arquivo, n, m, semente):
    """A DIMACS graph on n vertices of m distinct edges, each between two distinct vertices
    drawn uniformly by Python's Mersenne Twister from semente (the same file for the same
    arguments on every machine), written in ascending order into the text file arquivo. With
    m far below n, most vertices have no neighbour."""
    if not 0 <= m <= n * (n - 1) // 2:
        raise ValueError(f"{m} distinct edges do not fit on {n} vertices")
    sorteio, arestas = random.Random(semente), set()
    while len(arestas) < m:
        v, w = sorteio.randint(1, n), sorteio.randint(1, n)
        if v != w:
            arestas.add((min(v, w), max(v, w)))
    arquivo.write(f"p edge {n} {m}\n")
    arquivo.writelines(f"e {v} {w}\n" for v, w in sorted(arestas))


def programas(proc, opcoes, raiz, motivo_sem_antes):
    """The programs of this commit and of REV (None where REV is left out), built unless
    --obra and --obra-antes name builds."""
    if opcoes.obra:
        obra = os.path.abspath(opcoes.obra)
    else:
        proc.executa([os.path.join(raiz, "tools", "deps.sh"), "to build quilvar and the "
                      "measuring tools"], stdin=subprocess.DEVNULL)
        avisa("building this commit (the preset resultados)")
        obra = obras.constroi_agora(proc, raiz, pasta_das_obras())
        with open(os.devnull, "wb") as nada:  # needs Google Benchmark: left out without it
            proc.executa(["cmake", "--build", obra, "--target", "busca_bench"],
                         stdin=subprocess.DEVNULL, stdout=nada, stderr=nada)
    achados = obras.programas_da_obra(obra)
    agora = {"obra": obra, "quilvar": achados["a"], "medida": achados["m"],
             "gera_grafo": achados["gera_grafo"], "relogio": achados["relogio"],
             "busca_bench": os.path.join(obra, "bench", "busca_bench")}
    antes = None
    if opcoes.obra_antes:
        pasta = os.path.abspath(opcoes.obra_antes)
        antes = {"obra": pasta, "quilvar": os.path.join(pasta, "quilvar"),
                 "medida": os.path.join(pasta, "bench", "medida")}
        for caminho in (antes["quilvar"], antes["medida"]):
            if not os.access(caminho, os.X_OK):
                raise Falha(f"{caminho}: no such program (--obra-antes names a build of REV)")
    elif motivo_sem_antes is None:
        pasta = os.path.join(pasta_das_obras(), "resultados-antes")
        avisa(f"building {opcoes.antes} in {pasta}")
        obras.constroi_antes(proc, raiz, opcoes.antes, pasta)
        obras.executa_ou_falha(proc, ["cmake", "--build", pasta, "--target", "medida", "-j",
                                      str(os.cpu_count() or 1)], f"the build of {opcoes.antes}",
                               stdout=subprocess.DEVNULL)
        antes = {"obra": pasta, "quilvar": os.path.join(pasta, "quilvar"),
                 "medida": os.path.join(pasta, "bench", "medida")}
    return {"agora": agora, "antes": antes}


def dados_de(opcoes, raiz):
    """The data folder, its DIMACS files, and the file of best known counts, checked."""
    dados = os.path.abspath(opcoes.dados or os.environ.get("QUILVAR_DADOS")
                            or os.path.join(raiz, "data"))
    if not os.path.isdir(dados):
        raise Falha(f"{dados}: no such folder (give --dados DIR)")
    grafos = sorted(os.path.join(dados, n) for n in os.listdir(dados) if n.endswith(".col"))
    for preciso in ("DSJC1000.5.col", "best-known.txt"):
        if not os.path.isfile(os.path.join(dados, preciso)):
            raise Falha(f"{os.path.join(dados, preciso)}: no such file")
    return dados, grafos


def tamanho_dimacs(caminho):
    """(vertices, edge lines) from the problem line, for the estimate."""
    with open(caminho, "rb") as arquivo:
        for linha in arquivo:
            if linha.startswith(b"p"):
                campos = linha.split()
                if len(campos) >= 4 and campos[2].isdigit() and campos[3].isdigit():
                    return int(campos[2]), int(campos[3])
                break
    return 0, os.path.getsize(caminho) // 12
