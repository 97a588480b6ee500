"""The work folder of `campanha.py resultados`: every figure, as it is taken, appended to one
file there (a JSON object a line, written and flushed to the disk before the next run starts),
with the output of any run that failed, and the files of the subcommands it runs. A sitting that
fails after minutes, or is stopped, leaves its figures so far in that file."""

import json
import os
import shutil
import time

from .arquivos import MARCA, pasta_marcada

ARQUIVO = "figuras.jsonl"


class Diario:
    """The work folder and its file of figures."""

    def __init__(self, pasta):
        self.pasta = os.path.abspath(pasta)
        self.caminho = os.path.join(self.pasta, ARQUIVO)
        self.arquivo = None
        self.inicio = time.monotonic()

    def abre(self, cabecalho):
        """Makes the folder (new, or one that a campaign made) and starts its file afresh with
        a first line that names what made it."""
        pasta_marcada(self.pasta)
        self.arquivo = open(self.caminho, "w", encoding="utf-8")
        self.anota("inicio", **cabecalho)
        return self

    def caminho_de(self, nome):
        """The path of a file of the work folder."""
        return os.path.join(self.pasta, nome)

    def anota(self, tipo, **campos):
        """Appends one record, flushed to the disk."""
        segundos = round(time.monotonic() - self.inicio, 3)
        self.arquivo.write(json.dumps(dict(tipo=tipo, s=segundos, **campos), ensure_ascii=True,
                                      sort_keys=True) + "\n")
        self.arquivo.flush()
        os.fsync(self.arquivo.fileno())

    def fecha(self):
        if self.arquivo is not None:
            self.arquivo.close()
            self.arquivo = None

    def remove(self):
        """Removes the folder, which holds only what the campaign made in it."""
        self.fecha()
        for nome in os.listdir(self.pasta):
            if nome != MARCA:
                caminho = os.path.join(self.pasta, nome)
                if os.path.isdir(caminho) and not os.path.islink(caminho):
                    shutil.rmtree(caminho)
                else:
                    os.unlink(caminho)
        os.unlink(os.path.join(self.pasta, MARCA))
        os.rmdir(self.pasta)


def le(caminho):
    """The records of a work file, in order, each with "tipo" and "s" (the seconds since the
    sitting began); a last line cut short by a stop is left out."""
    registros = []
    with open(caminho, encoding="utf-8") as arquivo:
        for linha in arquivo:
            if linha.endswith("\n"):
                registros.append(json.loads(linha))
    return registros
