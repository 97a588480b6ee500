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
A wrong command line gets its usage on standard error and status 2. GRAPH and COLOURING are
regular files; a FIFO, a device or a folder is refused, as quilvar refuses one. A line that
cannot be written ends the run with one line on standard error and status 1.

Only the colouring is held, in arrays of 12 bytes per vertex (or, when the vertex count outgrows
the file, a table of what the file gives). GRAPH streams through a block of 1 MiB, twice
(once for its faults and its counts, then for the conflicts, as quilvar reads it twice), and must
stay the same file, of the same size and time, between the two: a line of any length costs
bounded memory, since a line longer than 64 KiB is not held but parsed as it streams. A line of
COLOURING longer than 64 KiB is refused. Running out of memory gives one line and status 1.

Given several pairs COLOURING COUNT after GRAPH, it holds all of them and reads GRAPH twice
for all at once, printing one line for each, in order, up to the first that fails; after "--",
another GRAPH and its pairs, in the same process.
"""

import array
import itertools
import os
import re
import stat
import sys

ESPACO = b" \t\n\v\f\r"  # the white space of a "%d" scan
ESPACOS = re.compile(rb"[ \t\n\v\f\r]*")
PALAVRA = re.compile(rb"[^ \t\n\v\f\r]*")
ALGARISMOS = re.compile(rb"[0-9]*")
DIGITOS = b"0123456789"
# The common edge line, "e v w" with two short unsigned numbers, each whole (no digit follows):
# what the two NUMERO scans below read of it, in one match.
ARESTA_SIMPLES = re.compile(rb"e[ \t]+([0-9]{1,9})(?![0-9])[ \t]+([0-9]{1,9})(?![0-9])")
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


BLOCO = 1 << 20  # the bytes read at a time
LONGA = 1 << 16  # a line of the graph longer than this is parsed as it streams, not held
LONGA_COR = 1 << 16  # a line of the colouring longer than this is refused
CABECA = 41  # the bytes of a line that a message shows (mostra), and one to tell it is longer


def abre(caminho):
    """The file, read without buffering, and its identity (device, inode, size, time)."""
    try:
        # Opened without waiting, so that a FIFO without a writer is refused rather than waited for.
        descritor = os.open(caminho, os.O_RDONLY | os.O_NONBLOCK)
    except OSError as erro:
        raise Falha(f"{caminho}: cannot be read ({erro.strerror})") from None
    arquivo = open(descritor, "rb", buffering=0)
    estado = os.fstat(descritor)
    if not stat.S_ISREG(estado.st_mode):
        arquivo.close()
        raise Falha(f"{caminho}: not a regular file")
    return arquivo, (estado.st_dev, estado.st_ino, estado.st_size, estado.st_mtime_ns)


class ResumoDeLinha:
    """A graph line too long to hold, parsed as it streams into a short line that reads the same:
    its kind (its first byte), for a problem line whether a format word follows and its two
    numbers, for an edge line its two numbers, each as its sign, at most 25 of its leading zeros
    and at most 25 of its other digits (so that inteiro and escrito give what they give for the
    number as written); and its first bytes, for a message. A NUL ends what is seen of the line,
    as it ends quilvar's scan."""

    def __init__(self):
        self.cabeca = b""
        self.tipo = None
        self.cortada = False  # a NUL was seen: what follows it is not seen
        self.visto = False  # all that the parse needs is seen
        self.palavra = False  # a problem line's format word was found
        self.fase = 0  # a problem line: 0 before its word, 1 in it, 2 its numbers
        self.numeros = []
        self.numero = None  # the number being read: [sign, zeros, digits], or None between

    def acrescenta(self, pedaco):
        if self.cortada:
            return
        nul = pedaco.find(b"\0")
        if nul >= 0:
            pedaco = pedaco[:nul]
            self.cortada = True
        if len(self.cabeca) < CABECA:
            self.cabeca += pedaco[:CABECA - len(self.cabeca)]
        i = 0
        if self.tipo is None and pedaco:
            self.tipo = pedaco[:1]
            self.fase = 0 if self.tipo == b"p" else 2
            i = 1
        if self.tipo in (b"p", b"e"):
            self.le(pedaco, i)
        if self.cortada:
            self.termina()

    def le(self, pedaco, i):
        fim = len(pedaco)
        while i < fim and not self.visto:
            if self.fase == 0:
                i = ESPACOS.match(pedaco, i).end()
                if i < fim:
                    self.fase, self.palavra = 1, True
            elif self.fase == 1:
                i = PALAVRA.match(pedaco, i).end()
                if i < fim:
                    self.fase = 2
            elif self.numero is None:
                i = ESPACOS.match(pedaco, i).end()
                if i < fim:
                    self.numero = [b"", 0, b""]
                    if pedaco[i] in b"+-":
                        self.numero[0] = pedaco[i:i + 1]
                        i += 1
                    elif pedaco[i] not in DIGITOS:
                        self.visto = True  # no number here: the line has what it has
            elif self.numero[1] == 0 and self.numero[2] == b"" and pedaco[i] not in DIGITOS:
                self.visto = True  # a sign without a digit is no number
            else:
                j = ALGARISMOS.match(pedaco, i).end()
                run = pedaco[i:j]
                if not self.numero[2]:
                    sem_zeros = run.lstrip(b"0")
                    self.numero[1] += len(run) - len(sem_zeros)
                    run = sem_zeros
                self.numero[2] += run[:25 - len(self.numero[2])]
                i = j
                if i < fim:
                    self.fecha_numero()

    def fecha_numero(self):
        sinal, zeros, digitos = self.numero
        self.numeros.append(sinal + b"0" * min(zeros, 25) + digitos)
        self.numero = None
        if len(self.numeros) == 2:
            self.visto = True

    def termina(self):
        if self.numero is not None and (self.numero[1] or self.numero[2]):
            self.fecha_numero()
        self.visto = True

    def linha(self):
        """The short line that reads as the whole would, and the line's first bytes."""
        self.termina()
        if self.tipo not in (b"p", b"e"):
            return self.cabeca, self.cabeca
        inicio = b"p w" if self.palavra else self.tipo
        return inicio + b"".join(b" " + n for n in self.numeros), self.cabeca


