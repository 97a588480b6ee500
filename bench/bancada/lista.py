"""The list of a campaign's runs: its graphs (each with its path, name, SHA-256 and vertex
count), its seconds, whether colourings are written and checked, the version of the sources,
and the batch size. The runs are numbered graph by graph, second by second; batch k (from 1)
holds the runs (k - 1) x size to k x size - 1, so that one array task of Slurm, or one command
of GNU parallel, pays the start of a process once for many runs. The list is a JSON file whose
"id" is the hash of the rest: every output of a run names it, and a merge takes exactly the
runs of its list."""

import hashlib
import json

from .erros import Falha
from .grafos import descreve

FORMATO = "quilvar-campanha-lista 1"
MAXIMO_DE_CORRIDAS = 10_000_000  # more runs than a campaign can mean
LOTES_DO_SLURM = 1000  # the largest array index under Slurm's default MaxArraySize (1001)


def _id(corpo):
    texto = json.dumps(corpo, sort_keys=True, ensure_ascii=True, separators=(",", ":"))
    return hashlib.sha256(texto.encode()).hexdigest()[:16]


class Lista:
    """A campaign's runs."""

    def __init__(self, corpo):
        self.corpo = corpo
        self.id = _id(corpo)
        self.grafos = corpo["grafos"]
        self.primeiro, self.ultimo = corpo["segundos"]
        self.coloracoes = corpo["coloracoes"]
        self.versao = corpo["versao"]
        self.tamanho_do_lote = corpo["lote"]
        self.por_grafo = self.ultimo - self.primeiro + 1
        self.total = len(self.grafos) * self.por_grafo

    @classmethod
    def nova(cls, caminhos, segundos, coloracoes, lote, versao):
        grafos = [descreve(caminho) for caminho in caminhos]
        vistos = {}
        for grafo in grafos:
            if grafo["nome"] in vistos:
                raise Falha(f"two graphs named {grafo['nome']!r}: {vistos[grafo['nome']]} and "
                            f"{grafo['caminho']}: rename one")
            vistos[grafo["nome"]] = grafo["caminho"]
        corpo = {"formato": FORMATO, "versao": versao, "segundos": list(segundos),
                 "coloracoes": bool(coloracoes), "lote": lote, "grafos": grafos}
        lista = cls(corpo)
        if lista.total > MAXIMO_DE_CORRIDAS:
            raise Falha(f"{lista.total} runs: more than {MAXIMO_DE_CORRIDAS} in one campaign")
        return lista

    @classmethod
    def le(cls, caminho):
        try:
            with open(caminho, "rb") as arquivo:
                documento = json.loads(arquivo.read().decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            raise Falha(f"{caminho}: not a list of runs (not JSON)") from None
        if not isinstance(documento, dict) or documento.get("formato") != FORMATO:
            raise Falha(f"{caminho}: not a list of runs of this campaign ({FORMATO})")
        corpo = {chave: valor for chave, valor in documento.items() if chave != "id"}
        try:
            lista = cls(corpo)
            valido = (isinstance(lista.primeiro, int) and isinstance(lista.ultimo, int)
                      and 0 <= lista.primeiro <= lista.ultimo
                      and isinstance(lista.tamanho_do_lote, int) and lista.tamanho_do_lote >= 1
                      and all(isinstance(g["nome"], str) and isinstance(g["caminho"], str)
                              and isinstance(g["sha256"], str) and isinstance(g["vertices"], int)
                              for g in lista.grafos) and lista.grafos)
        except (KeyError, TypeError, ValueError):
            valido = False
        if not valido:
            raise Falha(f"{caminho}: a list of runs with fields missing or out of range")
        if documento.get("id") != lista.id:
            raise Falha(f"{caminho}: the list was edited after it was made (its id does not "
                        "match its content): make it again")
        return lista

    def texto(self):
        return json.dumps(dict(self.corpo, id=self.id), indent=1, ensure_ascii=False) + "\n"

    def lotes(self):
        """The number of batches."""
        return -(-self.total // self.tamanho_do_lote)

    def corrida(self, indice):
        """Run indice (from 0): (graph index, second)."""
        return indice // self.por_grafo, self.primeiro + indice % self.por_grafo

    def lote(self, k):
        """The runs of batch k (from 1), as (graph index, second), in order."""
        if not 1 <= k <= self.lotes():
            raise Falha(f"batch {k}: the list has batches 1 to {self.lotes()}")
        inicio = (k - 1) * self.tamanho_do_lote
        return [self.corrida(i) for i in range(inicio, min(inicio + self.tamanho_do_lote,
                                                           self.total))]

    def opcoes(self):
        """The options that make a run, as its output names them."""
        return {"coloracoes": self.coloracoes}


def por_grafo(corridas):
    """The runs, (graph index, second) in order, as consecutive groups of one graph:
    [(graph index, [seconds])]."""
    grupos = []
    for grafo, segundo in corridas:
        if grupos and grupos[-1][0] == grafo:
            grupos[-1][1].append(segundo)
        else:
            grupos.append((grafo, [segundo]))
    return grupos
