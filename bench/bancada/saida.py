"""The output of one batch, as an array task or a command of GNU parallel leaves it: one file,
written whole under a temporary name and renamed, that names what made it and holds each run.

    quilvar-campanha-saida 1
    {"campanha": ID, "lote": K, "versao": ..., "maquina": ..., "corridas": R}
    {"grafo": NAME, "sha256": ..., "segundo": S, "opcoes": {...}, "versao": ..., "figuras":
     {...}, "linhas": L}                       one line per run, each followed by
    v c                                        the L lines of its colouring (L = 0 without)
    fim SHA256                                 of every byte above

A file cut short, or changed after it was written, lacks its last line or fails its hash."""

import hashlib
import json
import os

from .erros import Falha

MARCA = b"quilvar-campanha-saida 1\n"


def nome_do_arquivo(lista, k):
    return f"{lista.id}-lote-{k:07d}.saida"


class Escritor:
    """Writes an output as it is made, hashing what it writes."""

    def __init__(self, arquivo):
        self.arquivo = arquivo
        self.soma = hashlib.sha256()

    def escreve(self, dados):
        self.soma.update(dados)
        self.arquivo.write(dados)

    def json(self, objeto):
        self.escreve(json.dumps(objeto, ensure_ascii=True, sort_keys=True).encode() + b"\n")

    def fecha(self):
        self.arquivo.write(b"fim " + self.soma.hexdigest().encode() + b"\n")


class Leitor:
    """Reads an output line by line, hashing what it reads; `linha` gives bytes, b"" at the
    end."""

    def __init__(self, arquivo, caminho):
        self.arquivo = arquivo
        self.caminho = caminho
        self.soma = hashlib.sha256()

    def linha(self):
        linha = self.arquivo.readline(1 << 16)
        if linha.startswith(b"fim ") or not linha.endswith(b"\n"):
            self.ultima = linha
            return None
        self.soma.update(linha)
        return linha

    def json(self, o_que):
        linha = self.linha()
        try:
            objeto = json.loads(linha) if linha is not None else None
        except ValueError:
            objeto = None
        if not isinstance(objeto, dict):
            raise Falha(f"{self.caminho}: {o_que} is missing or not whole: the output is cut "
                        "short or altered")
        return objeto

    def confere_fim(self):
        """Falha unless what follows is the last line, whose hash is that of what was read,
        and nothing after it."""
        if self.linha() is not None:
            raise Falha(f"{self.caminho}: the output holds more than the runs of its batch")
        esperado = b"fim " + self.soma.hexdigest().encode() + b"\n"
        if self.ultima != esperado or self.arquivo.read(1):
            raise Falha(f"{self.caminho}: the output is cut short or was altered after it "
                        "was written (its last line does not hash what it holds)")


def e_saida(caminho):
    """Whether the file begins as an output does."""
    try:
        with open(caminho, "rb") as arquivo:
            return arquivo.read(len(MARCA)) == MARCA
    except OSError:
        return False


def arquivos_abaixo(pasta):
    """Every regular file below pasta, at any depth, in a fixed order."""
    achados = []
    for atual, subpastas, arquivos in os.walk(pasta):
        subpastas.sort()
        for nome in sorted(arquivos):
            caminho = os.path.join(atual, nome)
            if os.path.isfile(caminho) and not os.path.islink(caminho):
                achados.append(caminho)
    return achados