def linhas_de(caminho, longa=None):
    """The lines of a file, numbered from 1, without their newline, with their first bytes:
    (number, line, head). A line is held whole while it is at most LONGA bytes longer than what
    is left of the block in which it starts; a longer one is given by longa(), a ResumoDeLinha,
    or, when longa is None, held up to LONGA_COR bytes and refused beyond. Also the file's identity when it was opened, then when its
    end was read (the last item, as (None, identity, identity))."""
    arquivo, identidade = abre(caminho)
    maximo = LONGA if longa is not None else LONGA_COR
    numero = 0
    resto = b""  # the start of a line that the last block left unfinished
    resumo = None  # the line that outgrew LONGA, as it streams
    with arquivo:
        while True:
            try:
                bloco = arquivo.read(BLOCO)
            except OSError as erro:
                raise Falha(f"{caminho}, line {numero + 1}: cannot be read ({erro.strerror})") \
                    from None
            if not bloco:
                break
            partes = bloco.split(b"\n")
            fim = partes.pop()  # what follows the block's last newline: a line unfinished
            if partes:
                numero += 1
                if resumo is not None:
                    resumo.acrescenta(partes[0])
                    yield (numero,) + resumo.linha()
                    resumo = None
                else:
                    linha = resto + partes[0]
                    yield numero, linha, linha
                resto = b""
                for linha in itertools.islice(partes, 1, None):
                    numero += 1
                    yield numero, linha, linha
            del partes
            if resumo is not None:
                resumo.acrescenta(fim)
            elif len(resto) + len(fim) <= maximo:
                resto += fim
            elif longa is None:
                raise Falha(f"{caminho}, line {numero + 1}: longer than {maximo} bytes")
            else:
                resumo = longa()
                resumo.acrescenta(resto)
                resumo.acrescenta(fim)
                resto = b""
        if resumo is not None:
            yield (numero + 1,) + resumo.linha()
        elif resto:
            yield numero + 1, resto, resto
        depois = os.fstat(arquivo.fileno())
    yield None, identidade, (depois.st_dev, depois.st_ino, depois.st_size, depois.st_mtime_ns)


