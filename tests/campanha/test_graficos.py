#!/usr/bin/env python3
"""`bench/campanha.py graficos` on the small fixtures of tests/campanha/graficos, without
matplotlib: the benchmark table against rows worked by hand (graphs named 1, 1.0 and 01 are
three graphs; the medians of the final colours differ from those of the initial ones), graph
names that CSV must quote and Markdown must escape, every fault of an input as one line and
status 1, nothing written, and the command line. The plots are test_figuras.py's, which shares
this file's fixtures and helpers.

Everything is written below a temporary folder of the test's own (TMPDIR and matplotlib's
cache too)."""

import atexit
import contextlib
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
FIXTURE = os.path.join(AQUI, "graficos")
CAMPANHA = os.path.join(RAIZ, "bench", "campanha.py")
PASTA = tempfile.mkdtemp(prefix="quilvar-graficos-")
atexit.register(shutil.rmtree, PASTA, True)
os.environ["TMPDIR"] = tempfile.tempdir = PASTA
os.environ["MPLCONFIGDIR"] = os.path.join(PASTA, "matplotlib")
os.environ["PYTHONDONTWRITEBYTECODE"] = "1"
sys.path.insert(0, os.path.join(RAIZ, "bench"))

# graficos is test_figuras.py's, imported here after the path is set.
from bancada import benchmarks, cli, graficos, leituras  # noqa: E402, F401

CABECALHO = ("graph,second,vertices,edges,colour_bound,initial_colours,colours,objective,"
             "conflicts,improvements,iterations,read_ms,build_ms,initial_ms,search_ms,tempo_ms,"
             "report_ms,teardown_ms,evaluations_per_s,process_s,peak_kib,verified,graph_sha256,"
             "version")
A, B = "a" * 64, "b" * 64


def fixture(nome):
    return os.path.join(FIXTURE, nome)


def corrida(**trocas):
    """A row of the experiment's CSV, its fields as given, the others plausible."""
    campos = dict(graph="g", second="1", vertices="4", edges="3", colour_bound="4",
                  initial_colours="3", colours="2", objective="2", conflicts="0",
                  improvements="1", iterations="101", read_ms="1", build_ms="1", initial_ms="1",
                  search_ms="1", tempo_ms="1.5", report_ms="1", teardown_ms="1",
                  evaluations_per_s="1000", process_s="0.010", peak_kib="3000", verified="yes",
                  graph_sha256=A, version="sources 0123456789abcdef")
    campos.update(trocas)
    return ",".join(campos.values()) + "\n"


def roda(*argumentos):
    """cli.principal in this process: (status, stdout, stderr). A traceback fails the test."""
    saida, erro = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(saida), contextlib.redirect_stderr(erro):
        status = cli.principal(list(argumentos))
    return status, saida.getvalue(), erro.getvalue()


def processo(*argumentos):
    """bench/campanha.py in a process of its own, by this Python."""
    return subprocess.run([sys.executable, CAMPANHA, *argumentos], capture_output=True,
                          text=True, timeout=90)


