#!/usr/bin/env python3
"""`bench/campanha.py dsatur`: its colouring of small graphs worked by hand (the order of the
rule on a path, the colours of cycles, cliques, a wheel and a crown, a graph of no vertex or no
edge, loops and repeated edges), the CSV it writes for graph files with awkward names, as
`graficos benchmarks` reads it back, and every fault of its input as one line and status 1.
Everything is written below a temporary folder of the test's own.

    test_dsatur.py"""

import atexit
import contextlib
import csv
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.environ.get("QUILVAR_RAIZ") or os.path.dirname(os.path.dirname(AQUI))
CAMPANHA = os.path.join(RAIZ, "bench", "campanha.py")

PASTA = tempfile.mkdtemp(prefix="quilvar-dsatur-")
atexit.register(shutil.rmtree, PASTA, True)
os.environ["TMPDIR"] = tempfile.tempdir = PASTA
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
sys.path.insert(0, os.path.join(RAIZ, "bench"))

from bancada import cli, dsatur, leituras  # noqa: E402
from bancada.erros import Falha  # noqa: E402


def dimacs(n, arestas, extra=""):
    return (f"c a graph of the test\np edge {n} {len(arestas)}\n" + extra +
            "".join(f"e {v} {w}\n" for v, w in arestas))


CICLO5 = [(1, 2), (2, 3), (3, 4), (4, 5), (5, 1)]
K4 = [(v, w) for v in range(1, 5) for w in range(v + 1, 5)]
# The crown of 8 vertices: 1..4 against 5..8 but for 1-5, 2-6, 3-7, 4-8; bipartite.
COROA = [(u, 4 + v) for u in range(1, 5) for v in range(1, 5) if u != v]
RODA = CICLO5 + [(6, v) for v in range(1, 6)]  # a hub joined to a 5-cycle

CORES = [
    ("a 5-cycle", dimacs(5, CICLO5), 3),
    ("K4", dimacs(4, K4), 4),
    ("the crown", dimacs(8, COROA), 2),
    ("a wheel", dimacs(6, RODA), 4),
    ("no edge", dimacs(3, []), 1),
    ("no vertex", "p edge 0 0\n", 0),
    # Loops and repeats add nothing, nor "e 3", "x 1 3" or "e 1 x": the path 1-2-3.
    ("loops and repeats", dimacs(3, [(1, 1), (1, 2), (2, 1)], "e 3\nx 1 3\ne 1 x\ne 2 3 7\n"), 2),
    ("a problem line of col", "c\n\np col 2 1\ne\t1  2\n", 2),
]


def roda(*argumentos):
    saida, erro = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(saida), contextlib.redirect_stderr(erro):
        status = cli.principal(list(argumentos))
    return status, saida.getvalue(), erro.getvalue()