def mostra(texto):
    """A line's text for a message, on one line and short."""
    curto = texto[:40].decode("utf-8", "replace")
    return repr(curto + ("..." if len(texto) > 40 else ""))


def le_problema(caminho, numero, linha, cabeca):
    """The vertex count N of the problem line."""
    if not linha.startswith(b"p"):
        raise Falha(f'{caminho}, line {numero}: expected the problem line "p FORMAT N M", '
                    f"found {mostra(cabeca)}")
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
    """N, then the edges (v, w, line number) of a DIMACS file, loops left out, as they stream;
    last, the file's identity when opened and at its end."""
    n = None
    for numero, linha, cabeca in linhas_de(caminho, ResumoDeLinha):
        if numero is None:
            if n is None:
                raise Falha(f'{caminho}: no problem line "p FORMAT N M"')
            yield linha, cabeca
            return
        linha = linha.split(b"\0", 1)[0]  # a line ends, for quilvar's scan, at a NUL byte
        cabeca = cabeca.split(b"\0", 1)[0]
        if n is None:
            if not linha.startswith(b"c"):
                n = le_problema(caminho, numero, linha, cabeca)
                yield n
            continue
        if not linha.startswith(b"e"):
            continue
        rapida = ARESTA_SIMPLES.match(linha)
        if rapida is not None:
            v, w = int(rapida.group(1)), int(rapida.group(2))
            if 1 <= v <= n and 1 <= w <= n:
                if v != w:
                    yield v, w, numero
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
            yield v, w, numero


def conta_grafo(caminho):
    """N, the number of edge lines (loops left out) and the file's identity: the first reading,
    which finds every fault of the graph."""
    leitura = le_grafo(caminho)
    n = next(leitura)
    arestas = 0
    for item in leitura:
        if len(item) == 2:
            return n, arestas, item
        arestas += 1
    raise AssertionError("le_grafo ends with the identity")


def le_coloracao(caminho, n):
    """The colour of each vertex 1..n: by vertex, the colour's index in the list of distinct
    colours, and that list. Held in two arrays when the file is large enough to colour every
    vertex (a line "v c" takes at least 4 bytes, the last 3); else only what the file gives is
    held, so a graph of 2^31 - 1 vertices costs what its colouring's lines hold."""
    arquivo, (_, _, tamanho, _) = abre(caminho)
    arquivo.close()
    porVertice = 4 * n <= tamanho + 1
    if porVertice:
        indiceDe = array.array("i", [-1]) * (n + 1)
        linhaDe = array.array("q", [0]) * (n + 1)
    else:
        indiceDe, linhaDe = {}, {}
    cores = []
    indiceDaCor = {}
    dados = 0
    for numero, linha, _ in linhas_de(caminho):
        if numero is None:
            break
        campos = LINHA_COR.fullmatch(linha)
        if campos is None:
            raise Falha(f'{caminho}, line {numero}: not a line "vertex colour": {mostra(linha)}')
        v, c = inteiro(campos.group(1)), cor_de(campos.group(2))
        if not 1 <= v <= n:
            raise Falha(f"{caminho}, line {numero}: vertex {escrito(campos.group(1))} "
                        f"outside 1..{n}")
        if indiceDe[v] >= 0 if porVertice else v in indiceDe:
            raise Falha(f"{caminho}, line {numero}: vertex {v} given a second time "
                        f"(first on line {linhaDe[v]})")
        if c.startswith("-"):
            raise Falha(f"{caminho}, line {numero}: vertex {v} has the negative colour "
                        f"{escrito(campos.group(2))}")
        if c not in indiceDaCor:
            indiceDaCor[c] = len(cores)
            cores.append(c)
        linhaDe[v] = numero
        indiceDe[v] = indiceDaCor[c]
        dados += 1
    if dados < n:
        # Every vertex given lies in 1..n and once: the lowest vertex without a colour.
        if porVertice:
            ausente = next(v for v in range(1, n + 1) if indiceDe[v] < 0)
        else:
            ausente = 1
            for v in sorted(indiceDe):
                if v != ausente:
                    break
                ausente += 1
        raise Falha(f"{caminho}: vertex {ausente} has no colour")
    return indiceDe, cores


