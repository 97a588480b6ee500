"""The merge of a list's outputs made elsewhere: it takes exactly the runs of the list, each
from one output of the list's campaign, and refuses, naming the file and the run, an output
that is cut short or altered, doubled, of a batch the list does not have, or whose runs are of
another graph, second, option or version, or whose figures are not a run's. Outputs of other
campaigns, and files that are not outputs, are named as not used."""

import os

from .erros import Falha
from .figuras import CAMPOS, confere
from .saida import Leitor, arquivos_abaixo, e_saida
from .versao import mesma_versao


def junta(lista, pasta, tmp, avisa):
    """The figures of every run of lista (a list indexed as the runs), from the outputs below
    pasta; their colourings, when the list writes them, in tmp/NAME-SECOND.txt. avisa(text)
    names each file not used. The colourings are named INDEX-SECOND.txt, the graph's index
    in the list, until they are published."""
    if not os.path.isdir(pasta):
        raise Falha(f"{pasta}: not a folder")
    figuras = [None] * lista.total
    vistos = {}  # batch -> the file it came from
    for caminho in arquivos_abaixo(pasta):
        nome = os.path.basename(caminho)
        if nome.startswith(".") and nome.endswith(".tmp"):
            # What a batch killed while it wrote (by SIGKILL, or a time limit) left: its output
            # is made again whole, under its own name, by a new run of the batch.
            avisa(f"not used: {caminho}: the temporary file of an output never finished")
            continue
        if not e_saida(caminho):
            avisa(f"not used: {caminho}: not a run's output")
            continue
        with open(caminho, "rb") as arquivo:
            leitor = Leitor(arquivo, caminho)
            leitor.linha()  # the mark
            cabeca = leitor.json("its first line")
            if cabeca.get("campanha") != lista.id:
                avisa(f"not used: {caminho}: an output of another campaign "
                      f"({cabeca.get('campanha')!r}, not {lista.id})")
                continue
            k = cabeca.get("lote")
            if not isinstance(k, int) or not 1 <= k <= lista.lotes():
                raise Falha(f"{caminho}: an output of batch {k!r}, which the list does not "
                            f"have (1 to {lista.lotes()})")
            if k in vistos:
                raise Falha(f"two outputs of batch {k}: {vistos[k]} and {caminho}")
            vistos[k] = caminho
            if not mesma_versao(str(cabeca.get("versao")), lista.versao):
                raise Falha(f"{caminho}: made by another version ({cabeca.get('versao')}, "
                            f"the list's {lista.versao})")
            le_lote(lista, k, leitor, caminho, tmp, figuras)
            leitor.confere_fim()
    faltam = [k for k in range(1, lista.lotes() + 1) if k not in vistos]
    if faltam:
        indice, segundo = lista.lote(faltam[0])[0]
        mais = f", and {len(faltam) - 1} more batches" if len(faltam) > 1 else ""
        raise Falha(f"no output of batch {faltam[0]} (from {lista.grafos[indice]['nome']}, "
                    f"second {segundo}) below {pasta}{mais}")
    return figuras


def le_lote(lista, k, leitor, caminho, tmp, figuras):
    """The runs of batch k from its output, in the order of the batch."""
    inicio = (k - 1) * lista.tamanho_do_lote
    for desvio, (indice, segundo) in enumerate(lista.lote(k)):
        grafo = lista.grafos[indice]
        onde = f"{caminho}: {grafo['nome']}, second {segundo}"
        corrida = leitor.json(f"the run of {grafo['nome']}, second {segundo}")
        esperado = {"grafo": grafo["nome"], "sha256": grafo["sha256"], "segundo": segundo,
                    "opcoes": lista.opcoes()}
        for campo, valor in esperado.items():
            if corrida.get(campo) != valor:
                raise Falha(f"{onde}: the output's run has {campo} {corrida.get(campo)!r}, "
                            f"the list's is {valor!r}")
        if not mesma_versao(str(corrida.get("versao")), lista.versao):
            raise Falha(f"{onde}: made by another version ({corrida.get('versao')})")
        figura = corrida.get("figuras")
        if not isinstance(figura, dict) or sorted(figura) != sorted(CAMPOS):
            raise Falha(f"{onde}: its figures are not the driver's {len(CAMPOS)}")
        confere(figura, grafo["vertices"], onde)
        linhas = corrida.get("linhas")
        esperadas = grafo["vertices"] if lista.coloracoes else 0
        if linhas != esperadas:
            raise Falha(f"{onde}: a colouring of {linhas!r} lines, where {esperadas} are due")
        destino = open(os.path.join(tmp, f"{indice}-{segundo}.txt"), "wb") \
            if lista.coloracoes else None
        try:
            for _ in range(linhas):
                linha = leitor.linha()
                if linha is None:
                    raise Falha(f"{onde}: its colouring is cut short")
                if destino is not None:
                    destino.write(linha)
        finally:
            if destino is not None:
                destino.close()
        figuras[inicio + desvio] = figura