class Dsatur(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.mkdtemp(dir=PASTA)

    def arquivo(self, nome, texto):
        caminho = os.path.join(self.pasta, nome)
        with open(caminho, "wb") as arquivo:
            arquivo.write(texto.encode() if isinstance(texto, str) else texto)
        return caminho

    def test_ordem_num_caminho(self):
        # The path 1-2-3-4, degrees 1 2 2 1: 2 first (degree 2, the smaller number) takes 0;
        # then 3 (saturation 1, degree 2) takes 1; then 1 and 4 (saturation 1, degree 1): 1,
        # the smaller, takes 1, and 4 takes 0.
        vizinhos, _ = dsatur.le_dimacs(self.arquivo("p4.col", dimacs(4, [(1, 2), (2, 3),
                                                                        (3, 4)])))
        self.assertEqual(dsatur.colore(vizinhos)[1:], [1, 0, 1, 0])

    def test_cores(self):
        for titulo, texto, cores in CORES:
            with self.subTest(titulo):
                caminho = self.arquivo("g.col", texto)
                cores_feitas, ms, soma = dsatur.mede(caminho)
                self.assertEqual(cores_feitas, cores)
                self.assertGreaterEqual(ms, 0)
                self.assertEqual(soma, hashlib.sha256(texto.encode()).hexdigest())

    def test_conflito(self):
        vizinhos, _ = dsatur.le_dimacs(self.arquivo("k2.col", dimacs(2, [(1, 2)])))
        with self.assertRaisesRegex(Falha, r"k2.col: the colouring gives the edge 1 2 one "
                                           "colour$"):
            dsatur.conta_cores(os.path.join(self.pasta, "k2.col"), vizinhos, [-1, 0, 0])

    def test_csv_de_nomes_dificeis(self):
        grafos = [('-a "b",c', dimacs(5, CICLO5), 3), ("x\ny", dimacs(4, K4), 4),
                  ("ção\r", dimacs(8, COROA), 2)]
        caminhos = [self.arquivo(nome + ".col", texto) for nome, texto, _ in grafos]
        saida = os.path.join(self.pasta, "dsatur.csv")
        feito = subprocess.run([sys.executable, CAMPANHA, "dsatur", "--saida", saida, "--",
                                *caminhos], capture_output=True, text=True, timeout=90)
        self.assertEqual((feito.returncode, feito.stdout), (0, ""))
        progresso = feito.stderr.splitlines()
        self.assertEqual(len(progresso), 3)
        for i, (linha, (nome, _, cores)) in enumerate(zip(progresso, grafos), 1):
            self.assertRegex(linha, "^" + re.escape(f"campanha.py dsatur: {i} of 3: {nome!r}, "
                                                    f"{cores} colours in ") + "[0-9]+ ms$")
        with open(saida, newline="", encoding="utf-8") as arquivo:
            linhas = list(csv.reader(arquivo))
        self.assertEqual(linhas[0], ["graph", "colours", "ms", "graph_sha256"])
        self.assertEqual([(l[0], l[1], l[3]) for l in linhas[1:]],
                         [(nome, str(cores), hashlib.sha256(texto.encode()).hexdigest())
                          for nome, texto, cores in grafos])
        for l in linhas[1:]:
            self.assertRegex(l[2], r"^[0-9]+\.[0-9]{3}$")
        # As the benchmark table reads it.
        lidos = leituras.le_dsatur(saida)
        self.assertEqual([(n, d["colours"]) for n, d in lidos.items()],
                         [(nome, cores) for nome, _, cores in grafos])
        self.assertEqual(sorted(os.listdir(self.pasta)),
                         sorted([os.path.basename(c) for c in caminhos] + ["dsatur.csv"]))
        # Without --saida, the same rows on standard output.
        status, texto, _ = roda("dsatur", caminhos[1])
        self.assertEqual(status, 0)
        self.assertEqual(next(csv.reader(io.StringIO(texto, newline="").readlines()[1:]))[:2],
                         ["x\ny", "4"])

    def test_entradas_erradas(self):
        os.mkdir(os.path.join(self.pasta, "pasta.col"))
        os.mkdir(os.path.join(self.pasta, "outra"))
        p = self.pasta
        um = self.arquivo("um.col", dimacs(2, [(1, 2)]))
        self.arquivo("outra/um.col", dimacs(2, []))
        for titulo, argumentos, mensagem in (
                ("no file", [f"{p}/nada.col"], f"{p}/nada.col: no such file"),
                ("a folder", [f"{p}/pasta.col"], f"{p}/pasta.col: not a regular file"),
                ("only comments", [self.arquivo("c.col", "c one\nc two\n")],
                 f"{p}/c.col: no problem line \"p FORMAT N M\""),
                ("an edge first", [self.arquivo("e.col", "c x\ne 1 2\np edge 2 1\n")],
                 f"{p}/e.col, line 2: expected the problem line \"p FORMAT N M\""),
                ("a problem line without n", [self.arquivo("p.col", "p edge many 1\n")],
                 f"{p}/p.col, line 1: expected the problem line \"p FORMAT N M\""),
                ("a vertex beyond n", [self.arquivo("v.col", dimacs(4, [(1, 2), (3, 5)]))],
                 f"{p}/v.col, line 4: vertex 5 outside 1..4"),
                ("vertex 0", [self.arquivo("z.col", dimacs(4, [(0, 2)]))],
                 f"{p}/z.col, line 3: vertex 0 outside 1..4"),
                ("a negative vertex", [self.arquivo("n.col", dimacs(4, [(1, -2)]))],
                 f"{p}/n.col, line 3: vertex -2 outside 1..4"),
                ("two graphs of one name", [um, f"{p}/outra/um.col"],
                 f"{p}/outra/um.col and {p}/um.col: two graphs named 'um'"),
                ("no name", [self.arquivo(".col", dimacs(1, []))],
                 f"{p}/.col: a graph needs a name before its \".col\""),
                ("no folder for the CSV", ["--saida", f"{p}/nada/d.csv", um],
                 f"{p}/nada/d.csv: no folder {p}/nada to write it in")):
            with self.subTest(titulo):
                antes = sorted(os.listdir(p))
                status, saida, erro = roda("dsatur", *argumentos)
                self.assertEqual((status, saida), (1, ""))
                self.assertEqual(erro, f"campanha.py: {mensagem}\n")
                self.assertEqual(sorted(os.listdir(p)), antes)

    def test_uso(self):
        feito = subprocess.run([sys.executable, CAMPANHA, "dsatur", "--help"],
                               capture_output=True, text=True, timeout=90)
        self.assertEqual((feito.returncode, feito.stderr), (0, ""))
        self.assertTrue(feito.stdout.startswith("usage: bench/campanha.py dsatur [-h] "
                                                "[--saida CSV] GRAPH [GRAPH ...]\n"))
        for argumentos, falta in (([], "the following arguments are required: GRAPH"),
                                  (["--nada", "g.col"], "unrecognized arguments: --nada")):
            with self.subTest(argumentos=argumentos):
                status, saida, erro = roda("dsatur", *argumentos)
                self.assertEqual((status, saida), (2, ""))
                self.assertTrue(erro.startswith(f"campanha.py: {falta} (try 'bench/campanha.py"),
                                erro)
                self.assertEqual(erro.count("\n"), 1)


if __name__ == "__main__":
    unittest.main()
