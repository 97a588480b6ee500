#!/usr/bin/env python3
"""`bench/campanha.py piso` with stand-in programs: the rotating order of the runs, the ratios
of paired runs and their interquartile ranges worked by hand, targets judged on the whole
range, failed runs that keep the figures, the columns of REV left out without it, and every
catchable signal stopping every child and leaving no temporary folder and no partial file."""

import contextlib
import csv
import hashlib
import io
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apoio  # noqa: E402, the tests' shared support

sys.path.insert(0, os.path.join(apoio.RAIZ, "bench"))
from bancada import cli, medicao, pareadas, piso, processos  # noqa: E402

# A stand-in for each program. It logs "TAG GRAPH" to $STUB_LOG, then, on its K-th run, does
# what STUB_FALHA_TAG=K:MODE says (kill: SIGKILL itself; mudo: print nothing; status: a line
# and status 3; pendura: hang), or with STUB_ESPERA_TAG=DIR writes DIR/inicio-PID and hangs;
# else prints the figures of its program. The quilvars refuse to run with the clock unpinned.
STUB = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, signal, sys, time
    TAG = {tag!r}
    args = sys.argv[1:]
    if TAG == "floor" and args[:1] == ["--boost"]:
        TAG, args = "boost", args[1:]
    if TAG == "gera":
        grafo = "-"
    else:
        grafo = os.path.basename(os.path.realpath(args[0] if args else "grafo.col"))
    if grafo == "vazio.col":  # the campaign asks whether --boost was built
        print("cores 1 leitura_ms 0 linhas_ms 0 coloracao_ms 0")
        sys.exit(0)
    log = os.environ["STUB_LOG"]
    with open(log, "a") as f:
        f.write(TAG + " " + grafo + "\\n")
    with open(log) as f:
        vez = sum(1 for linha in f if linha.split()[0] == TAG)

    def pendura():
        while True:
            time.sleep(3600)

    if TAG == "gera":
        print("p edge 4 3", flush=True)
    espera = os.environ.get("STUB_ESPERA_" + TAG.upper())
    if espera:
        with open(os.path.join(espera, "inicio-%d" % os.getpid()), "w") as f:
            f.write(str(os.getpid()))
        pendura()
    vez_falha, _, modo = os.environ.get("STUB_FALHA_" + TAG.upper(), ":").partition(":")
    if vez_falha == str(vez):
        if modo == "kill":
            os.kill(os.getpid(), signal.SIGKILL)
        if modo == "status":
            print("erro: falhou | de vez")
            sys.exit(3)
        if modo == "pendura":
            pendura()
        sys.exit(0)
    if TAG in ("now", "REV"):
        if os.environ.get("QUILVAR_SEGUNDO") != "1000" or \\
                not os.environ.get("LD_PRELOAD", "").endswith("relogio_fixo.so"):
            print("clock not pinned")
            sys.exit(1)
        print("K-coloracao do Grafo: 2\\nFuncao Objetivo: 2\\n0 Vertice(s) sem cor\\n"
              "Conflitos: 0\\nTempo: 1.5 ms")
    elif TAG in ("floor", "boost"):
        print("cores 2 leitura_ms 1.0 linhas_ms 2.0 coloracao_ms 0.5")
    elif TAG == "medida":
        print("4 3 4 2 2 2 0 0 101 3.0 1.0 0.25 0.75 1.5 0.1 0.1 1e+06 1000 12")
    else:
        print("e 1 2\\ne 2 3\\ne 3 4")
