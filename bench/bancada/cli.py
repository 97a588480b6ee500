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


# Each subcommand, the module that registers it and a line on what it does. Only the module of
# the subcommand given is imported: a run of the campaign does not pay for the plots' imports.
COMANDOS = [
    ("experimento", "experimento", "every run on this machine, N at a time, merged"),
    ("lista", "experimento", "the runs as a list of batches, for other machines"),
    ("lotes", "experimento", "the number of batches of a list"),
    ("comandos", "experimento", "one command line per batch, for GNU parallel"),
    ("corrida", "experimento", "run one batch of a list"),
    ("junta", "experimento", "merge the outputs of a list's batches"),
    ("graficos", "graficos", "the benchmark table and the plots of bench/RESULTS.md"),
    ("dsatur", "graficos", "DSATUR's colour counts, the peer of the benchmark table"),
    ("piso", "piso", "quilvar's whole run against the floor program"),
    ("resultados", "resultados", "rewrite bench/RESULTS.md and its plots"),
    ("memoria", "memoria", "quilvar's least admitted memory limit against its peak"),
]


def analisador(argumentos):
    """The parser, with the subcommand that argumentos name registered whole."""
    import importlib
    topo = Analisador(
        prog="bench/campanha.py",
        description="quilvar's campaigns: runs of the measuring driver over graphs and seconds, "
        "their merge, and the tables and plots of bench/RESULTS.md. Each subcommand has "
        "its own --help.")
    sub = topo.add_subparsers(dest="comando", metavar="COMMAND", parser_class=Analisador)
    sub.required = True
    dado = next((a for a in argumentos if not a.startswith("-")), None)
    for nome, modulo, _ in COMANDOS:
        if nome == dado:
            importlib.import_module(f"{__package__}.{modulo}").registra(sub)
    for nome, _, ajuda in COMANDOS:
        if nome not in sub.choices:
            sub.add_parser(nome, help=ajuda)
    return topo


def principal(argumentos=None):
    """Runs the command line; returns its status."""
    try:
        argumentos = sys.argv[1:] if argumentos is None else argumentos
        opcoes, resto = analisador(argumentos).parse_known_args(argumentos)
        if resto:
            raise ErroDeUso(f"unrecognized arguments: {' '.join(resto)} "
                            f"(try 'bench/campanha.py {opcoes.comando} --help')")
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
