#!/usr/bin/env python3
"""Checks a colouring of a DIMACS graph on its own, sharing no code with quilvar.

    tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]...

GRAPH is read as quilvar reads it: lines that start with "c" before the problem line are
comments; the first other line is the problem line "p FORMAT N M"; every later line that starts
with "e" and goes on with two integers is an edge, whatever follows them; a line that yields
fewer numbers adds nothing, and an edge from a vertex to itself is dropped. An edge end outside
1..N, or a problem line that quilvar refuses, is a fault of GRAPH.

COLOURING has one line "v c" per vertex, v from 1 to N, c its colour from 0 (as
bench/medida --coloracao writes it), in any order.

The checks, in this order: every line of COLOURING is two integers, its vertex within 1..N and
not given before, its colour not negative; every vertex has a colour; no edge line of GRAPH
(repeats and both orders included) joins two vertices of one colour; the number of distinct
colours is COUNT. Prints one line on standard output: the figures when all hold, with status 0;
else the first fault, naming the vertex, or the edge and its line in GRAPH, with status 1.
Several pairs COLOURING COUNT are checked in turn against GRAPH, read once: one line each, up to
the first that fails.
A wrong command line gets its usage on standard error and status 2. GRAPH and COLOURING are
regular files; a FIFO, a device or a folder is refused, as quilvar refuses one. A line that
cannot be written ends the run with one line on standard error and status 1.
"""

import os
import re
import stat
import sys

ESPACO = b" \t\n\v\f\r"  # the white space of a "%d" scan
NUMERO = re.compile(rb"[ \t\n\v\f\r]*([+-]?[0-9]+)")  # one "%d" field, from where it starts
INT_MIN = -(2**31)
INT_MAX = 2**31 - 1
LINHA_COR = re.compile(rb"[ \t]*([+-]?[0-9]+)[ \t]+([+-]?[0-9]+)[ \t\r]*")


def inteiro(texto):
    """A signed decimal as written; past 20 digits, a value far outside an int (Python refuses to
    convert very long ones)."""
    digitos = texto.lstrip(b"+-").lstrip(b"0") or b"0"
    valor = int(digitos) if len(digitos) <= 20 else 10**20
    return -valor if texto.startswith(b"-") else valor


def cor_de(texto):
    """A colour as written, kept as its digits without leading zeros, so that colours of any
    length compare as what they are; "-0" is 0."""
    digitos = texto.lstrip(b"+-").lstrip(b"0") or b"0"
    negativa = texto.startswith(b"-") and digitos != b"0"
    return ("-" if negativa else "") + digitos.decode("ascii")


def escrito(texto):
    """A number as the file writes it, shortened for a message."""
    return texto[:24].decode("ascii") + ("..." if len(texto) > 24 else "")


class Falha(Exception):
    """The first fault found: its message is the line to print."""


def linhas_de(caminho):
    """The lines of a file as bytes, numbered from 1, without their newline."""
    try:
        # Opened without waiting, so that a FIFO without a writer is refused rather than waited for.
        descritor = os.open(caminho, os.O_RDONLY | os.O_NONBLOCK)
        with open(descritor, "rb") as arquivo:
            if not stat.S_ISREG(os.fstat(descritor).st_mode):
                raise Falha(f"{caminho}: not a regular file")
            dados = arquivo.read()
    except OSError as erro:
        raise Falha(f"{caminho}: cannot be read ({erro.strerror})") from None
    linhas = dados.split(b"\n")
    if linhas[-1] == b"":
        linhas.pop()  # the newline that ends the last line begins no line
    return enumerate(linhas, 1)


def mostra(texto):
    """A line's text for a message, on one line and short."""
    curto = texto[:40].decode("utf-8", "replace")
    return repr(curto + ("..." if len(texto) > 40 else ""))


def le_problema(caminho, numero, linha):
    """The vertex count N of the problem line."""
    if not linha.startswith(b"p"):
        raise Falha(f'{caminho}, line {numero}: expected the problem line "p FORMAT N M", '
                    f"found {mostra(linha)}")
    p = 1
    while p < len(linha) and linha[p] in ESPACO:
        p += 1
    formato = p
    while p < len(linha) and linha[p] not in ESPACO:
        p += 1
    vertices = NUMERO.match(linha, p) if p > formato else None
    if vertices is None:
        raise Falha(f"{caminho}, line {numero}: problem line without the vertex count")
    n = inteiro(vertices.group(1))
    if not 1 <= n <= INT_MAX:
        raise Falha(f"{caminho}, line {numero}: vertex count {escrito(vertices.group(1))} "
                    f"not within 1..{INT_MAX}")
    arestas = NUMERO.match(linha, vertices.end())
    if arestas is not None and not INT_MIN <= inteiro(arestas.group(1)) <= INT_MAX:
        raise Falha(f"{caminho}, line {numero}: edge count {escrito(arestas.group(1))} "
                    "does not fit an int")
    return n


