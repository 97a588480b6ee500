#!/usr/bin/env python3
"""Checks a colouring of a DIMACS graph on its own, sharing no code with quilvar.

    tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]... [-- GRAPH ...]...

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
the first that fails; after "--", the colourings of another GRAPH, in the same process.
A wrong command line gets its usage on standard error and status 2. GRAPH and COLOURING are
regular files; a FIFO, a device or a folder is refused, as quilvar refuses one. A line that
cannot be written ends the run with one line on standard error and status 1.
"""

import itertools
import operator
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


# The body that most DIMACS files have after their problem line: edge lines alone, "e V W" with
# single blanks, each ended by a line feed or CRLF (the last maybe by the end of the file).
CORPO_SIMPLES = re.compile(rb"(?:e [0-9]+ [0-9]+\r?\n)*(?:e [0-9]+ [0-9]+\r?)?")


def esqueleto_simples(corpo, campos):
    """Whether CORPO_SIMPLES matches corpo, whose blank-separated fields are campos, found
    faster than by the expression for the common bodies, all of whose lines end alike. Without
    its digits, such a body is "e  " and its line end, once a line (the last maybe without its
    end, else the body ends with it), and no CR stands but before a LF: so every line holds
    "e", then digits or none, a blank, digits or none, a blank, digits or none. When its fields are 3 a line and every
    third one, from the first, is "e" alone, the fields of each line are its own three, from
    its "e", and no number is empty. False says only that this test cannot tell."""
    linhas, resto = divmod(len(campos), 3)
    if resto or campos[0::3].count(b"e") != linhas:
        return False
    if corpo.count(b"\r") != corpo.count(b"\r\n"):
        return False
    esqueleto = corpo.translate(None, b"0123456789")
    for fim in (b"\n", b"\r\n"):
        linha = b"e  " + fim
        if esqueleto == linha * linhas and corpo.endswith(fim):
            return True
        if linhas and esqueleto == linha * (linhas - 1) + b"e  ":
            return True
    return False


def le_grafo_simples(caminho):
    """N and the ends of the edges (two lists, loops left out) of a file of comment lines, the
    problem line and a body that CORPO_SIMPLES matches, with every end within 1..N, read in bulk;
    None for any other file, which le_grafo reads, and which names its faults. Several
    colourings of one graph are checked against these lists, each in one pass at C speed."""
    try:
        descritor = os.open(caminho, os.O_RDONLY | os.O_NONBLOCK)
        with open(descritor, "rb") as arquivo:
            if not stat.S_ISREG(os.fstat(descritor).st_mode):
                return None
            dados = arquivo.read()
    except OSError:
        return None
    inicio, numero = 0, 1
    while dados.startswith(b"c", inicio):
        fim = dados.find(b"\n", inicio)
        if fim < 0:
            return None
        inicio, numero = fim + 1, numero + 1
    fim = dados.find(b"\n", inicio)
    if fim < 0 or b"\0" in dados[:fim]:
        return None
    n = le_problema(caminho, numero, dados[inicio:fim])
    corpo = dados[fim + 1:]
    campos = corpo.split()
    if not (esqueleto_simples(corpo, campos) or CORPO_SIMPLES.fullmatch(corpo)):
        return None
    vs = list(map(int, campos[1::3]))
    ws = list(map(int, campos[2::3]))
    if vs and not (1 <= min(vs) and max(vs) <= n and 1 <= min(ws) and max(ws) <= n):
        return None
    if any(map(operator.eq, vs, ws)):
        pares = [(v, w) for v, w in zip(vs, ws) if v != w]
        vs, ws = [v for v, _ in pares], [w for _, w in pares]
    return n, vs, ws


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
    return conclui(grafo, coloracao, contagem, n, len(arestas), cor)


def verifica_simples(grafo, coloracao, contagem, simples):
    """verifica, for a graph that le_grafo_simples read: a colouring with a conflict is checked
    again by verifica, which names the first edge in the file's order."""
    n, vs, ws = simples
    cor = le_coloracao(coloracao, n)
    cores = [None] * (n + 1)
    for v, c in cor.items():
        cores[v] = c
    if any(map(operator.eq, map(cores.__getitem__, vs), map(cores.__getitem__, ws))):
        return verifica(grafo, coloracao, contagem)
    return conclui(grafo, coloracao, contagem, n, len(vs), cor)


