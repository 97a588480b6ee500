#!/usr/bin/env python3
"""The measuring driver's colouring of the bundled graph, at a few pinned seconds, passes the
colouring checker; a colouring file that cannot be written, or that is the instance file itself,
and figures that cannot be written each end the run with one line.

    medida_coloracao_test.py MEDIDA

MEDIDA is the built bench/medida. Every file is written in a temporary folder of the test's own.
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
GRAFO = os.path.normpath(os.path.join(AQUI, "..", "..", "data", "DSJC125.1.col"))
VERIFICADOR = os.path.join(AQUI, "..", "..", "tools", "verifica_coloracao.py")
MEDIDA = None  # from the command line

# Seconds whose runs the driver colours; at 60 the search improves on the initial colouring
# (improvements 1), so that the colouring written is the search's and not the initial one.
SEGUNDOS = ["1", "8", "60"]
SEGUNDO_COM_MELHORA = "60"
CAMPOS = 19  # figures on medida's line
N = 125


def medida(*argumentos, **opcoes):
    return subprocess.run([MEDIDA, *argumentos], capture_output=True, text=True, timeout=60,
                          **opcoes)


def verifica(coloracao, contagem):
    return subprocess.run([sys.executable, VERIFICADOR, GRAFO, coloracao, str(contagem)],
                          capture_output=True, text=True, timeout=60)


class MedidaColoracao(unittest.TestCase):
    def setUp(self):
        self.pasta = tempfile.TemporaryDirectory(prefix="quilvar-coloracao-")
        self.addCleanup(self.pasta.cleanup)

    def caminho(self, nome):
        return os.path.join(self.pasta.name, nome)

    def roda(self, segundo, *outros):
        """Runs the driver with --coloracao; its figures and the colouring's lines."""
        coloracao = self.caminho(f"coloracao-{segundo}.txt")
        feito = medida(GRAFO, segundo, *outros, "--coloracao", coloracao)
        self.assertEqual(feito.returncode, 0, feito.stdout)
        campos = feito.stdout.split()
        self.assertEqual(len(campos), CAMPOS, feito.stdout)
        with open(coloracao) as arquivo:
            linhas = arquivo.read().splitlines()
        return campos, coloracao, linhas

    def test_coloracao_passa_no_verificador(self):
        for segundo in SEGUNDOS:
            with self.subTest(segundo=segundo):
                campos, coloracao, linhas = self.roda(segundo)
                self.assertEqual([linha.split()[0] for linha in linhas],
                                 [str(v) for v in range(1, N + 1)])
                self.assertTrue(all(len(linha.split()) == 2 for linha in linhas))
                cores = campos[4]
                feito = verifica(coloracao, cores)
                self.assertEqual(feito.returncode, 0, feito.stdout)
                self.assertEqual(feito.stdout.count("\n"), 1)
                self.assertIn(f"{N} vertices", feito.stdout)
                self.assertIn(f"{cores} colours", feito.stdout)

    def test_segundo_com_melhora(self):
        campos, _, _ = self.roda(SEGUNDO_COM_MELHORA)
        self.assertGreaterEqual(int(campos[7]), 1,
                                "no improvement at this second any more: pin another one")

    def test_verificador_recusa_a_coloracao_alterada(self):
        # The first edge line of the graph is line 14, "e 5 1": giving 1 the colour of 5 makes
        # it the first edge that joins two vertices of one colour.
        _, coloracao, linhas = self.roda(SEGUNDO_COM_MELHORA)
        cor = dict(linha.split() for linha in linhas)
        cor["1"] = cor["5"]
        alterada = self.caminho("alterada.txt")
        with open(alterada, "w") as arquivo:
            arquivo.writelines(f"{v} {c}\n" for v, c in cor.items())
        feito = verifica(alterada, len(set(cor.values())))
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stdout, f"verifica_coloracao: {GRAFO}, line 14: edge 5 1 joins two "
                         f"vertices of colour {cor['5']}\n")

    def test_oraculo_escreve_a_mesma_coloracao(self):
        _, _, busca = self.roda(SEGUNDO_COM_MELHORA)
        os.rename(self.caminho(f"coloracao-{SEGUNDO_COM_MELHORA}.txt"), self.caminho("busca.txt"))
        _, _, oraculo = self.roda(SEGUNDO_COM_MELHORA, "oraculo")
        self.assertEqual(oraculo, busca)

    def test_sem_a_opcao_nada_e_escrito(self):
        feito = medida(GRAFO, "1", cwd=self.pasta.name)
        self.assertEqual(feito.returncode, 0, feito.stdout)
        self.assertEqual(len(feito.stdout.split()), CAMPOS)
        self.assertEqual(os.listdir(self.pasta.name), [])

    def falha(self, caminho, causa, **opcoes):
        antes = sorted(os.listdir(self.pasta.name))
        feito = medida(GRAFO, "1", "--coloracao", caminho, **opcoes)
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stdout, "")
        self.assertEqual(feito.stderr,
                         f"medida: second 1: colouring not written to {caminho}: {causa}\n")
        # Nor a temporary file left beside it.
        self.assertEqual(sorted(os.listdir(self.pasta.name)), antes)

    def test_pasta_inexistente(self):
        self.falha(self.caminho("nao-existe/coloracao.txt"), "No such file or directory")

    def test_caminho_de_uma_pasta(self):
        os.mkdir(self.caminho("pasta"))
        self.falha(self.caminho("pasta"), "Is a directory")

    def test_arquivo_que_passa_do_limite(self):
        # 64 bytes at most per file: the colouring's lines (some 700 bytes) stay in the stream's
        # buffer until the close, whose write then fails.
        def limita():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

        self.falha(self.caminho("limitada.txt"), "File too large", preexec_fn=limita)

    def test_a_instancia_nunca_e_escrita(self):
        copia = self.caminho("grafo.col")
        with open(GRAFO, "rb") as origem, open(copia, "wb") as destino:
            destino.write(origem.read())
        os.symlink(copia, self.caminho("link.txt"))
        for nome in ("grafo.col", "link.txt"):
            with self.subTest(nome=nome):
                feito = medida(copia, "1", "--coloracao", self.caminho(nome))
                self.assertEqual(feito.returncode, 1)
                self.assertEqual(feito.stdout, "")
                self.assertEqual(feito.stderr, f"medida: colouring not written to "
                                 f"{self.caminho(nome)}: it is the instance file\n")
                with open(GRAFO, "rb") as origem, open(copia, "rb") as lida:
                    self.assertEqual(lida.read(), origem.read())

    def test_numeros_que_nao_se_escrevem(self):
        with open("/dev/full", "w") as cheio:
            feito = subprocess.run([MEDIDA, GRAFO, "1"], stdout=cheio, stderr=subprocess.PIPE,
                                   text=True, timeout=60)
        self.assertEqual(feito.returncode, 1)
        self.assertEqual(feito.stderr,
                         "medida: second 1: figures not written: No space left on device\n")

    def test_uso(self):
        ajuda = medida("--help")
        self.assertEqual((ajuda.returncode, ajuda.stderr), (0, ""))
        self.assertTrue(ajuda.stdout.startswith(
            "usage: medida FILE SECOND... [oraculo] [--coloracao FILE | --coloracoes DIR]\n"))
        self.assertIn("--help", ajuda.stdout)
        a, b = self.caminho("a"), self.caminho("b")
        for argumentos, falta in [
                ([], "no instance file given"),
                ([GRAFO], "no second given"),
                ([GRAFO, "oraculo"], "no second given"),
                ([GRAFO, "1", "--coloracao"], "--coloracao needs a file"),
                ([GRAFO, "1", "--coloracoes"], "--coloracoes needs a folder"),
                ([GRAFO, "1", "outro"], "second 'outro' is not a whole number"),
                ([GRAFO, "x"], "second 'x' is not a whole number"),
                ([GRAFO, "1x"], "second '1x' is not a whole number"),
                ([GRAFO, ""], "second '' is not a whole number"),
                ([GRAFO, "+1"], "second '+1' is not a whole number"),
                ([GRAFO, " 1"], "second ' 1' is not a whole number"),
                ([GRAFO, "-"], "second '-' is not a whole number"),
                ([GRAFO, "99999999999999999999"],
                 "second '99999999999999999999' is not a whole number"),
                ([GRAFO, "1", "oraculo", "oraculo"], "oraculo given twice"),
                ([GRAFO, "1", "-x"], "unknown option '-x'"),
                ([GRAFO, "1", "--outra"], "unknown option '--outra'"),
                ([GRAFO, "1", "--help"], "--help goes alone"),
                (["-h", GRAFO], "-h goes alone"),
                ([GRAFO, "1", "--coloracao", a, "--coloracao", b], "--coloracao given twice"),
                ([GRAFO, "1", "--coloracoes", a, "--coloracoes", b], "--coloracoes given twice"),
                ([GRAFO, "1", "--coloracao", a, "--coloracoes", b],
                 "--coloracao and --coloracoes together"),
                ([GRAFO, "1", "2", "--coloracao", a],
                 "--coloracao takes one second only; --coloracoes DIR takes several")]:
            with self.subTest(argumentos=argumentos):
                feito = medida(*argumentos)
                self.assertEqual(feito.returncode, 2)
                self.assertEqual(feito.stdout, "")
                self.assertEqual(feito.stderr, f"medida: {falta} (try 'medida --help')\n")
        self.assertEqual(os.listdir(self.pasta.name), [])

if __name__ == "__main__":
    MEDIDA = os.path.abspath(sys.argv.pop(1))
    unittest.main()
