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
the file, a table of what the file gives), and again beside the other colourings (below). GRAPH
streams through a block of 1 MiB, twice (once for its faults and its counts, then for the
conflicts, as quilvar reads it twice), and must stay the same file, of the same size and time,
between the two: a line of any length costs bounded memory, since a line longer than 64 KiB is
not held but parsed as it streams. A line of COLOURING longer than 64 KiB is refused. Running
out of memory gives one line and status 1.

The whole lines of a block are taken 64 KiB at a time: when each of them is plain, "e", blanks,
a number within 1..N, blanks, a number within 1..N and blanks at most, the piece is split and
its numbers read at once (looked up in a table of the decimals of 1..N when N is at most 65536,
else converted), and its edges are checked against every colouring at once, the colourings
being held a second time side by side, one record per vertex (one to four bytes per colouring,
and some 40 bytes of Python's own); a piece with a line of any other kind, or one in which an
edge joins two vertices of one colour, is read one line at a time, so that the fault found, and
its line, are those that a reading one line at a time finds. What a check costs is then mostly
the splitting and the reading of the numbers, twice: the ten colourings of data/DSJC1000.5.col
take about a quarter of the time that a reading one line at a time took.

Given several pairs COLOURING COUNT after GRAPH, it holds all of them and reads GRAPH twice
for all at once, printing one line for each, in order, up to the first that fails; after "--",
another GRAPH and its pairs, in the same process.
"""

import array
import itertools
import operator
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


def linhas_de(caminho, longa=None, corpos=False):
    """The lines of a file, numbered from 1, without their newline, with their first bytes:
    (number, line, head). A line is held whole while it is at most LONGA bytes longer than what
    is left of the block in which it starts; a longer one is given by longa(), a ResumoDeLinha,
    or, when longa is None, held up to LONGA_COR bytes and refused beyond. With corpos, the
    whole lines that a block holds after its first are given as one item, (number of the first,
    their bytes each with its newline, None), rather than one by one. Also the file's identity
    when it was opened, then when its end was read (the last item, as (None, identity,
    identity))."""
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
            if corpos:
                primeira = bloco.find(b"\n")
                ultima = bloco.rfind(b"\n") + 1
                partes = [bloco[:primeira]] if primeira >= 0 else []
                fim = bloco[ultima:]  # what follows the block's last newline: a line unfinished
            else:
                partes = bloco.split(b"\n")
                fim = partes.pop()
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
                if corpos and primeira + 1 < ultima:
                    corpo = bloco[primeira + 1:ultima]
                    yield numero + 1, corpo, None
                    numero += corpo.count(b"\n")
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


def aresta(caminho, n, numero, linha):
    """The edge (v, w) of a line after the problem line, None for a line that adds nothing or a
    loop; raises Falha for an end outside 1..n."""
    linha = linha.split(b"\0", 1)[0]  # a line ends, for quilvar's scan, at a NUL byte
    if not linha.startswith(b"e"):
        return None
    rapida = ARESTA_SIMPLES.match(linha)
    if rapida is not None:
        v, w = int(rapida.group(1)), int(rapida.group(2))
        if 1 <= v <= n and 1 <= w <= n:
            return (v, w) if v != w else None
    primeiro = NUMERO.match(linha, 1)
    if primeiro is None:
        return None
    v = inteiro(primeiro.group(1))
    if not INT_MIN <= v <= INT_MAX:
        raise Falha(f"{caminho}, line {numero}: vertex {escrito(primeiro.group(1))} "
                    f"outside 1..{n}")
    segundo = NUMERO.match(linha, primeiro.end())
    if segundo is None:
        return None
    w = inteiro(segundo.group(1))
    for ponta in (primeiro, segundo):
        if not 1 <= inteiro(ponta.group(1)) <= n:
            raise Falha(f"{caminho}, line {numero}: vertex {escrito(ponta.group(1))} "
                        f"outside 1..{n}")
    return (v, w) if v != w else None


def arestas_das_linhas(caminho, n, numero, texto):
    """The edges (v, w, line number) of whole lines after the problem line, each with its
    newline, the first numbered numero: each line read by aresta."""
    for linha in texto.split(b"\n")[:-1]:
        ponta = aresta(caminho, n, numero, linha)
        if ponta is not None:
            yield ponta + (numero,)
        numero += 1


PEDACO = 1 << 16  # the bytes of whole lines that arestas_simples takes at a time


class LinhasSimples:
    """Whole lines after the problem line, each "e v w", that arestas_simples read at once: the
    number of the first, their bytes, and the ends of their edges, loops left out, in order."""

    def __init__(self, numero, texto, vs, ws):
        self.numero, self.texto, self.vs, self.ws = numero, texto, vs, ws


NUMEROS = 1 << 16  # up to this vertex count, plain lines' numbers are looked up, not converted


def numeros_de(n):
    """The vertices 1..n by their decimals without leading zeros, when n is at most NUMEROS (a
    look-up costs half a conversion, and its hit is within 1..n); else None."""
    return {str(v).encode("ascii"): v for v in range(1, n + 1)} if n <= NUMEROS else None


def arestas_simples(texto, n, numeros=None):
    """The ends (vs, ws) of the edges of whole lines, loops left out, when every line is "e",
    blanks, a number within 1..n, blanks, a number within 1..n, and blanks at most; else None.
    Such a line reads as aresta reads it, and a line of any other kind is left to aresta, so
    that its fault, or the edge it makes, is named as aresta names it. numeros, numeros_de(n),
    reads the numbers that it holds; the others are converted."""
    linhas = texto.count(b"\n")
    if not texto.startswith(b"e") or texto.count(b"\ne") != linhas - 1:
        return None
    # Every line starts with "e", a non-digit: when the fields are three a line, the first of
    # each three "e" and all the others digits, the first field of a line can only be one of
    # the L fields at 0, 3, ..., 3L - 3, and the L lines take them all: each line is "e v w".
    campos = texto.split()
    if len(campos) != 3 * linhas or campos[0::3].count(b"e") != linhas:
        return None
    vs, ws = campos[1::3], campos[2::3]
    if not (b"".join(vs).isdigit() and b"".join(ws).isdigit()):
        return None
    lidas = None
    if numeros is not None:
        try:
            lidas = list(map(numeros.__getitem__, vs)), list(map(numeros.__getitem__, ws))
        except KeyError:  # a number with leading zeros, or outside 1..n
            pass
    if lidas is None:
        try:
            lidas = list(map(int, vs)), list(map(int, ws))
        except ValueError:  # a number past the digits that Python converts
            return None
        if 0 in lidas[0] or 0 in lidas[1] or max(max(lidas[0]), max(lidas[1])) > n:
            return None
    vs, ws = lidas
    if any(map(operator.eq, vs, ws)):
        fora = list(map(operator.ne, vs, ws))
        vs, ws = list(itertools.compress(vs, fora)), list(itertools.compress(ws, fora))
    return vs, ws


def le_grafo(caminho):
    """N, then the edges of a DIMACS file, loops left out, as they stream: one by one, as
    (v, w, line number), or a piece of plain lines at a time, as LinhasSimples; last, the
    file's identity when opened and at its end."""
    n = None
    for numero, linha, cabeca in linhas_de(caminho, ResumoDeLinha, corpos=True):
        if numero is None:
            if n is None:
                raise Falha(f'{caminho}: no problem line "p FORMAT N M"')
            yield linha, cabeca
            return
        if cabeca is not None:  # one line
            if n is None:
                linha = linha.split(b"\0", 1)[0]  # a line ends, for quilvar's scan, at a NUL
                if not linha.startswith(b"c"):
                    n = le_problema(caminho, numero, linha, cabeca.split(b"\0", 1)[0])
                    numeros = numeros_de(n)
                    yield n
            else:
                ponta = aresta(caminho, n, numero, linha)
                if ponta is not None:
                    yield ponta + (numero,)
            continue
        # The whole lines of a block: those up to the problem line one by one, the others a
        # piece at a time.
        inicio = 0
        while n is None and inicio < len(linha):
            fim = linha.index(b"\n", inicio)
            texto = linha[inicio:fim].split(b"\0", 1)[0]
            if not texto.startswith(b"c"):
                n = le_problema(caminho, numero, texto, texto)
                numeros = numeros_de(n)
                yield n
            numero += 1
            inicio = fim + 1
        while inicio < len(linha):
            fim = linha.find(b"\n", inicio + PEDACO) + 1 or len(linha)
            pedaco = linha[inicio:fim]
            simples = arestas_simples(pedaco, n, numeros)
            if simples is not None:
                yield LinhasSimples(numero, pedaco, *simples)
            else:
                yield from arestas_das_linhas(caminho, n, numero, pedaco)
            numero += pedaco.count(b"\n")
            inicio = fim


def conta_grafo(caminho):
    """N, the number of edge lines (loops left out) and the file's identity: the first reading,
    which finds every fault of the graph."""
    leitura = le_grafo(caminho)
    n = next(leitura)
    arestas = 0
    for item in leitura:
        if isinstance(item, LinhasSimples):
            arestas += len(item.vs)
        elif len(item) == 2:
            return n, arestas, item
        else:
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


class LadoALado:
    """The colourings' indices of each vertex side by side, as one record of bytes, colouring i
    in the field of largura bytes at i x largura (one byte when no colouring has more than 256
    colours, two up to 65536, else four), so that the edges of plain lines are checked against
    every colouring at once: the records of their ends, joined, XORed as two integers, hold a
    zero field exactly where an edge joins two vertices of one colour. The records are None
    when a colouring is held by a table rather than by vertex (a file too short to colour every
    vertex, which fails anyway), and every piece is then looked at one edge at a time."""

    def __init__(self, coloracoes, n):
        self.registros = None
        if not coloracoes or not all(isinstance(cor, array.array) for cor, _ in coloracoes):
            return
        maior = max(len(cores) for _, cores in coloracoes)
        self.largura = 1 if maior <= 1 << 8 else 2 if maior <= 1 << 16 else 4
        self.tamanho = self.largura * len(coloracoes)
        registros = bytearray(self.tamanho * (n + 1))
        # The low largura bytes of each index's four hold it whole; vertex 0, never an end,
        # holds -1, and any bytes do for it.
        baixo = 0 if sys.byteorder == "little" else 4 - self.largura
        for i, (cor, _) in enumerate(coloracoes):
            bytes_ = cor.tobytes()
            for b in range(self.largura):
                registros[i * self.largura + b::self.tamanho] = bytes_[baixo + b::4]
        registros = bytes(registros)
        self.registros = [registros[k:k + self.tamanho]
                          for k in range(0, len(registros), self.tamanho)]

    def conflita(self, vs, ws, vivas):
        """Whether an edge (vs[k], ws[k]) joins two vertices of one colour in a colouring of
        vivas; True, to be looked at one edge at a time, without the records."""
        if self.registros is None:
            return True
        # With U a 1 at the lowest bit of each field of vivas and A a 1 at its highest, (x - U)
        # & ~x & A is 0 exactly when no such field of x is 0. A field f that is not 0 gives
        # f - 1 without a borrow, and f - 1 has its highest bit only if f has it, so not ~f;
        # the lowest field that is 0 takes no borrow from below and becomes all ones, its
        # highest bit set in both. The fields of the other colourings are neither taken from
        # nor looked at, and take a borrow only from a field of vivas below them that is 0.
        um, alto = bytearray(self.tamanho), bytearray(self.tamanho)
        for i in vivas:
            um[i * self.largura] = 1
            alto[(i + 1) * self.largura - 1] = 0x80
        um = int.from_bytes(bytes(um) * len(vs), "little")
        alto = int.from_bytes(bytes(alto) * len(vs), "little")
        x = (int.from_bytes(b"".join(map(self.registros.__getitem__, vs)), "little")
             ^ int.from_bytes(b"".join(map(self.registros.__getitem__, ws)), "little"))
        return ((x - um) & ~x & alto) != 0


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
    lado = LadoALado(coloracoes, n)
    leitura = le_grafo(grafo)
    next(leitura)
    for item in leitura:
        if isinstance(item, LinhasSimples):
            if not vivas or not lado.conflita(item.vs, item.ws, vivas):
                continue
            # A conflict among these lines: found, with its line, as one line at a time finds it.
            pontas = arestas_das_linhas(grafo, n, item.numero, item.texto)
        elif len(item) == 2:
            if len({*identidade, *item}) != 1:
                raise Falha(f"{grafo}: changed while it was read")
            break
        else:
            pontas = (item,)
        for v, w, numero in pontas:
            if not vivas:
                break
            for i in vivas:
                cor, cores = coloracoes[i]
                if cor[v] == cor[w]:
                    conflito[i] = Falha(f"{grafo}, line {numero}: edge {v} {w} joins two "
                                        f"vertices of colour {cores[cor[v]]}")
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
