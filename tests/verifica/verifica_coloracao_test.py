#!/usr/bin/env python3
"""The colouring checker against tiny hand-made files, one case a row: each file of
tests/coloracoes is named for what is wrong with it, and the line the checker must print is
worked out by hand from the file.

    verifica_coloracao_test.py [CHECKER]

CHECKER is tools/verifica_coloracao.py by default. The checker runs in tests/coloracoes, so that
it names the files as the table does; it only reads there.
"""

import array
import contextlib
import glob
import importlib.util
import io
import os
import random
import resource
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
COLORACOES = os.path.join(AQUI, "..", "coloracoes")
VERIFICADOR = os.path.join(AQUI, "..", "..", "tools", "verifica_coloracao.py")

# grafo.col has the edges 1-2 (line 4), 2-3 (line 5), 3-1 (line 6, text after the numbers),
# 4-3 (line 12) and 3-4 (line 13); the loop 2-2 (line 11) is dropped, and 1-4 appears only in
# comments and in lines that add nothing (lines 2, 7, 8, 9), as does the lone "e 4" (line 10).
CASOS = [
    # (case, graph, colouring, count, status, line printed)
    ("proper", "grafo.col", "propria.txt", "3", 0,
     "verifica_coloracao: propria.txt: a proper colouring of grafo.col: 4 vertices, "
     "5 edge lines, 3 colours"),
    ("proper, colours not numbered 0..k-1", "grafo.col", "cores-nao-contiguas.txt", "3", 0,
     "verifica_coloracao: cores-nao-contiguas.txt: a proper colouring of grafo.col: "
     "4 vertices, 5 edge lines, 3 colours"),
    ("proper, colours of 25 digits that differ only in the last", "grafo.col",
     "cores-longas.txt", "3", 0,
     "verifica_coloracao: cores-longas.txt: a proper colouring of grafo.col: 4 vertices, "
     "5 edge lines, 3 colours"),
    ("conflict", "grafo.col", "conflito.txt", "3", 1,
     "verifica_coloracao: grafo.col, line 4: edge 1 2 joins two vertices of colour 0"),
    ("conflict only on an edge given twice, first in the other order", "grafo.col",
     "conflito-so-na-aresta-repetida-em-ordem-inversa.txt", "3", 1,
     "verifica_coloracao: grafo.col, line 12: edge 4 3 joins two vertices of colour 2"),
    ("conflict on a line with text after the numbers", "grafo.col",
     "conflito-na-linha-com-texto.txt", "2", 1,
     "verifica_coloracao: grafo.col, line 6: edge 3 1 joins two vertices of colour 0"),
    ("missing vertex", "grafo.col", "vertice-ausente.txt", "2", 1,
     "verifica_coloracao: vertice-ausente.txt: vertex 3 has no colour"),
    ("missing vertex, in a file long enough to colour every vertex", "e-colado-ao-numero.col",
     "caminho-sem-o-2.txt", "2", 1, "verifica_coloracao: caminho-sem-o-2.txt: vertex 2 has no "
                                     "colour"),
    ("vertex given twice", "grafo.col", "vertice-repetido.txt", "3", 1,
     "verifica_coloracao: vertice-repetido.txt, line 4: vertex 2 given a second time "
     "(first on line 2)"),
    ("vertex above n", "grafo.col", "vertice-acima-de-n.txt", "3", 1,
     "verifica_coloracao: vertice-acima-de-n.txt, line 5: vertex 5 outside 1..4"),
    ("vertex 0", "grafo.col", "vertice-zero.txt", "3", 1,
     "verifica_coloracao: vertice-zero.txt, line 1: vertex 0 outside 1..4"),
    ("malformed line", "grafo.col", "linha-malformada.txt", "3", 1,
     "verifica_coloracao: linha-malformada.txt, line 3: not a line \"vertex colour\": "
     "'3 dois'"),
    ("blank line", "grafo.col", "linha-em-branco.txt", "3", 1,
     "verifica_coloracao: linha-em-branco.txt, line 3: not a line \"vertex colour\": ''"),
    ("negative colour", "grafo.col", "cor-negativa.txt", "3", 1,
     "verifica_coloracao: cor-negativa.txt, line 3: vertex 3 has the negative colour -1"),
    ("count too high", "grafo.col", "propria.txt", "4", 1,
     "verifica_coloracao: propria.txt: 3 distinct colours, not the 4 given"),
    ("count too low", "grafo.col", "propria.txt", "2", 1,
     "verifica_coloracao: propria.txt: 3 distinct colours, not the 2 given"),
    ("edge end outside 1..n in the graph", "aresta-fora-do-intervalo.col", "propria.txt", "3", 1,
     "verifica_coloracao: aresta-fora-do-intervalo.col, line 3: vertex 4 outside 1..3"),
    ("a graph of 2^31 - 1 vertices, only the first coloured", "vertices-ate-int-max.col",
     "so-o-vertice-1.txt", "1", 1,
     "verifica_coloracao: so-o-vertice-1.txt: vertex 2 has no colour"),
    ("a count of 5001 digits, leading zeros", "grafo.col", "propria.txt", "0" * 5000 + "3", 0,
     "verifica_coloracao: propria.txt: a proper colouring of grafo.col: 4 vertices, "
     "5 edge lines, 3 colours"),
    ("a count of 30 digits", "grafo.col", "propria.txt", "1" * 30, 1,
     "verifica_coloracao: propria.txt: 3 distinct colours, not the 111111111111111111111111... "
     "given"),
    ("a device as the graph", "/dev/zero", "propria.txt", "3", 1,
     "verifica_coloracao: /dev/zero: not a regular file"),
    ("graph without a problem line", "sem-linha-de-problema.col", "propria.txt", "3", 1,
     "verifica_coloracao: sem-linha-de-problema.col: no problem line \"p FORMAT N M\""),
    # Read as quilvar reads them (tools/run.sh on each file): it refuses the first three for the
    # same cause (the edge count is 2^64 + 5, which a count kept in 64 bits would take for 5),
    # and colours the last two as the path 1-2-3 (2 colours).
    ("a NUL in the problem line before its vertex count", "nul-na-linha-de-problema.col",
     "caminho-propria.txt", "2", 1,
     "verifica_coloracao: nul-na-linha-de-problema.col, line 2: problem line without the "
     "vertex count"),
    ("an edge count past 64 bits", "arestas-alem-de-64-bits.col", "caminho-propria.txt", "2", 1,
     "verifica_coloracao: arestas-alem-de-64-bits.col, line 1: edge count "
     "18446744073709551621 does not fit an int"),
    ("a vertex count past INT_MAX", "vertices-alem-de-int-max.col", "caminho-propria.txt", "2",
     1, "verifica_coloracao: vertices-alem-de-int-max.col, line 1: vertex count 2147483648 not "
        "within 1..2147483647"),
    ("leading zeros past 20 digits, proper", "zeros-alem-de-20-digitos.col",
     "caminho-propria.txt", "2", 0,
     "verifica_coloracao: caminho-propria.txt: a proper colouring of "
     "zeros-alem-de-20-digitos.col: 3 vertices, 2 edge lines, 2 colours"),
    ("leading zeros past 20 digits, a conflict", "zeros-alem-de-20-digitos.col",
     "caminho-conflito-2-3.txt", "2", 1,
     "verifica_coloracao: zeros-alem-de-20-digitos.col, line 3: edge 2 3 joins two vertices "
     "of colour 1"),
    ("\"e1 2\" is an edge, proper", "e-colado-ao-numero.col", "caminho-propria.txt", "2", 0,
     "verifica_coloracao: caminho-propria.txt: a proper colouring of e-colado-ao-numero.col: "
     "3 vertices, 2 edge lines, 2 colours"),
    ("\"e1 2\" is an edge, a conflict", "e-colado-ao-numero.col", "caminho-conflito.txt", "2",
     1, "verifica_coloracao: e-colado-ao-numero.col, line 2: edge 1 2 joins two vertices of "
        "colour 0"),
]

