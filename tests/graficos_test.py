#!/usr/bin/env python3
"""bench/graficos.py on the small fixture of tests/graficos: the benchmark table worked by hand
(graphs named 1, 1.0 and 01, three graphs), and the plots: axes from zero or logarithmic and
saying so, the runs that gave no figure marked where they would be, the legends clear of every
axis. The PNG files go to a temporary folder of the test's own.

    graficos_test.py

Needs matplotlib (Debian's python3-matplotlib): run by an interpreter without it, it runs
itself again with /usr/bin/python3 when that has it, and is skipped (status 77) otherwise.
"""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(AQUI, "graficos")
GRAFICOS = os.path.join(AQUI, "..", "bench", "graficos.py")

try:
    import matplotlib  # noqa: F401
except ImportError:
    debian = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(debian) and subprocess.run(
            [debian, "-c", "import matplotlib"], capture_output=True).returncode == 0:
        os.execv(debian, [debian, os.path.abspath(__file__)] + sys.argv[1:])
    print("SKIP: matplotlib is missing (Debian package python3-matplotlib)")
    sys.exit(77)

especificacao = importlib.util.spec_from_file_location("graficos", GRAFICOS)
graficos = importlib.util.module_from_spec(especificacao)
especificacao.loader.exec_module(graficos)


def fixture(nome):
    return os.path.join(FIXTURE, nome)


class Graficos(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.TemporaryDirectory(prefix="quilvar-graficos-")
        self.addCleanup(self.pasta.cleanup)

    def png(self, nome):
        return os.path.join(self.pasta.name, nome)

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

    def test_tabela(self):
        tabela, figura = graficos.benchmarks(fixture("experimento.csv"), fixture("best-known.txt"),
                                             fixture("dsatur.txt"), self.png("b.png"))
        # 1: initial 4 5 4, final 4 4 4, Tempo 0.5 0.7 0.9, one improvement; 1.0: initial 6 7,
        # final 6 6, Tempo 1.5 2.5, two improvements, one run not verified; 01: all 3.
        # DSATUR ties 1's best (4), beats 1.0's (5 < 6), loses to 01's (4 > 3).
        self.assertEqual(tabela[2:], [
            "| 1 | 10 | 20 | 3 | 4 | 4 | 4 | 2 of 3 | 1 | 0.7 | 4 | 12 |",
            "| 1.0 | 12 | 30 | 5 | 6.5 | 6 | 6 | 1 of 2 | 2 | 2 | 5 | 21 |",
            "| 01 | 8 | 9 | 3 | 3 | 3 | 3 | 2 of 2 | 0 | 0.3 | 4 | 3 |",
            "SUMMARY 7 5 3 1 1 1 6",
        ])
        self.assertPng(self.png("b.png"))
        vistos = [e for e in figura.axes if e.get_visible()]
        self.assertEqual([e.get_title() for e in vistos], ["1", "1.0", "01"])
        for eixo, corridas in zip(vistos, (3, 2, 2)):
            self.assertEqual(eixo.get_ylim()[0], 0)
            self.assertEqual(eixo.get_yscale(), "linear")
            # Each run's initial and final count, one point each.
            pontos = {l.get_label(): len(l.get_xdata()) for l in eixo.get_lines()}
            self.assertEqual(pontos["initial colouring of the run"], corridas)
            self.assertEqual(pontos["the same run after the search"], corridas)
        self.assertLegendaLivre(figura)

    def marcas(self, eixo, desfecho):
        return [(x, y) for l in eixo.get_lines() if l.get_label() == graficos.NOME_MARCA[desfecho]
                for x, y in zip(l.get_xdata(), l.get_ydata())]

    def test_escala(self):
        figura = graficos.curvas(fixture("escala.csv"), self.png("e.png"), "n",
                                 graficos.por("kind", "commit"), "vertices n", "t")
        self.assertPng(self.png("e.png"))
        for eixo in figura.axes:
            self.assertEqual(eixo.get_xscale(), "log")
            self.assertEqual(eixo.get_yscale(), "log")
            self.assertIn("(log scale)", eixo.get_xlabel())
            self.assertIn("(log scale)", eixo.get_ylabel())
            # The earlier commit's refusal of 10^7 vertices: a mark, inside the axis.
            (x, y), = self.marcas(eixo, "refused")
            self.assertEqual(x, 10000000)
            baixo, alto = eixo.get_ylim()
            self.assertTrue(baixo < y < alto)
        self.assertLegendaLivre(figura)

    def test_graus(self):
        figura = graficos.curvas(fixture("graus.csv"), self.png("g.png"), "largest_degree",
                                 graficos.por("commit"), "largest degree", "t")
        tempo, memoria = figura.axes
        # Stopped at 60 s: its time at the limit; its memory, unknown, in the band above.
        self.assertEqual(self.marcas(tempo, "stopped"), [(60000, 60)])
        (x, y), = self.marcas(memoria, "stopped")
        self.assertEqual(x, 60000)
        self.assertTrue(900 < y < memoria.get_ylim()[1])
        self.assertLegendaLivre(figura)

    def test_eixo_linear_desde_zero(self):
        caminho = self.png("linear.csv")
        with open(caminho, "w") as arquivo:
            arquivo.write("largest_degree,commit,process_s,peak_mib,outcome\n"
                          "50,a,2,80,ok\n100,a,3,90,ok\n200,a,4,95,ok\n")
        figura = graficos.curvas(caminho, self.png("l.png"), "largest_degree",
                                 graficos.por("commit"), "largest degree", "t")
        for eixo in figura.axes:
            self.assertEqual(eixo.get_yscale(), "linear")
            self.assertEqual(eixo.get_xscale(), "linear")
            self.assertEqual(eixo.get_ylim()[0], 0)
            self.assertIn("from 0", eixo.get_ylabel())

    def test_linha_de_comando(self):
        def roda(*argumentos):
            return subprocess.run([sys.executable, GRAFICOS, *argumentos], capture_output=True,
                                  text=True, timeout=60)
        ajuda = roda("--help")
        self.assertEqual(ajuda.returncode, 0)
        self.assertTrue(ajuda.stdout.startswith("usage: bench/graficos.py benchmarks"))
        self.assertIn("--help", ajuda.stdout)
        for argumentos in ([], ["escala"], ["nada", "a", "b"], ["graus", "a", "b", "c"]):
            with self.subTest(argumentos=argumentos):
                feito = roda(*argumentos)
                self.assertEqual(feito.returncode, 2)
                self.assertEqual(feito.stderr, ajuda.stdout)
        # A run that reported no figure is a failure, never a point.
        caminho = self.png("sem.csv")
        with open(caminho, "w") as arquivo:
            arquivo.write("largest_degree,commit,process_s,peak_mib,outcome\n50,a,,80,ok\n")
        feito = roda("graus", caminho, self.png("s.png"))
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stderr, f"graficos.py: {caminho}, line 2, process_s: not a "
                                       "number: ''\n")
        self.assertFalse(os.path.exists(self.png("s.png")))


if __name__ == "__main__":
    unittest.main()
