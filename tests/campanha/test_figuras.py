#!/usr/bin/env python3
"""The plots of `bench/campanha.py graficos`, from the figure objects before they are saved,
and the PNG files: each run a point, the median and interquartile range where an x has two
runs or more (a single run a point alone), the runs that gave no figure marked where their
figure would be, axes from zero or logarithmic and saying so, legends clear of the axes, names
that matplotlib would read as mathematics shown as they are; and matplotlib imported by the
drawing alone.

Needs matplotlib (Debian's python3-matplotlib): run by a Python without it, it runs itself
again with /usr/bin/python3 when that has it, and is skipped (status 77) otherwise. The
fixtures, helpers and the private folder are test_graficos.py's."""

import os
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
try:
    import matplotlib  # noqa: F401
except ImportError:
    debian = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(debian) and subprocess.run(
            [debian, "-c", "import matplotlib"], capture_output=True).returncode == 0:
        os.execv(debian, [debian, os.path.abspath(__file__)] + sys.argv[1:])
    print("SKIP: matplotlib is missing (Debian package python3-matplotlib)")
    sys.exit(77)

from test_graficos import (FILAS, RAIZ, RESUMO, TOPO, Pasta, fixture,  # noqa: E402
                           graficos, leituras, processo)


class Figuras(Pasta):
    """The plots, from the figure objects before they are saved, and the PNG files."""

    def linhas(self, eixo, rotulo):
        return [linha for linha in eixo.get_lines() if linha.get_label() == rotulo]

    def pontos(self, eixo, rotulo):
        return [(float(x), float(y)) for linha in self.linhas(eixo, rotulo)
                for x, y in zip(linha.get_xdata(), linha.get_ydata())]

    def barras(self, eixo, rotulo):
        """The segments of the vertical bars labelled rotulo: (x, bottom, top)."""
        return [(float(s[0][0]), float(min(s[0][1], s[1][1])), float(max(s[0][1], s[1][1])))
                for colecao in eixo.collections if colecao.get_label() == rotulo
                for s in colecao.get_segments()]

    def assertPng(self, caminho):
        with open(caminho, "rb") as arquivo:
            self.assertEqual(arquivo.read(8), b"\x89PNG\r\n\x1a\n")

    def assertLegendaLivre(self, figura):
        """No legend of the figure overlaps an axis that is shown."""
        figura.canvas.draw()
        render = figura.canvas.get_renderer()
        for legenda in figura.legends:
            caixa = legenda.get_window_extent(render)
            for eixo in figura.axes:
                if eixo.get_visible():
                    self.assertFalse(caixa.overlaps(eixo.get_window_extent(render)),
                                     eixo.get_title())

    def test_benchmarks(self):
        grafos = leituras.le_experimento(fixture("experimento.csv"))
        figura = graficos.desenha_benchmarks(grafos, leituras.le_melhores(
            fixture("best-known.txt")), leituras.le_dsatur(fixture("dsatur.csv")))
        vistos = [e for e in figura.axes if e.get_visible()]
        self.assertEqual([e.get_title() for e in vistos], ["1", "1.0", "01", "só|um"])
        # (seconds, initial, final, (first quartile, median, third) of the final colours or
        # None for a single run, best known, DSATUR)
        esperados = [([1, 2, 3], [5, 6, 6], [4, 5, 6], (4.5, 5, 5.5), 3, 4),
                     ([1, 2], [6, 7], [6, 6], (6, 6, 6), 5, 5),
                     ([1, 2], [3, 3], [3, 3], (3, 3, 3), 3, 4),
                     ([1], [2], [2], None, None, None)]
        for eixo, (segundos, iniciais, finais, quartis, melhor, dsatur) in zip(vistos,
                                                                             esperados):
            with self.subTest(eixo.get_title()):
                self.assertEqual(self.pontos(eixo, "initial colouring of the run"),
                                 list(zip(segundos, iniciais)))
                self.assertEqual(self.pontos(eixo, "the same run after the search"),
                                 list(zip(segundos, finais)))
                # Each run's two counts, joined.
                juntas = [linha.get_ydata().tolist() for linha in eixo.get_lines()
                          if linha.get_label() == "_the run"]
                self.assertEqual(juntas, [[i, f] for i, f in zip(iniciais, finais)])
                medianas = self.linhas(eixo, "median of the final colours")
                faixas = [c for c in eixo.collections
                          if c.get_label() == "interquartile range of the final colours"]
                if quartis is None:
                    self.assertEqual((medianas, faixas), ([], []))
                else:
                    self.assertEqual(medianas[0].get_ydata().tolist(), [quartis[1]] * 2)
                    alturas = faixas[0].get_paths()[0].vertices[:, 1]
                    self.assertEqual((alturas.min(), alturas.max()), (quartis[0], quartis[2]))
                for rotulo, valor in (("best known", melhor), ("DSATUR", dsatur)):
                    self.assertEqual([linha.get_ydata()[0] for linha in self.linhas(eixo, rotulo)],
                                     [] if valor is None else [valor])
                self.assertEqual(eixo.get_ylim()[0], 0)
                self.assertEqual(eixo.get_yscale(), "linear")
        self.assertLegendaLivre(figura)
        graficos.salva(figura, self.caminho("b.png"))
        self.assertPng(self.caminho("b.png"))
        self.assertEqual(os.listdir(self.pasta), ["b.png"])

    def test_titulos_de_nomes(self):
        grafos = leituras.le_experimento(fixture("nomes.csv"))
        figura = graficos.desenha_benchmarks(grafos, {}, {})
        figura.canvas.draw()  # a "$" that began mathematics would fail here
        self.assertEqual([e.get_title() for e in figura.axes if e.get_visible()],
                         ['a "quoted", name', "line\nfeed", "ção|\\pipe", "-leading dash",
                          " blanks at ends ", "*emph* _u_ <b>&amp; [l](x) `code` ~s~ \\$m\\$ :e:",
                          "tab\\tand\\rcr"])

    def test_escala(self):
        linhas = leituras.le_desfechos(fixture("escala.csv"), "n", ["kind", "commit"])
        figura = graficos.desenha_curvas(linhas, "n", "vertices n", "t")
        tempo, memoria = figura.axes
        for eixo in (tempo, memoria):
            self.assertEqual((eixo.get_xscale(), eixo.get_yscale()), ("log", "log"))
            self.assertIn("(log scale)", eixo.get_xlabel())
            self.assertIn("(log scale)", eixo.get_ylabel())
        # Every run a point; a median and its bar only where an x has two runs or more (the
        # single run of 10^7, and every run of the earlier commit, are points alone).
        self.assertEqual(self.pontos(tempo, "sparse, this commit: each run"),
                         [(1000, 0.01), (1000, 0.02), (1000, 0.04), (100000, 0.4),
                          (100000, 0.5), (10000000, 12)])
        self.assertEqual(self.pontos(tempo, "sparse, earlier: each run"),
                         [(1000, 0.02), (100000, 3)])
        self.assertEqual(self.pontos(memoria, "dense, earlier: each run"),
                         [(250, 6), (2000, 200)])
        for eixo, grupo, medianas, barras in (
                (tempo, "sparse, this commit", [(1000, 0.02), (100000, 0.45)],
                 [(1000, 0.015, 0.03), (100000, 0.425, 0.475)]),
                (memoria, "sparse, this commit", [(1000, 3.6), (100000, 40.5)],
                 [(1000, 3.55, 3.65), (100000, 40.25, 40.75)]),
                (tempo, "dense, this commit", [(250, 0.06), (2000, 2.25)],
                 [(250, 0.055, 0.065), (2000, 2.125, 2.375)]),
                (memoria, "dense, this commit", [(250, 5), (2000, 60.5)],
                 [(250, 5, 5), (2000, 60.25, 60.75)]),
                (tempo, "sparse, earlier", [], []),
                (memoria, "dense, earlier", [], [])):
            with self.subTest(grupo=grupo, eixo=eixo.get_ylabel()):
                for (x, y), (xe, ye) in zip(self.pontos(eixo, f"{grupo}: median"), medianas):
                    self.assertEqual(x, xe)
                    self.assertAlmostEqual(y, ye)
                self.assertEqual(len(self.pontos(eixo, f"{grupo}: median")), len(medianas))
                feitas = self.barras(eixo, f"{grupo}: interquartile range")
                self.assertEqual(len(feitas), len(barras))
                for feita, esperada in zip(feitas, barras):
                    for a, b in zip(feita, esperada):
                        self.assertAlmostEqual(a, b)
            # The earlier commit's refusal of 10^7 vertices: a mark, inside the axis.
            (x, y), = self.pontos(eixo, "sparse, earlier: refused")
            self.assertEqual(x, 10000000)
            baixo, alto = eixo.get_ylim()
            self.assertTrue(baixo < y < alto)
        self.assertLegendaLivre(figura)

    def test_graus(self):
        linhas = leituras.le_desfechos(fixture("graus.csv"), "largest_degree", ["commit"])
        figura = graficos.desenha_curvas(linhas, "largest_degree", "largest degree", "t")
        tempo, memoria = figura.axes
        self.assertEqual(len(self.pontos(tempo, "this commit: each run")), 6)
        self.assertEqual(len(self.pontos(memoria, "earlier: each run")), 2)
        self.assertEqual([x for x, _ in self.pontos(tempo, "this commit: median")], [50, 2000])
        self.assertEqual([x for x, _, _ in self.barras(memoria, "this commit: interquartile "
                                                       "range")], [50, 2000])
        # Stopped twice at 60 s: the time at its limit; the memory, unknown, in the band above.
        self.assertEqual(self.pontos(tempo, "earlier: stopped"), [(60000, 60), (60000, 60)])
        marcas = self.pontos(memoria, "earlier: stopped")
        self.assertEqual([x for x, _ in marcas], [60000, 60000])
        for _, y in marcas:
            self.assertTrue(900 < y < memoria.get_ylim()[1])
        self.assertLegendaLivre(figura)

    def test_eixo_linear_desde_zero(self):
        caminho = self.arquivo("linear.csv", "largest_degree,commit,process_s,peak_mib,outcome\n"
                               "50,a,2,80,ok\n100,a,3,90,ok\n200,a,4,95,ok\n")
        linhas = leituras.le_desfechos(caminho, "largest_degree", ["commit"])
        figura = graficos.desenha_curvas(linhas, "largest_degree", "largest degree", "t")
        for eixo in figura.axes:
            self.assertEqual((eixo.get_xscale(), eixo.get_yscale()), ("linear", "linear"))
            self.assertEqual(eixo.get_ylim()[0], 0)
            self.assertIn("from 0", eixo.get_ylabel())
            # One run per x: points, no median.
            self.assertEqual(len(self.pontos(eixo, "a: each run")), 3)
            self.assertEqual(self.linhas(eixo, "a: median"), [])

    def test_linha_de_comando(self):
        feito = processo("graficos", "benchmarks", "--tabela", self.caminho("t.md"),
                         fixture("experimento.csv"), fixture("best-known.txt"),
                         fixture("dsatur.csv"), self.caminho("b.png"))
        self.assertEqual((feito.returncode, feito.stderr), (0, ""))
        self.assertEqual(feito.stdout, RESUMO + "\n")
        with open(self.caminho("t.md"), encoding="utf-8") as arquivo:
            self.assertEqual(arquivo.read(), "\n".join(TOPO + FILAS) + "\n")
        self.assertPng(self.caminho("b.png"))
        # Without --tabela, the table and the summary on standard output.
        feito = processo("graficos", "benchmarks", fixture("experimento.csv"),
                         fixture("best-known.txt"), fixture("dsatur.csv"),
                         self.caminho("b.png"))
        self.assertEqual((feito.returncode, feito.stderr), (0, ""))
        self.assertEqual(feito.stdout, "\n".join(TOPO + FILAS + [RESUMO]) + "\n")
        for grafico, arquivo in (("escala", "escala.csv"), ("graus", "graus.csv")):
            feito = processo("graficos", grafico, fixture(arquivo), self.caminho(f"{grafico}.png"))
            self.assertEqual((feito.returncode, feito.stdout, feito.stderr), (0, "", ""))
            self.assertPng(self.caminho(f"{grafico}.png"))
        self.assertEqual(sorted(os.listdir(self.pasta)),
                         ["b.png", "escala.png", "graus.png", "t.md"])

    def test_matplotlib_apenas_ao_desenhar(self):
        # The command line, a fault found in the input, and the table: no matplotlib; a plot:
        # matplotlib.
        vazio = self.arquivo("vazio.csv", "")
        programa = f"""
import contextlib, io, sys
sys.path.insert(0, {os.path.join(RAIZ, "bench")!r})
from bancada import benchmarks, cli, leituras
with contextlib.redirect_stderr(io.StringIO()), contextlib.redirect_stdout(io.StringIO()):
    cli.principal(["graficos", "escala", {vazio!r}, "x.png"])
    with contextlib.suppress(SystemExit):
        cli.principal(["graficos", "--help"])
benchmarks.tabela_benchmarks(leituras.le_experimento({fixture("experimento.csv")!r}), {{}}, {{}})
print("matplotlib" in sys.modules)
cli.principal(["graficos", "graus", {fixture("graus.csv")!r}, {self.caminho("g.png")!r}])
print("matplotlib" in sys.modules)
"""
        feito = subprocess.run([sys.executable, "-c", programa], capture_output=True, text=True,
                               timeout=90)
        self.assertEqual((feito.returncode, feito.stdout, feito.stderr), (0, "False\nTrue\n", ""))


if __name__ == "__main__":
    unittest.main()