MIB = 1 << 20
# Lines longer than the checker's block of 1 MiB, each of a kind: a comment; a problem line
# whose blanks, format word and leading zeros run for megabytes; edge lines whose blanks, zeros
# and text after the numbers do; one cut by a NUL before its second number (it adds nothing);
# and one whose second end has 26 digits and more, outside 1..3.
LONGAS = [
    b"c" + b"x" * (3 * MIB),
    b"p" + b" " * (2 * MIB) + b"e" * MIB + b"\t" * MIB + b"0" * (2 * MIB) + b"3 " + b"0" * MIB
    + b"2",
    b"e" + b" " * (2 * MIB) + b"0" * (3 * MIB) + b"1" + b"\t" * MIB + b"2" + b"x" * (2 * MIB),
    b"e 2 " + b"0" * (2 * MIB) + b"3 " + b"9" * MIB,
    b"e 1" + b" " * (2 * MIB) + b"\0 3" + b" " * MIB,
]


def LimiteDeMemoria(mebibytes):
    """A preexec_fn that holds the checker's address space to the mebibytes given."""
    def limita():
        resource.setrlimit(resource.RLIMIT_AS, (mebibytes * MIB, mebibytes * MIB))
    return limita


def GigabyteNoMaximo():
    """The checker's address space held to 1 GiB: a tiny file never needs more, whatever the
    vertex count of its problem line."""
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