class Pasta(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.mkdtemp(dir=PASTA)

    def caminho(self, nome):
        return os.path.join(self.pasta, nome)

    def arquivo(self, nome, conteudo):
        caminho = self.caminho(nome)
        with open(caminho, "wb") as arquivo:
            arquivo.write(conteudo.encode() if isinstance(conteudo, str) else conteudo)
        return caminho


# The table of tests/campanha/graficos, worked by hand:
# 1: initial 5 6 6 (median 6), final 4 5 6 (best 4, median 5), the third run kept its count,
#    improvements 2 + 1 + 0, Tempo 0.5 0.7 0.9; DSATUR's 4 ties the best.
# 1.0: initial 6 7 (median 6.5), final 6 6, the first run kept, improvements 0 + 2, Tempo 1.5
#    2.5 (median 2), the second run not checked; DSATUR's 5 is fewer than 6.
# 01: 3 3 and 3 3, both kept, Tempo 0.25 0.35; DSATUR's 4 is more than 3.
# só|um: one run, kept, Tempo 1500.25, no best known count nor DSATUR.
FILAS = [
    "| 1 | 10 | 20 | 3 | 6 | 4 | 5 | 1 of 3 | 3 | 0.7 | 4 | 12 |",
    "| 1.0 | 12 | 30 | 5 | 6.5 | 6 | 6 | 1 of 2 | 2 | 2 | 5 | 21 |",
    "| 01 | 8 | 9 | 3 | 3 | 3 | 3 | 2 of 2 | 0 | 0.3 | 4 | 3 |",
    "| só\\|um | 4 | 3 | - | 2 | 2 | 2 | 1 of 1 | 0 | 1500 | - | - |",
]
TOPO = [
    "| graph | n | edges | best known | initial colours, median | final colours, best | "
    "final colours, median | runs that kept the initial count | improvements | Tempo ms, "
    "median | DSATUR colours | DSATUR ms |",
    "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |",
]
RESUMO = "SUMMARY 8 5 4 1 1 1 7"  # runs, kept, graphs, DSATUR fewer, ties, more, verified

# The names of nomes.csv, as its quoted fields hold them, and their cells in the table.
NOMES = ['a "quoted", name', "line\nfeed", "ção|\\pipe", "-leading dash", " blanks at ends ",
         "*emph* _u_ <b>&amp; [l](x) `code` ~s~ $m$ :e:", "tab\tand\rcr"]
CELULAS = ['a "quoted", name', "line<br>feed", "ção\\|\\\\pipe", "-leading dash",
           "&#32;blanks at ends&#32;",
           "\\*emph\\* \\_u\\_ \\<b\\>\\&amp; \\[l\\](x) \\`code\\` \\~s\\~ \\$m\\$ \\:e\\:",
           "tab&#9;and&#13;cr"]


def celulas_da_linha(linha):
    """The cells of a table row as GitHub's Markdown splits it: at each pipe that no backslash
    escapes, each cell trimmed of its blanks; each then read back (a backslash escape, <br>, a
    character reference)."""
    assert linha.startswith("| ") and linha.endswith(" |"), linha
    cortes = re.findall(r"((?:\\.|[^\\|])*)\|", linha[1:])
    return [re.sub(r"\\(.)|<br>|&#([0-9]+);",
                   lambda m: m.group(1) or ("\n" if m.group(2) is None else chr(int(m.group(2)))),
                   c.strip()) for c in cortes]


class Tabela(unittest.TestCase):
    def test_linhas_trabalhadas_a_mao(self):
        grafos = leituras.le_experimento(fixture("experimento.csv"))
        tabela, resumo = benchmarks.tabela_benchmarks(
            grafos, leituras.le_melhores(fixture("best-known.txt")),
            leituras.le_dsatur(fixture("dsatur.csv")))
        self.assertEqual(tabela, TOPO + FILAS)
        self.assertEqual(benchmarks.linha_de_resumo(resumo), RESUMO)

    def test_mediana_das_cores_finais(self):
        # The fixture's graph 1: final colours 4 5 6, initial 5 6 6.
        grafos = leituras.le_experimento(fixture("experimento.csv"))
        tabela, _ = benchmarks.tabela_benchmarks({"1": grafos["1"]}, {}, {})
        self.assertEqual(celulas_da_linha(tabela[2])[4:7], ["6", "4", "5"])

    def test_melhores_conhecidos(self):
        # Comments, a comment after a count, blanks and tabs, a graph that no run has.
        self.assertEqual(leituras.le_melhores(fixture("best-known.txt")),
                         {"1": 3, "1.0": 5, "01": 3, "elsewhere": 9})

    def test_linha_de_comando(self):
        status, saida, erro = roda("graficos", "benchmarks", fixture("experimento.csv"),
                                   fixture("best-known.txt"), fixture("dsatur.csv"),
                                   os.path.join(PASTA, "nao-ha", "b.png"))
        # The folder of the PNG is missing: the fault, before anything is drawn.
        self.assertEqual((status, saida), (1, ""))
        self.assertEqual(erro, f"campanha.py: {PASTA}/nao-ha/b.png: no folder {PASTA}/nao-ha "
                               "to write it in\n")


class Nomes(unittest.TestCase):
    def test_nomes_lidos_como_escritos(self):
        grafos = leituras.le_experimento(fixture("nomes.csv"))
        self.assertEqual(list(grafos), NOMES)
        self.assertEqual([c[0]["line"] for c in grafos.values()], [2, 3, 5, 6, 7, 8, 9])

    def test_celulas(self):
        for nome, esperada in zip(NOMES, CELULAS):
            with self.subTest(nome=nome):
                self.assertEqual(benchmarks.celula(nome), esperada)

    def test_tabela_inteira(self):
        grafos = leituras.le_experimento(fixture("nomes.csv"))
        tabela, _ = benchmarks.tabela_benchmarks(grafos, {}, {})
        self.assertEqual(len(tabela), 2 + len(NOMES))
        for linha, nome in zip(tabela[2:], NOMES):
            with self.subTest(nome=nome):
                self.assertNotIn("\n", linha)
                self.assertNotIn("\r", linha)
                celulas = celulas_da_linha(linha)
                self.assertEqual(len(celulas), 12)
                self.assertEqual(celulas[0], nome)
                self.assertEqual(celulas[1:], ["4", "3", "-", "2", "2", "2", "1 of 1", "0", "1",
                                               "-", "-"])

    def test_ida_e_volta_pelo_csv(self):
        # Written by the csv module as the campaign writes its rows, read back as they were.
        caminho = os.path.join(tempfile.mkdtemp(dir=PASTA), "e.csv")
        outros = ['"', ",", "\r\n", "--x", "ü\u2028z"]
        with open(caminho, "w", newline="", encoding="utf-8") as arquivo:
            arquivo.write(leituras.linha_csv(CABECALHO.split(",")))
            for i, nome in enumerate(NOMES + outros):
                arquivo.write(leituras.linha_csv(
                    [nome] + corrida(second=str(i)).rstrip("\n").split(",")[1:]))
        with open(caminho, "rb") as arquivo:
            escrito = arquivo.read()
        # A carriage return alone is quoted as a line feed is (the csv module, writing "\n"
        # at the ends of its rows, would leave it bare).
        self.assertIn(b'\n"tab\tand\rcr",6,', escrito)
        self.assertIn(b'\n"line\nfeed",1,', escrito)
        self.assertEqual(list(leituras.le_experimento(caminho)), NOMES + outros)


class Entradas(Pasta):
    """Each fault of an input: one line naming the file (and the line and field), status 1,
    nothing on standard output, nothing written."""

    # (what, plot, the file changed, its bytes or None for a file that is not there, the
    # message after the file's path)
    CASOS = [
        ("no experiment", "benchmarks", "experimento", None, ": No such file or directory"),
        ("empty experiment", "benchmarks", "experimento", "", ": empty, not even a header"),
        ("blank lines", "benchmarks", "experimento", "\n\n", ": empty, not even a header"),
        ("header only", "benchmarks", "experimento", CABECALHO + "\n",
         ": a header and no rows"),
        ("no colours column", "benchmarks", "experimento",
         CABECALHO.replace(",colours,", ",colors,") + "\n" + corrida(),
         ": no column 'colours' in the header"),
        ("a column twice", "benchmarks", "experimento",
         CABECALHO.replace("objective", "edges") + "\n" + corrida(),
         ": the header names 'edges' twice"),
        ("inf colours", "benchmarks", "experimento", CABECALHO + "\n" + corrida(colours="inf"),
         ", line 2, colours is not a whole number: 'inf'"),
        ("nan colours", "benchmarks", "experimento", CABECALHO + "\n" + corrida(colours="nan"),
         ", line 2, colours is not a whole number: 'nan'"),
        ("negative colours", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(colours="-2"),
         ", line 2, colours is not a whole number: '-2'"),
        ("fractional colours", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(colours="2.5"),
         ", line 2, colours is not a whole number: '2.5'"),
        ("no colours", "benchmarks", "experimento", CABECALHO + "\n" + corrida(colours=""),
         ", line 2, colours is not a whole number: ''"),
        ("zero colours", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(colours="0"), ", line 2, colours is 0, less than 1"),
        ("inf initial colours", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(initial_colours="inf"),
         ", line 2, initial_colours is not a whole number: 'inf'"),
        ("more colours than initially", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(colours="4"),
         ", line 2, colours is 4, more than its initial_colours 3"),
        ("inf Tempo", "benchmarks", "experimento", CABECALHO + "\n" + corrida(tempo_ms="inf"),
         ", line 2, tempo_ms is not a finite number, not negative: 'inf'"),
        ("negative Tempo", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(tempo_ms="-1"),
         ", line 2, tempo_ms is not a finite number, not negative: '-1'"),
        ("fractional second", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(second="1.5"),
         ", line 2, second is not a whole number: '1.5'"),
        ("verified no", "benchmarks", "experimento", CABECALHO + "\n" + corrida(verified="no"),
         ", line 2, verified is 'no', not \"yes\" or \"not checked\""),
        ("no graph name", "benchmarks", "experimento", CABECALHO + "\n" + corrida(graph=""),
         ", line 2: no graph name"),
        ("a short SHA-256", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida(graph_sha256="abc"),
         ", line 2, graph_sha256 is not a SHA-256 in hex: 'abc'"),
        ("two SHA-256 for one graph", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida() + corrida(second="2", graph_sha256=B),
         ", line 3, graph_sha256: graph 'g' has bbbbbbbbbbbbbbbb... here and "
         "aaaaaaaaaaaaaaaa... on line 2: two graphs under one name"),
        ("two sizes for one graph", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida() + corrida(second="2", vertices="5"),
         ", line 3, vertices: graph 'g' has 5 here and 4 on line 2: two graphs under one name"),
        ("not UTF-8", "benchmarks", "experimento",
         (CABECALHO + "\n").encode() + corrida(graph="g\xff").encode("latin-1"),
         ", line 2: not UTF-8 text (byte 0xff)"),
        ("a field short", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida().replace(",yes,", ","),
         ", line 2: 23 fields where the header has 24"),
        ("a quote never closed", "benchmarks", "experimento",
         CABECALHO + "\n" + corrida() + '"g\n' + corrida(),
         ", line 3: not CSV: unexpected end of data"),
        ("no best known", "benchmarks", "melhores", None, ": No such file or directory"),
        ("a best known without its count", "benchmarks", "melhores", "# graph colours\ng\n",
         ", line 2: 1 fields where a line is \"graph count\""),
        ("a best known count not a number", "benchmarks", "melhores", "g many\n",
         ", line 1, the count of 'g' is not a whole number: 'many'"),
        ("a best known twice", "benchmarks", "melhores", "g 3\ng 4\n",
         ", line 2: graph 'g' given twice"),
        ("best known not UTF-8", "benchmarks", "melhores", b"g 3\n\xc3(x 4\n",
         ", line 2: not UTF-8 text (byte 0xc3)"),
        ("no DSATUR", "benchmarks", "dsatur", None, ": No such file or directory"),
        ("empty DSATUR", "benchmarks", "dsatur", "", ": empty, not even a header"),
        ("DSATUR header only", "benchmarks", "dsatur", "graph,colours,ms,graph_sha256\n",
         ": a header and no rows"),
        ("no SHA-256 column", "benchmarks", "experimento",
         CABECALHO.replace(",graph_sha256,", ",sha,") + "\n" + corrida(),
         ": no column 'graph_sha256' in the header"),
        ("DSATUR colours not a number", "benchmarks", "dsatur",
         f"graph,colours,ms,graph_sha256\ng,four,1,{A}\n",
         ", line 2, colours is not a whole number: 'four'"),
        ("DSATUR time not a number", "benchmarks", "dsatur",
         f"graph,colours,ms,graph_sha256\ng,3,fast,{A}\n",
         ", line 2, ms is not a finite number, not negative: 'fast'"),
        ("DSATUR without its time", "benchmarks", "dsatur",
         f"graph,colours,graph_sha256\ng,3,{A}\n",
         ": no column 'ms' in the header"),
        ("DSATUR without the SHA-256", "benchmarks", "dsatur", "graph,colours,ms\ng,3,1\n",
         ": no column 'graph_sha256' in the header"),
        ("DSATUR twice", "benchmarks", "dsatur",
         f"graph,colours,ms,graph_sha256\ng,3,1,{A}\ng,3,2,{A}\n",
         ", line 3: graph 'g' given twice"),
        ("DSATUR of another file", "benchmarks", "dsatur",
         f"graph,colours,ms,graph_sha256\ng,3,1,{B}\n",
         ": graph 'g' is another file than the experiment's: SHA-256 bbbbbbbbbbbbbbbb..., "
         "the experiment's aaaaaaaaaaaaaaaa..."),
        ("no scale file", "escala", "csv", None, ": No such file or directory"),
        ("empty scale file", "escala", "csv", "", ": empty, not even a header"),
        ("scale header only", "escala", "csv", "kind,n,commit,process_s,peak_mib,outcome\n",
         ": a header and no rows"),
        ("no kind", "escala", "csv", "n,commit,process_s,peak_mib,outcome\n1,a,1,1,ok\n",
         ": no column 'kind' in the header"),
        ("an outcome of no kind", "escala", "csv",
         "kind,n,commit,process_s,peak_mib,outcome\ns,10,a,1,1,maybe\n",
         ", line 2, outcome is 'maybe', not ok, refused or stopped"),
        ("a run without its time", "escala", "csv",
         "kind,n,commit,process_s,peak_mib,outcome\ns,10,a,,1,ok\n",
         ", line 2, process_s is not a finite number, not negative: ''"),
        ("n not whole", "escala", "csv",
         "kind,n,commit,process_s,peak_mib,outcome\ns,1e3,a,1,1,ok\n",
         ", line 2, n is not a whole number: '1e3'"),
        ("a refused run with a time", "escala", "csv",
         "kind,n,commit,process_s,peak_mib,outcome\ns,10,a,5,,refused\n",
         ", line 2, process_s: a refused run has no process_s, yet it reads '5'"),
        ("a stopped run without its limit", "graus", "csv",
         "largest_degree,commit,process_s,peak_mib,outcome\n50,a,,,stopped\n",
         ", line 2, process_s is not a finite number, not negative: ''"),
        ("a peak of nan", "graus", "csv",
         "largest_degree,commit,process_s,peak_mib,outcome\n50,a,1,nan,ok\n",
         ", line 2, peak_mib is not a finite number, not negative: 'nan'"),
        ("degree file not UTF-8", "graus", "csv",
         b"largest_degree,commit,process_s,peak_mib,outcome\n50,\x80,1,1,ok\n",
         ", line 2: not UTF-8 text (byte 0x80)"),
    ]

    def test_casos(self):
        for titulo, grafico, muda, conteudo, mensagem in self.CASOS:
            with self.subTest(titulo):
                pasta = tempfile.mkdtemp(dir=self.pasta)
                arquivos = {
                    "experimento": CABECALHO + "\n" + corrida() + corrida(second="2"),
                    "melhores": "g 2\n",
                    "dsatur": f"graph,colours,ms,graph_sha256\ng,3,1,{A}\n",
                    "csv": "x\n"}
                arquivos[muda] = conteudo
                caminhos = {}
                for papel, texto in arquivos.items():
                    caminhos[papel] = os.path.join(pasta, papel)
                    if texto is not None:
                        with open(caminhos[papel], "wb") as arquivo:
                            arquivo.write(texto.encode() if isinstance(texto, str) else texto)
                png = os.path.join(pasta, "saida.png")
                if grafico == "benchmarks":
                    argumentos = ["--tabela", os.path.join(pasta, "t.md"), caminhos["experimento"],
                                  caminhos["melhores"], caminhos["dsatur"], png]
                else:
                    argumentos = [caminhos["csv"], png]
                status, saida, erro = roda("graficos", grafico, *argumentos)
                self.assertEqual(erro, f"campanha.py: {caminhos[muda]}{mensagem}\n")
                self.assertEqual((status, saida), (1, ""))
                self.assertEqual(sorted(os.listdir(pasta)),
                                 sorted(p for p, t in arquivos.items() if t is not None))

    def test_num_processo(self):
        # The whole command, in a process: one line, no traceback, status 1.
        for conteudo, mensagem in (("", ": empty, not even a header"),
                                   (b"\xfe\n", ", line 1: not UTF-8 text (byte 0xfe)")):
            with self.subTest(mensagem):
                caminho = self.arquivo("vazio.csv", conteudo)
                feito = processo("graficos", "graus", caminho, self.caminho("g.png"))
                self.assertEqual((feito.returncode, feito.stdout), (1, ""))
                self.assertEqual(feito.stderr, f"campanha.py: {caminho}{mensagem}\n")
                self.assertFalse(os.path.exists(self.caminho("g.png")))


class Uso(unittest.TestCase):
    def test_ajuda(self):
        for argumentos, inicio in (
                (["graficos", "--help"], "usage: bench/campanha.py graficos [-h] PLOT ..."),
                (["graficos", "benchmarks", "--help"],
                 "usage: bench/campanha.py graficos benchmarks [-h] [--tabela MD]"),
                (["graficos", "escala", "--help"],
                 "usage: bench/campanha.py graficos escala [-h] SCALE_CSV PNG"),
                (["graficos", "graus", "--help"],
                 "usage: bench/campanha.py graficos graus [-h] DEGREE_CSV PNG")):
            with self.subTest(argumentos=argumentos):
                feito = processo(*argumentos)
                self.assertEqual((feito.returncode, feito.stderr), (0, ""))
                self.assertTrue(feito.stdout.startswith(inicio), feito.stdout)

    def test_erros_de_uso(self):
        for argumentos, falta, prog in (
                (["graficos"], "the following arguments are required: PLOT",
                 "bench/campanha.py graficos"),
                (["graficos", "nada"], "argument PLOT: invalid choice: 'nada' (choose from "
                 "'benchmarks', 'escala', 'graus')", "bench/campanha.py graficos"),
                (["graficos", "escala", "a.csv"], "the following arguments are required: PNG",
                 "bench/campanha.py graficos escala"),
                # An argument too many, named with the help of its subcommand.
                (["graficos", "graus", "a", "b", "c"], "unrecognized arguments: c",
                 "bench/campanha.py graficos"),
                (["graficos", "benchmarks", "a", "b", "c"],
                 "the following arguments are required: PNG",
                 "bench/campanha.py graficos benchmarks")):
            with self.subTest(argumentos=argumentos):
                status, saida, erro = roda(*argumentos)
                self.assertEqual((status, saida), (2, ""))
                self.assertEqual(erro, f"campanha.py: {falta} (try '{prog} --help')\n")


if __name__ == "__main__":
    unittest.main()
