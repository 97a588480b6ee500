"""A graph as a campaign names it: its name in the rows (its file name less ".col", as text),
its absolute path, the SHA-256 of its bytes and the vertex count of its problem line. The hash
ties every run and every row to the very file it was made from."""

import hashlib
import os
import stat

from .erros import Falha

BLOCO = 1 << 20  # the bytes read at a time


def nome_do_grafo(caminho):
    """The name that the graph's rows carry: its file name less ".col"."""
    nome = os.path.basename(caminho)
    return nome[:-4] if nome.endswith(".col") else nome


def sha256_do_arquivo(caminho):
    """The SHA-256 of a regular file's bytes, in hex."""
    soma = hashlib.sha256()
    with open(caminho, "rb") as arquivo:
        if not stat.S_ISREG(os.fstat(arquivo.fileno()).st_mode):
            raise Falha(f"{caminho}: not a regular file")
        while True:
            bloco = arquivo.read(BLOCO)
            if not bloco:
                break
            soma.update(bloco)
    return soma.hexdigest()


def vertices_do_cabecalho(caminho):
    """The vertex count of the problem line, the first line that is not a comment ("c..."):
    "p FORMAT N [M]". Lines of any length are skipped without being held."""
    with open(caminho, "rb") as arquivo:
        while True:
            inicio = arquivo.readline(BLOCO)
            if not inicio:
                raise Falha(f"{caminho}: no problem line")
            linha, completa = inicio, inicio.endswith(b"\n")
            while not completa:
                resto = arquivo.readline(BLOCO)
                if not resto:
                    break
                if len(linha) < BLOCO:
                    linha += resto
                completa = resto.endswith(b"\n")
            if linha.startswith(b"c"):
                continue
            campos = linha.split(b"\0")[0].split()
            if linha.startswith(b"p") and len(campos) >= 3 and campos[2].isdigit():
                return int(campos[2])
            raise Falha(f"{caminho}: the first line that is not a comment is not "
                        "\"p FORMAT VERTICES EDGES\"")


def descreve(caminho):
    """The record of a graph for a list of runs."""
    if not os.path.exists(caminho):
        raise Falha(f"{caminho}: no such file")
    if not os.path.isfile(caminho):
        raise Falha(f"{caminho}: not a regular file")
    nome = nome_do_grafo(caminho)
    if not nome:
        raise Falha(f"{caminho}: a graph needs a name before its \".col\"")
    return {"nome": nome, "caminho": os.path.abspath(caminho),
            "sha256": sha256_do_arquivo(caminho), "vertices": vertices_do_cabecalho(caminho)}


def confere(grafo):
    """Falha unless the graph's file still holds the bytes that the list hashed."""
    try:
        agora = sha256_do_arquivo(grafo["caminho"])
    except FileNotFoundError:
        raise Falha(f"{grafo['caminho']}: no such file") from None
    if agora != grafo["sha256"]:
        raise Falha(f"{grafo['caminho']}: not the graph of the list: its SHA-256 is "
                    f"{agora[:16]}..., the list's {grafo['sha256'][:16]}...")