# The checker's blocks, pieces of plain lines and vertex count up to which their numbers are
# looked up: its own, and smaller ones, so that lines cross blocks and pieces everywhere.
LEITURAS = ((1 << 20, 1 << 16, 1 << 16), (64, 16, 0), (100, 1, 1 << 16), (7, 40, 0))


def carrega_verificador():
    """The checker as a module, to be run in this process with blocks of another size."""
    especificacao = importlib.util.spec_from_file_location("verifica", VERIFICADOR)
    modulo = importlib.util.module_from_spec(especificacao)
    especificacao.loader.exec_module(modulo)
    return modulo


def roda_no_processo(modulo, argumentos, bloco, pedaco, numeros):
    """What the checker prints and its status, reading in blocks of bloco bytes, taking the
    plain lines pedaco bytes at a time, and looking up their numbers up to numeros vertices."""
    modulo.BLOCO, modulo.PEDACO, modulo.NUMEROS = bloco, pedaco, numeros
    saida = io.StringIO()
    with contextlib.redirect_stdout(saida):
        status = modulo.main(argumentos)
    return saida.getvalue(), status


class VerificaColoracao(unittest.TestCase):
    def test_casos(self):
        for caso, grafo, coloracao, contagem, status, linha in CASOS:
            with self.subTest(caso):
                feito = subprocess.run(
                    [sys.executable, VERIFICADOR, grafo, coloracao, contagem], cwd=COLORACOES,
                    capture_output=True, text=True, timeout=30, preexec_fn=GigabyteNoMaximo)
                self.assertEqual(feito.stdout, linha + "\n")
                self.assertEqual(feito.stderr, "")
                self.assertEqual(feito.returncode, status)

    def test_um_fifo_e_recusado_sem_esperar(self):
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            fifo = os.path.join(pasta, "fifo")
            os.mkfifo(fifo)
            for grafo, coloracao in ((fifo, "propria.txt"), ("grafo.col", fifo)):
                with self.subTest(grafo=grafo, coloracao=coloracao):
                    feito = subprocess.run([sys.executable, VERIFICADOR, grafo, coloracao, "3"],
                                           cwd=COLORACOES, capture_output=True, text=True,
                                           timeout=30)
                    self.assertEqual(feito.stdout,
                                     f"verifica_coloracao: {fifo}: not a regular file\n")
                    self.assertEqual(feito.returncode, 1)

    def test_um_resultado_que_nao_se_escreve(self):
        with open("/dev/full", "w") as cheio:
            feito = subprocess.run(
                [sys.executable, VERIFICADOR, "grafo.col", "propria.txt", "3"], cwd=COLORACOES,
                stdout=cheio, stderr=subprocess.PIPE, text=True, timeout=30)
        self.assertEqual(feito.stderr, "verifica_coloracao: the result could not be written "
                         "(No space left on device)\n")
        self.assertEqual(feito.returncode, 1)
        feito = subprocess.run(
            [sys.executable, VERIFICADOR, "grafo.col", "propria.txt", "3"], cwd=COLORACOES,
            stderr=subprocess.PIPE, text=True, timeout=30, preexec_fn=lambda: os.close(1))
        self.assertEqual(feito.stderr, "verifica_coloracao: the result could not be written "
                         "(standard output is closed)\n")
        self.assertEqual(feito.returncode, 1)

    def roda(self, pasta, grafo, coloracao, contagem, limite):
        return subprocess.run([sys.executable, VERIFICADOR, grafo, coloracao, contagem],
                              cwd=pasta, capture_output=True, text=True, timeout=60,
                              preexec_fn=LimiteDeMemoria(limite))

    def test_linhas_longas_em_memoria_limitada(self):
        """Lines of megabytes, each crossing the checker's blocks, read as the short ones, in
        64 MiB of address space; and a comment of 80 MiB, which a checker that held the file
        could not hold there."""
        casos = [
            # (case, lines, colouring, status, line printed)
            ("proper", LONGAS, "caminho-propria.txt", 0,
             "verifica_coloracao: caminho-propria.txt: a proper colouring of g.col: 3 vertices, "
             "2 edge lines, 2 colours"),
            ("a conflict on a line of megabytes", LONGAS, "caminho-conflito-2-3.txt", 1,
             "verifica_coloracao: g.col, line 4: edge 2 3 joins two vertices of colour 1"),
            ("a vertex of a million digits", LONGAS[:3] + [b"e 1 " + b"0" * MIB + b"4" * MIB], 
             "caminho-propria.txt", 1,
             "verifica_coloracao: g.col, line 4: vertex 000000000000000000000000... "
             "outside 1..3"),
            ("a comment of 80 MiB", [b"c" * (80 * MIB)] + LONGAS[1:], "caminho-propria.txt", 0,
             "verifica_coloracao: caminho-propria.txt: a proper colouring of g.col: 3 vertices, "
             "2 edge lines, 2 colours"),
        ]
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            for nome in ("caminho-propria.txt", "caminho-conflito-2-3.txt"):
                with open(os.path.join(COLORACOES, nome), "rb") as origem, \
                        open(os.path.join(pasta, nome), "wb") as copia:
                    copia.write(origem.read())
            for caso, linhas, coloracao, status, linha in casos:
                with self.subTest(caso):
                    with open(os.path.join(pasta, "g.col"), "wb") as grafo:
                        for texto in linhas:
                            grafo.write(texto + b"\n")
                    feito = self.roda(pasta, "g.col", coloracao, "2", 64)
                    self.assertEqual(feito.stdout, linha + "\n")
                    self.assertEqual(feito.stderr, "")
                    self.assertEqual(feito.returncode, status)

    def test_linhas_lidas_em_pedacos(self):
        """Every graph of tests/coloracoes and tests/entradas, read in blocks of a few bytes with
        every line longer than the block parsed as it streams, gives what it gives read whole:
        the line that streams reads as the whole line reads."""
        especificacao = importlib.util.spec_from_file_location("verifica", VERIFICADOR)
        modulo = importlib.util.module_from_spec(especificacao)
        especificacao.loader.exec_module(modulo)

        def verifica(argumentos, bloco, longa):
            modulo.BLOCO, modulo.LONGA = bloco, longa
            saida = io.StringIO()
            with contextlib.redirect_stdout(saida):
                status = modulo.main(argumentos)
            return saida.getvalue(), status

        grafos = sorted(glob.glob(os.path.join(COLORACOES, "*.col")) +
                        glob.glob(os.path.join(AQUI, "..", "entradas", "*.col")))
        self.assertGreater(len(grafos), 40)
        for grafo in grafos:
            for coloracao in ("caminho-propria.txt", "caminho-conflito.txt", "propria.txt"):
                argumentos = [grafo, os.path.join(COLORACOES, coloracao), "2"]
                inteira = verifica(argumentos, 1 << 20, 1 << 16)
                for bloco, longa in ((1, 0), (3, 1), (7, 2), (64, 40)):
                    with self.subTest(grafo=os.path.basename(grafo), coloracao=coloracao,
                                      bloco=bloco):
                        self.assertEqual(verifica(argumentos, bloco, longa), inteira)

    def test_linhas_simples_aos_pedacos(self):
        """The path 1-2-...-60, one plain line "e v v+1" a vertex (line v + 1), with one line of
        another kind put in at every place in turn, read in blocks and pieces of a few bytes and
        whole: each line is read as its kind reads, whatever block or piece it falls in, and a
        fault or a conflict is named by its line. A, v mod 3, is proper also with the edge 1-3;
        B, v mod 2, is proper on the path and not with 1-3 (both ends of colour 1)."""
        n = 60
        tipos = [
            # (kind, line, the edge it adds (1-3) or not, or the fault it makes after "vertex ")
            ("a comment", b"c e 1 3", False, None),
            ("text after the numbers", b"e 1 3 x", True, None),
            ("a blank before the e", b" e 1 3", False, None),
            ("the e without a blank", b"e1 3", True, None),
            ("the e without a blank, three numbers", b"e1 3 4", True, None),
            ("leading zeros", b"e 001 0003", True, None),
            ("tabs and a CR", b"e\t1\t3\r", True, None),
            ("a plus sign", b"e +1 3", True, None),
            ("a loop", b"e 3 3", False, None),
            ("one number", b"e 3", False, None),
            ("a NUL after the numbers", b"e 1 3\0 4", True, None),
            ("a NUL between the numbers", b"e 1\0 3", False, None),
            ("a number of 5000 digits", b"e " + b"0" * 4999 + b"1 3", True, None),
            ("a vertex 0", b"e 0 3", False, "0 outside 1..60"),
            ("a vertex above n", b"e 3 61", False, "61 outside 1..60"),
            ("a plain line with a vertex above n", b"e 61 3", False, "61 outside 1..60"),
        ]
        modulo = carrega_verificador()
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            grafo, a, b = (os.path.join(pasta, nome) for nome in ("g.col", "a.txt", "b.txt"))
            for nome, modulo_de in ((a, 3), (b, 2)):
                with open(nome, "w") as arquivo:
                    arquivo.writelines(f"{v} {v % modulo_de}\n" for v in range(1, n + 1))
            caminho = [f"e {v} {v + 1}".encode() for v in range(1, n)]
            for tipo, linha, junta, falha in tipos:
                for lugar in range(len(caminho) + 1):
                    linhas = [b"p edge 60 59"] + caminho[:lugar] + [linha] + caminho[lugar:]
                    with open(grafo, "wb") as arquivo:
                        arquivo.write(b"\n".join(linhas) + b"\n")
                    numero = lugar + 2  # the line put in
                    if falha is not None:
                        esperadas = [f"{grafo}, line {numero}: vertex {falha}"]
                    else:
                        esperadas = [f"{a}: a proper colouring of {grafo}: 60 vertices, "
                                     f"{59 + junta} edge lines, 3 colours"]
                        esperadas.append(
                            f"{grafo}, line {numero}: edge 1 3 joins two vertices of colour 1"
                            if junta else f"{b}: a proper colouring of {grafo}: 60 vertices, "
                            "59 edge lines, 2 colours")
                    for bloco, pedaco, numeros in LEITURAS:
                        with self.subTest(tipo=tipo, lugar=lugar, bloco=bloco):
                            saida, status = roda_no_processo(
                                modulo, [grafo, a, "3", b, "2"], bloco, pedaco, numeros)
                            self.assertEqual(saida, "".join(
                                f"verifica_coloracao: {e}\n" for e in esperadas))
                            self.assertEqual(status, 0 if falha is None and not junta else 1)
            # Colouring C_k is v mod 2 up to k and v + 1 mod 2 after it: only the edge k k+1, on
            # line k + 1, joins two vertices of one colour, k mod 2.
            with open(grafo, "wb") as arquivo:
                arquivo.write(b"\n".join([b"p edge 60 59"] + caminho) + b"\n")
            for k in range(1, n):
                c = os.path.join(pasta, f"c{k}.txt")
                with open(c, "w") as arquivo:
                    arquivo.writelines(f"{v} {(v + (v > k)) % 2}\n" for v in range(1, n + 1))
                for bloco, pedaco, numeros in LEITURAS:
                    with self.subTest(conflito=k, bloco=bloco):
                        saida, status = roda_no_processo(modulo, [grafo, b, "2", c, "2", b, "2"],
                                                         bloco, pedaco, numeros)
                        self.assertEqual(saida, f"verifica_coloracao: {b}: a proper colouring of "
                                         f"{grafo}: 60 vertices, 59 edge lines, 2 colours\n"
                                         f"verifica_coloracao: {grafo}, line {k + 1}: edge {k} "
                                         f"{k + 1} joins two vertices of colour {k % 2}\n")
                        self.assertEqual(status, 1)

    def test_coloracoes_lado_a_lado(self):
        """The check of a piece's edges against every colouring at once, against a look at each
        edge and each colouring: fields of one, two and four bytes, each vertex coloured with a
        value whose bytes are among 0, 1, 0x7f, 0x80 and 0xff, or with that value but for one of
        its bytes, so that two ends differ in one byte or one bit only; up to nine colourings,
        all but three at most left out."""
        modulo = carrega_verificador()
        gerador = random.Random(5)
        bytes_ = (0, 1, 0x7F, 0x80, 0xFF)
        # The number of colours decides the width of a field; only its length is read.
        for cores, largura in ((256, 1), (1 << 16, 2), ((1 << 24) + 1, 3)):
            conflitos = 0
            for caso in range(150):
                base = [gerador.choice(bytes_) for _ in range(largura)]
                valores = []
                for _ in range(3):
                    outro = list(base)
                    outro[gerador.randrange(largura)] = gerador.choice(bytes_)
                    valores.append(int.from_bytes(bytes(outro), "little"))
                valores.append(int.from_bytes(bytes(base), "little"))
                n = gerador.randint(2, 8)
                m = gerador.randint(1, 9)
                coloracoes = [(array.array("i", [-1] + [gerador.choice(valores)
                                                        for _ in range(n)]), range(cores))
                              for _ in range(m)]
                vivas = sorted(gerador.sample(range(m), gerador.randint(1, min(m, 3))))
                arestas = [tuple(gerador.sample(range(1, n + 1), 2))
                           for _ in range(gerador.randint(1, 3))]
                vs, ws = [v for v, _ in arestas], [w for _, w in arestas]
                esperada = any(coloracoes[i][0][v] == coloracoes[i][0][w]
                               for i in vivas for v, w in arestas)
                conflitos += esperada
                with self.subTest(cores=cores, caso=caso):
                    lado = modulo.LadoALado(coloracoes, n)
                    self.assertEqual(lado.conflita(vs, ws, vivas), esperada)
            self.assertTrue(30 <= conflitos <= 120, conflitos)  # both answers, often

    def test_linhas_simples_de_muitas_cores(self):
        """A path of 70000 vertices, plain lines in blocks of 1 MiB, each vertex its own colour,
        more than two bytes hold: proper, then with 69999 and 70000 of one colour, a conflict on
        the last line; and with a comment, a loop and a conflict put in at its middle."""
        n = 70000
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            grafo = os.path.join(pasta, "g.col")
            caminho = [f"e {v} {v + 1}\n" for v in range(1, n)]
            propria, conflito = (os.path.join(pasta, f"{nome}.txt")
                                 for nome in ("propria", "conflito"))
            with open(propria, "w") as arquivo:
                arquivo.writelines(f"{v} {v - 1}\n" for v in range(1, n + 1))
            with open(conflito, "w") as arquivo:
                arquivo.writelines(f"{v} {min(v - 1, n - 2)}\n" for v in range(1, n + 1))
            linha = f"verifica_coloracao: {propria}: a proper colouring of {grafo}: 70000 vertices"
            for caso, linhas, esperadas in (
                    ("plain", caminho,
                     [f"{linha}, 69999 edge lines, 70000 colours",
                      f"verifica_coloracao: {grafo}, line 70000: edge 69999 70000 joins two "
                      "vertices of colour 69998"]),
                    ("a comment, a loop and a conflict at the middle",
                     caminho[:35000] + ["c\n", "e 5 5\n", "e 69999 70000\n"] + caminho[35000:],
                     [f"{linha}, 70000 edge lines, 70000 colours",
                      f"verifica_coloracao: {grafo}, line 35004: edge 69999 70000 joins two "
                      "vertices of colour 69998"])):
                with self.subTest(caso):
                    with open(grafo, "w") as arquivo:
                        arquivo.write("p edge 70000 69999\n")
                        arquivo.writelines(linhas)
                    feito = subprocess.run([sys.executable, VERIFICADOR, grafo, propria, "70000",
                                            conflito, "69999"], capture_output=True, text=True,
                                           timeout=60)
                    self.assertEqual(feito.stdout.splitlines(), esperadas)
                    self.assertEqual(feito.returncode, 1)

    def test_sem_memoria_para_a_coloracao(self):
        """A colouring of 2 million lines, given for a graph of 2^31 - 1 vertices, in 64 MiB of
        address space: one line, status 1."""
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            with open(os.path.join(pasta, "c.txt"), "w") as coloracao:
                coloracao.writelines(f"{v} 0\n" for v in range(1, 2_000_001))
            grafo = os.path.join(COLORACOES, "vertices-ate-int-max.col")
            feito = self.roda(pasta, grafo, "c.txt", "1", 64)
            self.assertEqual(feito.stdout, "verifica_coloracao: out of memory\n")
            self.assertEqual(feito.stderr, "")
            self.assertEqual(feito.returncode, 1)

    def test_varias_coloracoes(self):
        # One line for each pair, in order, up to the first that fails, which ends the run.
        for argumentos, status, linhas in (
                (["propria.txt", "3", "cores-nao-contiguas.txt", "3"], 0,
                 ["verifica_coloracao: propria.txt: a proper colouring of grafo.col: 4 vertices, "
                  "5 edge lines, 3 colours",
                  "verifica_coloracao: cores-nao-contiguas.txt: a proper colouring of grafo.col: "
                  "4 vertices, 5 edge lines, 3 colours"]),
                (["propria.txt", "3", "conflito.txt", "3", "propria.txt", "3"], 1,
                 ["verifica_coloracao: propria.txt: a proper colouring of grafo.col: 4 vertices, "
                  "5 edge lines, 3 colours",
                  "verifica_coloracao: grafo.col, line 4: edge 1 2 joins two vertices of "
                  "colour 0"]),
                (["propria.txt", "2", "propria.txt", "3"], 1,
                 ["verifica_coloracao: propria.txt: 3 distinct colours, not the 2 given"])):
            with self.subTest(argumentos=argumentos):
                feito = subprocess.run([sys.executable, VERIFICADOR, "grafo.col"] + argumentos,
                                       cwd=COLORACOES, capture_output=True, text=True, timeout=30)
                self.assertEqual(feito.stdout.splitlines(), linhas)
                self.assertEqual(feito.stderr, "")
                self.assertEqual(feito.returncode, status)

    def test_varias_coloracoes_de_um_arquivo_simples(self):
        # simples.col holds grafo.col's edges in the plain DIMACS form, with CRLF:
        # 1-2 (line 3), 2-3, 3-1, 4-3, 3-4 (line 7) and the loop 2-2 (line 8), dropped.
        propria = ("verifica_coloracao: propria.txt: a proper colouring of simples.col: "
                   "4 vertices, 5 edge lines, 3 colours")
        for argumentos, status, linhas in (
                (["propria.txt", "3", "cores-nao-contiguas.txt", "3"], 0,
                 [propria, "verifica_coloracao: cores-nao-contiguas.txt: a proper colouring of "
                  "simples.col: 4 vertices, 5 edge lines, 3 colours"]),
                (["propria.txt", "3", "conflito.txt", "3", "propria.txt", "3"], 1,
                 [propria, "verifica_coloracao: simples.col, line 3: edge 1 2 joins two "
                  "vertices of colour 0"]),
                (["propria.txt", "3", "conflito-so-na-aresta-repetida-em-ordem-inversa.txt",
                  "3"], 1,
                 [propria, "verifica_coloracao: simples.col, line 6: edge 4 3 joins two "
                  "vertices of colour 2"]),
                (["propria.txt", "3", "propria.txt", "3", "vertice-zero.txt", "3"], 1,
                 [propria, propria, "verifica_coloracao: vertice-zero.txt, line 1: vertex 0 "
                  "outside 1..4"]),
                (["propria.txt", "3", "propria.txt", "4", "vertice-zero.txt", "3"], 1,
                 [propria, "verifica_coloracao: propria.txt: 3 distinct colours, not the 4 "
                  "given"])):
            with self.subTest(argumentos=argumentos):
                feito = subprocess.run([sys.executable, VERIFICADOR, "simples.col"] + argumentos,
                                       cwd=COLORACOES, capture_output=True, text=True, timeout=30)
                self.assertEqual(feito.stdout.splitlines(), linhas)
                self.assertEqual(feito.returncode, status)

    def test_varios_grafos(self):
        # Groups after "--", in order, up to the first fault, which ends the run.
        propria = ("verifica_coloracao: propria.txt: a proper colouring of {}: 4 vertices, "
                   "5 edge lines, 3 colours")
        for argumentos, status, linhas in (
                (["grafo.col", "propria.txt", "3", "--", "simples.col", "propria.txt", "3",
                  "propria.txt", "3"], 0,
                 [propria.format("grafo.col"), propria.format("simples.col"),
                  propria.format("simples.col")]),
                (["grafo.col", "conflito.txt", "3", "--", "simples.col", "propria.txt", "3"], 1,
                 ["verifica_coloracao: grafo.col, line 4: edge 1 2 joins two vertices of "
                  "colour 0"]),
                (["grafo.col", "propria.txt", "3", "--", "simples.col", "propria.txt", "3",
                  "conflito.txt", "3", "--", "grafo.col", "propria.txt", "3"], 1,
                 [propria.format("grafo.col"), propria.format("simples.col"),
                  "verifica_coloracao: simples.col, line 3: edge 1 2 joins two vertices of "
                  "colour 0"])):
            with self.subTest(argumentos=argumentos):
                feito = subprocess.run([sys.executable, VERIFICADOR] + argumentos,
                                       cwd=COLORACOES, capture_output=True, text=True, timeout=30)
                self.assertEqual(feito.stdout.splitlines(), linhas)
                self.assertEqual(feito.returncode, status)

    def test_varias_coloracoes_de_mais_de_256_cores(self):
        # 300 vertices, each its own colour, and the same colouring with the ends of the last
        # edge, 299 and 300, in one colour: ranks past a byte, and a conflict found.
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            grafo = os.path.join(pasta, "g.col")
            with open(grafo, "w") as arquivo:
                arquivo.write("p edge 300 299\n")
                arquivo.writelines(f"e {v} {v + 1}\n" for v in range(1, 300))
            cores = {"propria": list(range(300)), "conflito": list(range(299)) + [298]}
            for nome, lista in cores.items():
                with open(os.path.join(pasta, f"{nome}.txt"), "w") as arquivo:
                    arquivo.writelines(f"{v} {c}\n" for v, c in enumerate(lista, 1))
            propria, conflito = (os.path.join(pasta, f"{nome}.txt") for nome in cores)
            feito = subprocess.run([sys.executable, VERIFICADOR, grafo, propria, "300", propria,
                                    "300", conflito, "299"], capture_output=True, text=True,
                                   timeout=30)
            linha = (f"verifica_coloracao: {propria}: a proper colouring of {grafo}: "
                     "300 vertices, 299 edge lines, 300 colours")
            self.assertEqual(feito.stdout.splitlines(), [
                linha, linha, f"verifica_coloracao: {grafo}, line 300: edge 299 300 joins two "
                "vertices of colour 298"])
            self.assertEqual(feito.returncode, 1)

    def test_varias_coloracoes_contra_uma_de_cada_vez(self):
        # Random graphs, plain or not, and random colourings, some proper: the lines of one run
        # over all of them are those of one run for each, up to the first that fails.
        gerador = random.Random(11)
        with tempfile.TemporaryDirectory(prefix="quilvar-verifica-") as pasta:
            for caso in range(40):
                n = gerador.randint(1, 12)
                arestas = [(gerador.randint(1, n), gerador.randint(1, n))
                           for _ in range(gerador.randint(0, 30))]
                fim = gerador.choice(["\n", "\r\n"])
                linhas = [f"p edge {n} {len(arestas)}"] + [f"e {v} {w}" for v, w in arestas]
                if caso % 3 == 0:
                    linhas.insert(1, "c not plain: a comment after the problem line")
                grafo = os.path.join(pasta, f"g{caso}.col")
                with open(grafo, "w", newline="") as arquivo:
                    arquivo.write(fim.join(linhas) + fim)
                pares = []
                for k in range(gerador.randint(2, 5)):
                    cores = [gerador.randint(0, 3) for _ in range(n)]
                    if gerador.random() < 0.5:  # a proper colouring: each vertex its own colour
                        cores = list(range(n))
                    coloracao = os.path.join(pasta, f"g{caso}-{k}.txt")
                    with open(coloracao, "w") as arquivo:
                        arquivo.writelines(f"{v} {c}\n" for v, c in enumerate(cores, 1))
                    contagem = len(set(cores)) + (1 if gerador.random() < 0.1 else 0)
                    pares += [coloracao, str(contagem)]
                esperadas, status = [], 0
                for coloracao, contagem in zip(pares[0::2], pares[1::2]):
                    uma = subprocess.run([sys.executable, VERIFICADOR, grafo, coloracao, contagem],
                                         capture_output=True, text=True, timeout=30)
                    esperadas.append(uma.stdout)
                    if uma.returncode != 0:
                        status = uma.returncode
                        break
                feito = subprocess.run([sys.executable, VERIFICADOR, grafo] + pares,
                                       capture_output=True, text=True, timeout=30)
                self.assertEqual(feito.stdout, "".join(esperadas), caso)
                self.assertEqual(feito.returncode, status, caso)

    def test_linha_de_comando_errada(self):
        ajuda = subprocess.run([sys.executable, VERIFICADOR, "--help"], capture_output=True,
                               text=True, timeout=30)
        self.assertEqual(ajuda.returncode, 0)
        self.assertTrue(ajuda.stdout.startswith(
            "usage: tools/verifica_coloracao.py GRAPH COLOURING COUNT [COLOURING COUNT]... "
            "[-- GRAPH ...]...\n"))
        self.assertIn("--help", ajuda.stdout)
        for argumentos in ([], ["grafo.col", "propria.txt"], ["grafo.col", "propria.txt", "tres"],
                           ["grafo.col", "propria.txt", "-3"],
                           ["grafo.col", "propria.txt", "3", "propria.txt"],
                           ["grafo.col", "propria.txt", "3", "propria.txt", "x"],
                           ["grafo.col", "propria.txt", "3", "--"],
                           ["--", "grafo.col", "propria.txt", "3"],
                           ["grafo.col", "propria.txt", "3", "--", "simples.col", "propria.txt"]):
            with self.subTest(argumentos=argumentos):
                feito = subprocess.run([sys.executable, VERIFICADOR] + argumentos,
                                       cwd=COLORACOES, capture_output=True, text=True, timeout=30)
                self.assertEqual(feito.stdout, "")
                self.assertEqual(feito.stderr, ajuda.stdout)
                self.assertEqual(feito.returncode, 2)