def le_grafo(caminho):
    """N and the edges (v, w, line number) of a DIMACS file, loops left out."""
    n = None
    arestas = []
    for numero, linha in linhas_de(caminho):
        linha = linha.split(b"\0", 1)[0]  # a line ends, for quilvar's scan, at a NUL byte
        if n is None:
            if not linha.startswith(b"c"):
                n = le_problema(caminho, numero, linha)
            continue
        if not linha.startswith(b"e"):
            continue
        primeiro = NUMERO.match(linha, 1)
        if primeiro is None:
            continue
        v = inteiro(primeiro.group(1))
        if not INT_MIN <= v <= INT_MAX:
            raise Falha(f"{caminho}, line {numero}: vertex {escrito(primeiro.group(1))} "
                        f"outside 1..{n}")
        segundo = NUMERO.match(linha, primeiro.end())
        if segundo is None:
            continue
        w = inteiro(segundo.group(1))
        for ponta in (primeiro, segundo):
            if not 1 <= inteiro(ponta.group(1)) <= n:
                raise Falha(f"{caminho}, line {numero}: vertex {escrito(ponta.group(1))} "
                            f"outside 1..{n}")
        if v != w:
            arestas.append((v, w, numero))
    if n is None:
        raise Falha(f'{caminho}: no problem line "p FORMAT N M"')
    return n, arestas


def le_coloracao(caminho, n):
    """The colour of each vertex 1..n, by vertex: only what the file gives is held, so a graph
    of 2^31 - 1 vertices costs what its colouring's lines hold."""
    cor = {}
    linhaDe = {}
    for numero, linha in linhas_de(caminho):
        campos = LINHA_COR.fullmatch(linha)
        if campos is None:
            raise Falha(f'{caminho}, line {numero}: not a line "vertex colour": {mostra(linha)}')
        v, c = inteiro(campos.group(1)), cor_de(campos.group(2))
        if not 1 <= v <= n:
            raise Falha(f"{caminho}, line {numero}: vertex {escrito(campos.group(1))} "
                        f"outside 1..{n}")
        if v in linhaDe:
            raise Falha(f"{caminho}, line {numero}: vertex {v} given a second time "
                        f"(first on line {linhaDe[v]})")
        if c.startswith("-"):
            raise Falha(f"{caminho}, line {numero}: vertex {v} has the negative colour "
                        f"{escrito(campos.group(2))}")
        linhaDe[v] = numero
        cor[v] = c
    if len(cor) < n:
        # Every vertex given lies in 1..n and once: the first gap in their order is the
        # lowest vertex without a colour.
        ausente = 1
        for v in sorted(cor):
            if v != ausente:
                break
            ausente += 1
        raise Falha(f"{caminho}: vertex {ausente} has no colour")
    return cor


def verifica(grafo, coloracao, contagem, lido=None):
    """The line that says the colouring holds; raises Falha with the first fault. contagem is the
    count as its digits, compared as written, as the colours are (cor_de). lido is what
    le_grafo gave for grafo, when it has been read already."""
    n, arestas = lido if lido is not None else le_grafo(grafo)
    cor = le_coloracao(coloracao, n)
    for v, w, numero in arestas:
        if cor[v] == cor[w]:
            raise Falha(f"{grafo}, line {numero}: edge {v} {w} joins two vertices of "
                        f"colour {cor[v]}")
    distintas = len(set(cor.values()))
    if str(distintas) != cor_de(contagem.encode("ascii")):
        raise Falha(f"{coloracao}: {distintas} distinct colours, not the "
                    f"{escrito(contagem.encode('ascii'))} given")
    return (f"{coloracao}: a proper colouring of {grafo}: {n} vertices, {len(arestas)} edge "
            f"lines, {distintas} colours")


USO = """usage: tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]...
Checks each COLOURING ("v c" lines, c from 0) against the DIMACS file GRAPH, read once, and
its colours against COUNT; one line for each, in order, up to the first that fails.
  -h, --help  print this text"""


def main(argumentos):
    if argumentos in (["-h"], ["--help"]):
        print(USO)
        return 0
    pares = list(zip(argumentos[1::2], argumentos[2::2]))
    if (len(argumentos) < 3 or len(argumentos) % 2 == 0
            or not all(re.fullmatch(r"[0-9]+", contagem) for _, contagem in pares)):
        print(USO, file=sys.stderr)
        return 2
    linhas, status = [], 0
    try:
        lido = le_grafo(argumentos[0]) if len(pares) > 1 else None
        for coloracao, contagem in pares:
            linhas.append(f"verifica_coloracao: {verifica(argumentos[0], coloracao, contagem, lido)}")
    except Falha as falha:
        linhas.append(f"verifica_coloracao: {falha}")
        status = 1
    except MemoryError:
        linhas.append("verifica_coloracao: out of memory")
        status = 1
    try:
        if sys.stdout is None:  # started with standard output closed
            raise OSError(0, "standard output is closed")
        print("\n".join(linhas), flush=True)
    except OSError as erro:
        # Standard output goes nowhere from here on, so that the flush at exit fails no more.
        if sys.stdout is not None:
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        print(f"verifica_coloracao: the result could not be written ({erro.strerror})",
              file=sys.stderr)
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