USO = """usage: tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]... [-- GRAPH ...]...
Checks each COLOURING ("v c" lines, c from 0) against the DIMACS file GRAPH and its colours
against COUNT; one line for each, in order, up to the first that fails. After "--", another
GRAPH and its colourings, in the same process.
  -h, --help  print this text"""


def verifica(grafo, coloracao, contagem):
    """The line that says the colouring holds; raises Falha with the first fault. contagem is the
    count as its digits, compared as written, as the colours are (cor_de)."""
    linhas = []
    verifica_grupo(grafo, [(coloracao, contagem)], linhas)
    return linhas[0]


def verifica_grupo(grafo, pares, linhas):
    """Appends to linhas the line of each pair (COLOURING, COUNT) against grafo, in order;
    raises Falha with the first fault, after the lines of the pairs before it. The graph is read
    twice, for all the pairs at once: first for its faults and counts, then, once the colourings
    are held, for conflicts, each colouring's first conflict kept."""
    n, arestas, identidade = conta_grafo(grafo)
    coloracoes, falha = [], None
    for coloracao, _ in pares:
        try:
            coloracoes.append(le_coloracao(coloracao, n))
        except Falha as erro:
            falha = erro
            break
    conflito = [None] * len(coloracoes)  # the first conflict of each colouring
    vivas = list(range(len(coloracoes)))  # the colourings without a conflict yet
    leitura = le_grafo(grafo)
    next(leitura)
    for item in leitura:
        if len(item) == 2:
            if len({*identidade, *item}) != 1:
                raise Falha(f"{grafo}: changed while it was read")
            break
        if not vivas:
            continue
        v, w, numero = item
        for i in vivas:
            cor, cores = coloracoes[i]
            if cor[v] == cor[w]:
                conflito[i] = Falha(f"{grafo}, line {numero}: edge {v} {w} joins two vertices "
                                    f"of colour {cores[cor[v]]}")
        vivas = [i for i in vivas if conflito[i] is None]
    for i, ((coloracao, contagem), (_, cores)) in enumerate(zip(pares, coloracoes)):
        if conflito[i] is not None:
            raise conflito[i]
        if str(len(cores)) != cor_de(contagem.encode("ascii")):
            raise Falha(f"{coloracao}: {len(cores)} distinct colours, not the "
                        f"{escrito(contagem.encode('ascii'))} given")
        linhas.append(f"{coloracao}: a proper colouring of {grafo}: {n} vertices, {arestas} "
                      f"edge lines, {len(cores)} colours")
    if falha is not None:
        raise falha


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
        linhas.append(str(falha))
        status = 1
    except MemoryError:
        linhas.append("out of memory")
        status = 1
    linha = "\n".join(f"verifica_coloracao: {texto}" for texto in linhas)
    try:
        if sys.stdout is None:  # started with standard output closed
            raise OSError(0, "standard output is closed")
        print(linha, flush=True)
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