class GrafoQueMuda(unittest.TestCase):
    """A graph that changes after the first reading opened it is refused, whether or not it
    changes again before the second: the identity of each opening and each end is compared."""

    def test_a_change_during_the_first_reading_is_seen(self):
        verifica = carrega_verificador()
        with tempfile.TemporaryDirectory() as pasta:
            grafo = os.path.join(pasta, "g.col")
            coloracao = os.path.join(pasta, "c.txt")
            with open(grafo, "w") as f:
                f.write("p edge 2 1\ne 1 2\n")
            with open(coloracao, "w") as f:
                f.write("1 0\n2 1\n")
            abre = verifica.abre
            aberturas = []

            def abre_e_muda(caminho):
                aberto = abre(caminho)
                aberturas.append(caminho)
                if caminho == grafo and aberturas.count(grafo) == 1:
                    # A rewrite of the same size, one second later, as the first reading begins.
                    os.utime(grafo, ns=(10**18, 10**18))
                return aberto

            verifica.abre = abre_e_muda
            linhas = []
            with self.assertRaises(verifica.Falha) as erro:
                verifica.verifica_grupo(grafo, [(coloracao, 2)], linhas)
            self.assertIn("changed while it was read", str(erro.exception))
            self.assertEqual(aberturas.count(grafo), 2)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        VERIFICADOR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