def algum_conflito(n, vs, ws, cores):
    """True when an edge (vs[i], ws[i]) joins two vertices of one colour in any of the
    colourings cores (each holds every vertex 1..n). Each vertex gets the bytes of its colours'
    ranks, a field of w bytes for each colouring; the fields of the edges' first ends, laid end
    to end, and those of their second ends make two integers, whose exclusive or has a zero
    field exactly where an edge's ends agree in a colouring: (x - LOW) & ~x & HIGH, with LOW
    the lowest bit of every field and HIGH its highest, is not zero exactly when some field of
    x is (a borrow starts only at a zero field), and costs a few passes at C speed over the
    integers, whatever the number of edges and colourings."""
    postos = [{c: i for i, c in enumerate(set(cor.values()))} for cor in cores]
    w = (max(len(p) for p in postos).bit_length() + 7) // 8
    campos = [bytearray(w * len(cores)) for _ in range(n + 1)]
    for i, (cor, posto) in enumerate(zip(cores, postos)):
        for v, c in cor.items():
            campos[v][w * i:w * (i + 1)] = posto[c].to_bytes(w, "big")
    campos = [bytes(c) for c in campos]
    a = int.from_bytes(b"".join(map(campos.__getitem__, vs)), "big")
    b = int.from_bytes(b"".join(map(campos.__getitem__, ws)), "big")
    total = len(vs) * len(cores)
    baixo = int.from_bytes((b"\0" * (w - 1) + b"\1") * total, "big")
    alto = baixo << (8 * w - 1)
    x = a ^ b
    return ((x - baixo) & ~x & alto) != 0


def verifica_varias(grafo, pares, simples):
    """The lines of the pairs (colouring, count) against a graph that le_grafo_simples read, in
    order; raises Falha with the first fault, after the lines before it. All the colourings read
    whole are checked in one pass over the edges; where any of them has a conflict, they are
    checked again one by one (verifica_simples), which names the first."""
    n, vs, ws = simples
    cores, falha = [], None
    for coloracao, _ in pares:
        try:
            cores.append(le_coloracao(coloracao, n))
        except Falha as erro:
            falha = erro
            break
    linhas = []
    if cores and algum_conflito(n, vs, ws, cores):
        for coloracao, contagem in pares:
            try:
                linhas.append(verifica_simples(grafo, coloracao, contagem, simples))
            except Falha as erro:
                raise VariasFalhas(linhas, erro) from None
        return linhas
    for (coloracao, contagem), cor in zip(pares, cores):
        try:
            linhas.append(conclui(grafo, coloracao, contagem, n, len(vs), cor))
        except Falha as erro:
            raise VariasFalhas(linhas, erro) from None
    if falha is not None:
        raise VariasFalhas(linhas, falha)
    return linhas


class VariasFalhas(Exception):
    """The lines of the colourings that held, and the Falha of the first that did not."""

    def __init__(self, linhas, falha):
        super().__init__(str(falha))
        self.linhas, self.falha = linhas, falha


def conclui(grafo, coloracao, contagem, n, arestas, cor):
    """The line of a colouring without conflicts, once its colours are counted against
    contagem; raises Falha when they are not as many."""
    distintas = len(set(cor.values()))
    if str(distintas) != cor_de(contagem.encode("ascii")):
        raise Falha(f"{coloracao}: {distintas} distinct colours, not the "
                    f"{escrito(contagem.encode('ascii'))} given")
    return (f"{coloracao}: a proper colouring of {grafo}: {n} vertices, {arestas} edge "
            f"lines, {distintas} colours")


USO = """usage: tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]... [-- GRAPH ...]...
Checks each COLOURING ("v c" lines, c from 0) against the DIMACS file GRAPH, read once, and
its colours against COUNT; one line for each, in order, up to the first that fails. After
"--", another GRAPH and its colourings, in the same process.
  -h, --help  print this text"""


def grupos_de(argumentos):
    """The groups (GRAPH, [(COLOURING, COUNT)...]) of a command line, split at "--"; None for
    a command line that is wrong."""
    grupos, grupo = [], []
    for argumento in argumentos + ["--"]:
        if argumento != "--":
            grupo.append(argumento)
            continue
        pares = list(zip(grupo[1::2], grupo[2::2]))
        if (len(grupo) < 3 or len(grupo) % 2 == 0
                or not all(re.fullmatch(r"[0-9]+", contagem) for _, contagem in pares)):
            return None
        grupos.append((grupo[0], pares))
        grupo = []
    return grupos


def verifica_grupo(grafo, pares, linhas):
    """Appends to linhas the line of each pair against grafo, in order; raises Falha with the
    first fault, after the lines before it."""
    simples = le_grafo_simples(grafo) if len(pares) > 1 else None
    if simples is not None:
        try:
            vistas = verifica_varias(grafo, pares, simples)
        except VariasFalhas as varias:
            linhas.extend(f"verifica_coloracao: {linha}" for linha in varias.linhas)
            raise varias.falha from None
        linhas.extend(f"verifica_coloracao: {linha}" for linha in vistas)
    else:
        lido = le_grafo(grafo) if len(pares) > 1 else None
        for coloracao, contagem in pares:
            linhas.append(f"verifica_coloracao: {verifica(grafo, coloracao, contagem, lido)}")


def main(argumentos):
    if argumentos in (["-h"], ["--help"]):
        print(USO)
        return 0
    grupos = grupos_de(argumentos)
    if grupos is None:
        print(USO, file=sys.stderr)
        return 2
    linhas, status = [], 0
    try:
        for grafo, pares in grupos:
            verifica_grupo(grafo, pares, linhas)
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
