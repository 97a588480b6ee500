"""The command line of bench/campanha.py: one subcommand per task, each registered by the
module that does it. A wrong command line names its fault in one line (status 2), a fault of a
run or a file in one line (status 1), a stopping signal ends it with status 128 + its number,
once every process it started has been stopped and its temporary files removed."""

import argparse
import os
import sys

from .erros import ErroDeUso, Falha, Parada


class Analisador(argparse.ArgumentParser):
    """argparse, with a usage error in one line that names the fault."""

    def error(self, message):
        raise ErroDeUso(f"{message} (try '{self.prog} --help')")


def natural(texto):
    """A whole number of at most 18 digits, leading zeros allowed."""
    if not texto.isascii() or not texto.isdigit() or len(texto.lstrip("0")) > 18:
        raise argparse.ArgumentTypeError(f"not a whole number of at most 18 digits: {texto!r}")
    return int(texto)


def positivo(texto):
    """A whole number of at least 1."""
    valor = natural(texto)
    if valor < 1:
        raise argparse.ArgumentTypeError(f"must be at least 1: {texto!r}")
    return valor


def intervalo(texto):
    """The seconds A-B, whole numbers, A <= B."""
    a, traco, b = texto.partition("-")
    if not traco:
        raise argparse.ArgumentTypeError(f"not a range A-B: {texto!r}")
    primeiro, ultimo = natural(a), natural(b)
    if primeiro > ultimo:
        raise argparse.ArgumentTypeError(f"the range {texto!r} is empty: A must not exceed B")
    return (primeiro, ultimo)


def analisador():
    """The parser of every subcommand."""
    from . import experimento, graficos, piso, resultados  # noqa: F401, the subcommands
    topo = Analisador(
        prog="bench/campanha.py",
        description="quilvar's campaigns: runs of the measuring driver over graphs and seconds, "
        "their merge, and the tables and plots of bench/RESULTS.md. Each subcommand has "
        "its own --help.")
    sub = topo.add_subparsers(dest="comando", metavar="COMMAND", parser_class=Analisador)
    sub.required = True
    for modulo in (experimento, graficos, piso, resultados):
        modulo.registra(sub)
    return topo


def principal(argumentos=None):
    """Runs the command line; returns its status."""
    try:
        opcoes = analisador().parse_args(argumentos)
        opcoes.func(opcoes)
        return 0
    except Parada as parada:
        return 128 + parada.numero
    except Falha as falha:
        mensagem = f"campanha.py: {falha}"
        status = falha.status
    except OSError as erro:
        onde = f"{erro.filename}: " if erro.filename else ""
        mensagem = f"campanha.py: {onde}{erro.strerror or erro}"
        status = 1
    except MemoryError:
        mensagem, status = "campanha.py: out of memory", 1
    except Exception as erro:  # a fault of the campaign's own, said in one line all the same
        mensagem, status = f"campanha.py: internal error: {type(erro).__name__}: {erro}", 1
    try:
        print(mensagem, file=sys.stderr, flush=True)
    except OSError:
        pass
    return status


def main():
    status = principal()
    try:
        sys.stdout.flush()
    except OSError:
        # The output's own fault, already in the status when it mattered.
        status = status or 1
    os._exit(status)