""")

LIMITE_TESTE = 60  # seconds for a handshake or a stopped command's end


class Piso(apoio.Caso):
    def setUp(self):
        super().setUp()
        relogio = os.environ.get("QUILVAR_RELOGIO_FIXO")
        if not relogio:
            self.skipTest("QUILVAR_RELOGIO_FIXO is not set (tests/campanha/CMakeLists.txt sets it)")
        self.obra = os.path.join(self.pasta, "obra")
        self.antes = os.path.join(self.pasta, "antes")
        for caminho, tag in (("obra/quilvar", "now"), ("antes/quilvar", "REV"),
                             ("obra/bench/piso", "floor"), ("obra/bench/medida", "medida"),
                             ("obra/bench/gera_grafo", "gera")):
            os.chmod(self.arquivo(caminho, STUB.format(tag=tag)), 0o755)
        os.symlink(relogio, os.path.join(self.obra, "relogio_fixo.so"))
        self.grafo = self.arquivo("caminho.col", apoio.CAMINHO_4)
        self.log = os.path.join(self.pasta, "log")
        self.ambiente["STUB_LOG"] = self.log

    def piso(self, *argumentos, antes=True):
        obras = ["--obra", self.obra] + (["--obra-antes", self.antes] if antes else [])
        return ["piso"] + obras + list(argumentos)

    def vistos(self):
        """The log of the stand-ins: (tag, graph) per run."""
        with open(self.log) as f:
            return [tuple(linha.split()) for linha in f]

    def figuras(self, caminho):
        with open(caminho, newline="") as f:
            return [(l["part"], l["round"], l["program"], l["outcome"]) for l in csv.DictReader(f)]

    def test_ordem_rotativa_e_o_que_fez_a_saida(self):
        # Four rounds of now (A), REV (B) and the floor (C), each round one place further on;
        # then three rounds of the phases: the driver (M), the floor, Boost (X).
        grafo = self.arquivo("um|dois_três.col", apoio.CAMINHO_4)
        feito = self.certo(*self.piso("--vezes", "4", grafo))
        nome = "um|dois_três.col"
        esperado = ["now", "REV", "floor", "REV", "floor", "now", "floor", "now", "REV",
                    "now", "REV", "floor",
                    "medida", "floor", "boost", "floor", "boost", "medida", "boost", "medida",
                    "floor"]
        self.assertEqual(self.vistos(), [(t, nome) for t in esperado])
        saida = feito.stdout
        self.assertIn("| um\\|dois\\_três, 4 vertices, 3 edge lines |", saida)
        self.assertIn("(IQR ", saida)
        self.assertIn(", 4 pairs)", saida)
        self.assertIn(", 3 pairs)", saida)
        with open(grafo, "rb") as f:
            self.assertIn(hashlib.sha256(f.read()).hexdigest(), saida)
        self.assertIn("options: `--antes 7528fc3 --vezes 4 --limite 600`", saida)
        self.assertRegex(saida, r"Made by `bench/campanha.py piso` at sources [0-9a-f]{16}")
        self.assertIn("| 2 / 2 / 2 | 4 |", saida)

    def test_saida_escrita_inteira_em_arquivo(self):
        destino = os.path.join(self.pasta, "piso.md")
        figuras = os.path.join(self.pasta, "piso.csv")
        feito = self.certo(*self.piso("--vezes", "2", "--saida", destino, "--figuras", figuras,
                                      self.grafo))
        self.assertEqual(feito.stdout, "")
        self.assertTrue(self.le("piso.md").startswith("## quilvar against the floor\n"))
        self.assertEqual(len(self.figuras(figuras)), 12)  # 2 rounds of 3, 2 of the 3 phases
        self.assertEqual(sorted(n for n in os.listdir(self.pasta) if n.startswith(".")), [])

    def test_uma_corrida_que_falha_guarda_as_figuras(self):
        casos = [("REV", "2:kill", [], "failed at run 2: killed by SIGKILL; 1 run before it"),
                 ("REV", "2:mudo", [], "failed at run 2: no report, nothing printed"),
                 ("REV", "2:status", [], "failed at run 2: status 3: erro: falhou \\| de vez"),
                 ("REV", "2:pendura", ["--limite", "5"],
                  "failed at run 2: killed by SIGKILL at the time limit of 5 s")]
        for tag, falha, opcoes, celula in casos:
            with self.subTest(falha=falha):
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(self.log)
                figuras = os.path.join(self.pasta, "figuras.csv")
                feito = self.campanha(*self.piso("--vezes", "3", "--figuras", figuras, *opcoes,
                                                 self.grafo),
                                      ambiente={"STUB_FALHA_" + tag.upper(): falha})
                self.assertEqual(feito.returncode, 1, feito.stderr)
                self.assertIn(celula, feito.stdout)
                ultima = feito.stderr.splitlines()[-1]
                self.assertIn("1 run failed (the first: caminho, REV, whole run 2: ", ultima)
                self.assertTrue(ultima.endswith(f"the figures are in {figuras}"), ultima)
                vistas = self.figuras(figuras)
                ok = [(p, r, g) for p, r, g, o in vistas if o == "ok"]
                self.assertIn(("whole", "1", "REV"), ok)
                self.assertEqual([(p, r, g) for p, r, g, o in vistas if o != "ok"],
                                 [("whole", "2", "REV")])
                self.assertEqual(len(ok), 3 + 1 + 3 + 9)  # now, REV, floor; the phases
                # The pair that REV kept is still compared.
                self.assertIn(", 1 pair) |", feito.stdout)

    def test_falha_sem_figuras_pedidas_vai_a_um_arquivo_novo(self):
        feito = self.campanha(*self.piso("--vezes", "1", self.grafo),
                              ambiente={"STUB_FALHA_NOW": "1:mudo"})
        self.assertEqual(feito.returncode, 1, feito.stderr)
        caminho = feito.stderr.splitlines()[-1].rpartition("the figures are in ")[2]
        self.assertEqual(os.path.dirname(caminho), self.tmp)
        self.assertIn(("whole", "1", "now", "no report, nothing printed"),
                      self.figuras(caminho))

    def test_sem_rev_as_colunas_saem(self):
        # A commit the clone does not hold, and a copy of the campaign outside any clone.
        copia = os.path.join(self.pasta, "copia")
        os.makedirs(os.path.join(copia, "bench", "bancada"))
        for nome in ["campanha.py"] + ["bancada/" + n for n in os.listdir(
                os.path.join(apoio.RAIZ, "bench", "bancada")) if n.endswith(".py")]:
            with open(os.path.join(apoio.RAIZ, "bench", nome), "rb") as f:
                dados = f.read()
            with open(os.path.join(copia, "bench", nome), "wb") as f:
                f.write(dados)
        # A clone without git (a copy, as on a machine without it) cannot say that REV is not in
        # it: it says that it is not a clone.
        clone = subprocess.run(["git", "-C", apoio.RAIZ, "rev-parse", "--git-dir"],
                               capture_output=True, check=False).returncode == 0 \
            if shutil.which("git") else False
        casos = [(apoio.CAMPANHA, "0000000000000000000000000000000000000bad",
                  "is not in this" if clone else "is not a git clone"),
                 (os.path.join(copia, "bench", "campanha.py"), "7528fc3", "is not a git clone")]
        for campanha, rev, porque in casos:
            with self.subTest(rev=rev):
                with contextlib.suppress(FileNotFoundError):
                    os.unlink(self.log)
                feito = subprocess.run(
                    [sys.executable, campanha] + self.piso("--antes", rev, "--vezes", "2",
                                                           self.grafo, antes=False),
                    cwd=self.pasta, env=self.ambiente, capture_output=True, text=True,
                    timeout=apoio.LIMITE)
                self.assertEqual(feito.returncode, 0, feito.stderr)
                nota = [l for l in feito.stdout.splitlines() if "are left out" in l]
                self.assertEqual(len(nota), 1, feito.stdout)
                self.assertIn(porque, nota[0])
                self.assertIn("| graph | now | floor | now/floor, wall | now/floor, memory | "
                              "colours | runs |", feito.stdout)
                self.assertNotIn("REV", {t for t, _ in self.vistos()})

    def test_sinal_para_tudo_e_nao_deixa_nada(self):
        # Each catchable signal while quilvar runs; two while a graph is being generated.
        casos = [(numero, "now") for numero in apoio.SINAIS]
        casos += [(signal.SIGINT, "gera"), (signal.SIGTERM, "gera")]
        for numero, tag in casos:
            with self.subTest(sinal=signal.Signals(numero).name, durante=tag):
                espera = os.path.join(self.pasta, "espera")
                os.makedirs(espera, exist_ok=True)
                for nome in os.listdir(espera):
                    os.unlink(os.path.join(espera, nome))
                grafos = os.path.join(self.pasta, "grafos")
                shutil.rmtree(grafos, ignore_errors=True)
                for nome in os.listdir(self.tmp):  # each case on its own
                    shutil.rmtree(os.path.join(self.tmp, nome), ignore_errors=True)
                argumentos = self.piso("--vezes", "2", "--pasta", grafos, "--saida",
                                       os.path.join(self.pasta, "s.md"), "--figuras",
                                       os.path.join(self.pasta, "f.csv"), "esparso-1e6")
                ambiente = dict(self.ambiente, **{"STUB_ESPERA_" + tag.upper(): espera})
                comando = subprocess.Popen([sys.executable, apoio.CAMPANHA] + argumentos,
                                           cwd=self.pasta, env=ambiente,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                try:
                    marca = apoio.espera_arquivo(espera, "inicio-", LIMITE_TESTE)
                    with open(marca) as f:
                        filho = int(f.read())
                    comando.send_signal(numero)
                    _, erros = comando.communicate(timeout=LIMITE_TESTE)
                finally:
                    if comando.poll() is None:
                        comando.kill()
                        comando.wait()
                self.assertEqual(comando.returncode, 128 + numero, erros)
                self.assertFalse(apoio.vivo(filho), "a child outlived the command")
                self.assertEqual(os.listdir(self.tmp), [])
                self.assertFalse(os.path.exists(os.path.join(self.pasta, "s.md")))
                self.assertFalse(os.path.exists(os.path.join(self.pasta, "f.csv")))
                self.assertEqual(os.listdir(grafos), [] if tag == "gera" else ["esparso-1e6.col"])

    def test_linha_de_comando(self):
        dados = os.path.join(self.pasta, "dados")
        os.mkdir(dados)
        casos = [(2, "--vezes: must be at least 1", ["--vezes", "0"]),
                 (2, "--vezes: not a whole number", ["--vezes", "x"]),
                 (2, "--vezes: at most 9999", ["--vezes", "10000"]),
                 (2, "--alvo: must be a number above 0", ["--alvo", "0"]),
                 (2, "--antes: expected one argument", ["--antes"]),
                 (2, "unrecognized arguments: --outra", ["--outra"]),
                 (2, "nenhum: no such graph", ["nenhum"]),
                 (1, "nenhum.col: no such file", ["nenhum.col"]),
                 (1, f"{dados}/DSJC1000.5.col: no such file (set QUILVAR_DADOS", ["dsjc1000.5"])]
        for status, trecho, argumentos in casos:
            with self.subTest(argumentos=argumentos):
                self.falha(status, trecho, "piso", *argumentos, ambiente={"QUILVAR_DADOS": dados})
        ajuda = self.certo("piso", "--help").stdout
        self.assertIn("\n  social            gera_grafo potencia 4800000 69000000 2.3 20000 5\n",
                      ajuda)
        self.assertFalse(os.path.exists(self.log))

    def test_programas_de_verdade(self):
        # The floor and the measuring driver as built, beside the stand-in quilvars.
        for variavel, caminho in (("QUILVAR_PISO", "bench/piso"),
                                  ("QUILVAR_MEDIDA", "bench/medida")):
            if not os.environ.get(variavel):
                self.skipTest(f"{variavel} is not set")
            os.unlink(os.path.join(self.obra, caminho))
            os.symlink(os.environ[variavel], os.path.join(self.obra, caminho))
        feito = self.certo(*self.piso("--vezes", "2", self.grafo))
        linhas = [l for l in feito.stdout.splitlines() if l.startswith("| caminho")]
        self.assertEqual(len(linhas), 2, feito.stdout)
        self.assertIn("| 2 / 2 / 2 | 2 |", linhas[0])  # the path's first-fit: 2 colours
        self.assertNotIn("failed", feito.stdout)
        self.assertEqual(linhas[1].count("2 pairs)"), 3, linhas[1])


class Medicao(unittest.TestCase):
    def test_pico_e_o_do_programa(self):
        # The peak of a run is its program's own, not the campaign's: with 256 MiB of this
        # process's memory in use, a run of true peaks at a few MiB.
        lastro = bytearray(256 << 20)
        for i in range(0, len(lastro), 4096):
            lastro[i] = 1
        pasta = tempfile.mkdtemp(prefix="quilvar-teste-medicao-")
        self.addCleanup(shutil.rmtree, pasta, True)
        medicao.torna_subreaper()
        with processos.Processos() as proc:
            status, ns, pico, vencido = medicao.mede(proc, ["true"], os.path.join(pasta, "s"),
                                                     60)
        self.assertEqual((status, vencido), (0, False))
        self.assertLess(pico, 64 << 10)
        self.assertGreater(pico, 0)
        self.assertGreater(ns, 0)
        del lastro


class Pareadas(unittest.TestCase):
    """The ratios of paired runs, by hand: quartiles by statistics.quantiles' inclusive method,
    so the quartiles of five sorted values are the 2nd, 3rd and 4th."""

    def test_tabela(self):
        def corridas(*valores):
            return [None if v is None else {"x": v} for v in valores]
        casos = [
            # run i over run i: 1/2, 2/1, 3/5, 4/2, 5/1 = 0.5 2 0.6 2 5; sorted 0.5 0.6 2 2 5
            (corridas(1, 2, 3, 4, 5), corridas(2, 1, 5, 2, 1), "2.00 (IQR 0.60-2.00, 5 pairs)"),
            # a failed run drops its pair only: 4/2, 9/3
            (corridas(4, None, 9), corridas(2, 7, 3), "2.50 (IQR 2.25-2.75, 2 pairs)"),
            (corridas(3), corridas(2), "1.50 (IQR 1.50-1.50, 1 pair)"),
            (corridas(None), corridas(2), "-"),
        ]
        for a, b, esperado in casos:
            with self.subTest(esperado=esperado):
                self.assertEqual(pareadas.razao(pareadas.pares(a, b, "x")), esperado)

    def test_alvo_na_faixa_inteira(self):
        # 1 2 3 4 5: median 3, quartiles 2 and 4.
        for limite, esperado in ((3.5, "not met"), (4, "not met"), (4.5, "met")):
            with self.subTest(limite=limite):
                self.assertEqual(pareadas.alvo([5, 1, 4, 2, 3], limite), esperado)


class Campanha(unittest.TestCase):
    """The whole command in this process, its measure of each run replaced by figures worked
    by hand: what the tables make of them."""

    PROGRAMAS = {"quilvar": "now", "piso": "floor", "medida": "medida"}
    SAIDAS = {"now": "K-coloracao do Grafo: 2\nTempo: 1.5 ms\n", "REV": None,
              "floor": "cores 2 leitura_ms 1.0 linhas_ms 2.0 coloracao_ms 0.5\n",
              "boost": "cores 2 leitura_ms 1.0 linhas_ms 2.0 coloracao_ms 0.5\n",
              "medida": "4 3 4 2 2 2 0 0 101 3.0 1.0 0.25 0.75 1.5 0.1 0.1 1e+06 1000 12\n"}

    def setUp(self):
        self.caso = Piso("test_linha_de_comando")
        self.caso.setUp()
        self.addCleanup(self.caso.doCleanups)
        self.contas = {}

    def roda(self, figuras, *argumentos):
        """Runs `piso` with the runs' (wall s, peak KiB) taken from figuras by program, run
        after run; returns (status, tables, stderr)."""
        caso = self.caso

        def mede(proc, comando, saida, limite, **opcoes):
            tag = self.PROGRAMAS[os.path.basename(comando[0])]
            if tag == "now" and comando[0].startswith(caso.antes):
                tag = "REV"
            if tag == "floor" and "--boost" in comando:
                tag = "boost"
            vez = self.contas.get(tag, 0)
            self.contas[tag] = vez + 1
            with open(saida, "w") as f:
                f.write(self.SAIDAS.get(tag) or self.SAIDAS["now"])
            parede, pico = figuras[tag][vez % len(figuras[tag])]
            return 0, int(round(parede * 1e9)), pico, False

        destino = os.path.join(caso.pasta, "tabelas.md")
        erros = io.StringIO()
        velho, ambiente, pasta = piso.mede, dict(os.environ), tempfile.tempdir
        os.environ.update(TMPDIR=caso.tmp, STUB_LOG=caso.log)
        try:
            piso.mede, tempfile.tempdir = mede, caso.tmp
            with contextlib.redirect_stderr(erros):
                status = cli.principal(caso.piso("--saida", destino, *argumentos))
        finally:
            piso.mede, tempfile.tempdir = velho, pasta
            os.environ.clear()
            os.environ.update(ambiente)
        texto = caso.le("tabelas.md") if os.path.exists(destino) else ""
        return status, texto, erros.getvalue()

    def test_razoes_pareadas_e_alvos(self):
        figuras = {"now": [(1, 1000), (2, 1000), (3, 1000), (4, 1000), (5, 1000)],
                   "floor": [(2, 500), (1, 400), (5, 1000), (2, 250), (1, 2000)],
                   "REV": [(2, 2000)], "medida": [(1, 1)], "boost": [(1, 1)]}
        status, texto, erros = self.roda(figuras, "--vezes", "5", "--alvo", "2.5",
                                         "--alvo-memoria", "2.2", self.caso.grafo)
        self.assertEqual(status, 0, erros)
        linha = [l for l in texto.splitlines() if l.startswith("| caminho,")][0]
        # wall now/floor: 0.5 2 0.6 2 5; memory: 2 2.5 1 4 0.5 (sorted 0.5 1 2 2.5 4);
        # wall now/REV: 0.5 1 1.5 2 2.5; memory 0.5 each. Wall target 2.5 over a third
        # quartile of 2: met; memory target 2.2 over a median of 2 but a third quartile of
        # 2.5: not met.
        self.assertEqual(linha, "| caminho, 4 vertices, 3 edge lines | 3.00 s, 1 MiB | "
                         "2.00 s, 2 MiB | 2.00 s, 0 MiB | 2.00 (IQR 0.60-2.00, 5 pairs) | "
                         "2.00 (IQR 1.00-2.50, 5 pairs) | 1.50 (IQR 1.00-2.00, 5 pairs) | "
                         "0.50 (IQR 0.50-0.50, 5 pairs) | 2 / 2 / 2 | 5 | met | not met |")

    def test_rodadas_pela_primeira(self):
        # 5 rounds, 3 when a run of the first took over 10 s, 15 when all took under 0.1 s.
        for primeira, rodadas in ((0.5, 5), (10.5, 3), (0.05, 15)):
            with self.subTest(primeira=primeira):
                self.contas = {}
                figuras = {"now": [(primeira, 1)], "floor": [(0.05, 1)], "REV": [(0.05, 1)],
                           "medida": [(1, 1)], "boost": [(1, 1)]}
                status, texto, erros = self.roda(figuras, self.caso.grafo)
                self.assertEqual(status, 0, erros)
                self.assertEqual(self.contas["now"], rodadas)
                self.assertIn(f"| 2 / 2 / 2 | {rodadas} |", texto)


if __name__ == "__main__":
    unittest.main()
