"""`campanha.py resultados` on stand-in programs and tiny graphs: the statistics of paired runs
worked by hand, the verdict on a target, a sitting without git or without REV, a run that fails
keeping every figure so far in the work file (and the sitting stopping there), the summary of
the benchmark graphs read by the fields' names, the estimate and the memory it refuses without,
a signal that stops every child and leaves no temporary folder; and the memory section: its
table from figures made up by hand, the graph of random distinct edges, and a sitting with a
real memory group (where one can be made) and without one."""

import csv
import io
import json
import math  # noqa: F401, linked with libm, which biblioteca_inocua finds
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import apoio

sys.path.insert(0, os.path.join(apoio.RAIZ, "bench"))
from bancada import estatistica as est, limites, memoria, plano, relatorio  # noqa: E402
from bancada.preparo import escreve_sorteio  # noqa: E402
from bancada.redacao import resumo_dos_benchmarks  # noqa: E402

# A stand-in quilvar: reads grafo.col from its working directory and prints a report; the
# colours are 2, or 3 for REV's (STUB_LADO=antes) with STUB_DIFERE set. STUB_FALHA=NAME (REV's:
# STUB_FALHA_ANTES): fails on the graph NAME.col, status 3, after a line; STUB_ESPERA=DIR:NAME:
# on NAME.col, writes DIR/inicio-PID and waits until killed. In a memory group of the campaign
# whose limit is below 40 MiB, it refuses in one line, status 1, as quilvar does where its room
# is short; with STUB_MATA_NO_GRUPO=NAME, on NAME.col it kills itself by SIGKILL there instead.
# STUB_ESPERA_NO_GRUPO=DIR:NAME: on NAME.col in such a group at 40 MiB or more, writes
# DIR/inicio-PID and waits until killed.
QUILVAR = """\
import os, signal, sys, time
grafo = os.path.basename(os.path.realpath("grafo.col"))[:-4]
antes = os.environ.get("STUB_LADO") == "antes"
def pedido(nome):
    valor = os.environ.get(nome, "")
    return valor.rpartition(":")[2] == grafo, valor.rpartition(":")[0]
def limite_do_grupo():
    for linha in open("/proc/self/cgroup"):
        hierarquia, controladores, caminho = linha.rstrip("\\n").split(":", 2)
        if "quilvar-memoria-" not in caminho:
            continue
        if "memory" in controladores.split(","):
            return int(open("/sys/fs/cgroup/memory" + caminho + "/memory.limit_in_bytes").read())
        if hierarquia == "0" and not controladores:
            return int(open("/sys/fs/cgroup" + caminho + "/memory.max").read())
    return None
limite = limite_do_grupo()
if limite is not None and limite < 40 << 20:
    if os.environ.get("STUB_MATA_NO_GRUPO") == grafo:
        os.kill(os.getpid(), signal.SIGKILL)
    print("linha 1: o grafo precisa de 40 MiB e há %d MiB disponíveis" % (limite >> 20))
    sys.exit(1)
if limite is not None and pedido("STUB_ESPERA_NO_GRUPO")[0]:
    with open(os.path.join(pedido("STUB_ESPERA_NO_GRUPO")[1], "inicio-%d" % os.getpid()),
              "w") as f:
        f.write(str(os.getpid()))
    while True:
        time.sleep(3600)
if pedido("STUB_ESPERA")[0] and not antes:
    with open(os.path.join(pedido("STUB_ESPERA")[1], "inicio-%d" % os.getpid()), "w") as f:
        f.write(str(os.getpid()))
    while True:
        time.sleep(3600)
if pedido("STUB_FALHA_ANTES" if antes else "STUB_FALHA")[0]:
    print("stub: nao consegui ler " + grafo)
    sys.exit(3)
cores = 3 if os.environ.get("STUB_DIFERE") and antes else 2
print("K-coloracao do Grafo: %d\\nFuncao Objetivo: %d\\n0 Vertice(s) sem cor\\nConflitos: 0"
      % (cores, cores))
print("Tempo: 1.5 ms")
"""

# A stand-in measuring driver, `medida FILE SECOND... [--coloracoes DIR]`: 19 figures a second
# (18 as REV's, STUB_LADO=antes); with STUB_ESPERA_MEDIDA=DIR, a run of the experiment (which
# writes colourings) writes DIR/inicio-PID and waits until killed. On DSJC1000.5.col the k-th
# run of each side takes its colouring_ms and search_ms from the lists below, counted in
# STUB_ESTADO (the experiment's runs, which write colourings, aside). `--necessidade FILE`
# says that a run needs 1000 bytes of the 10^12 there are.
MEDIDA = """\
import os, sys
args = sys.argv[1:]
if args[:1] == ["--necessidade"]:
    print(1000, 10 ** 12)
    sys.exit(0)
pasta = None
if "--coloracoes" in args:
    i = args.index("--coloracoes")
    pasta = args[i + 1]
    del args[i:i + 2]
grafo, segundos = args[0], [int(s) for s in args[1:]]
linhas = open(grafo, "rb").read().split(b"\\n")
n = int([l for l in linhas if l.startswith(b"p")][0].split()[2])
m = sum(1 for l in linhas if l.startswith(b"e"))
lado = os.environ.get("STUB_LADO", "agora")
espera = os.environ.get("STUB_ESPERA_MEDIDA")
if espera and pasta is not None:
    import time
    with open(os.path.join(espera, "inicio-%d" % os.getpid()), "w") as f:
        f.write(str(os.getpid()))
    while True:
        time.sleep(3600)
tempo, busca = 1.0, 1.0
if os.path.basename(grafo) == "DSJC1000.5.col" and pasta is None:
    contador = os.path.join(os.environ["STUB_ESTADO"], "medida-" + lado)
    k = int(open(contador).read()) if os.path.exists(contador) else 0
    open(contador, "w").write(str(k + 1))
    tempos = {"agora": [2, 3, 4.5, 4], "antes": [4, 2, 5, 9]}[lado]
    buscas = {"agora": [0.32, 0.2, 0.44, 0.4], "antes": [1, 1, 1, 1]}[lado]
    tempo, busca = tempos[k % 4], buscas[k % 4]
for s in segundos:
    figuras = [n, m, 3, 2, 2, 2, 0, 0, 101, 1.5, 0.5, 0.25, busca, tempo, 0.1, 0.1, "1e+06",
               1000 + s, 10]
    if lado == "antes":
        figuras = figuras[:18]
    if pasta:
        with open(os.path.join(pasta, "%d.txt" % s), "w") as f:
            for v in range(1, n + 1):
                f.write("%d %d\\n" % (v, (v - 1) % 2))
    print(" ".join(str(x) for x in figuras), flush=True)
"""

# gera_grafo: a path of 4 vertices, whatever it is asked for.
GERA = """\
import sys
sys.stdout.write("p edge 4 3\\ne 1 2\\ne 2 3\\ne 3 4\\n")
"""

# busca_bench: the initial colouring and first-fit of one graph, four repetitions, and the
# aggregates that the campaign leaves out.
BUSCA = """\
print("name,iterations,real_time,cpu_time,time_unit")
for tipo, tempos in (("initial", [3, 2.4, 2.2, 2.6]), ("first-fit", [1, 1, 1, 1])):
    for t in tempos:
        print('"%s/tiny",10,%s,%s,ms' % (tipo, t, t))
    print('"%s/tiny_median",4,2.5,2.5,ms' % tipo)
"""

# The campaign as resultados runs it: piso and graficos stood in for (their files written by
# hand, STUB_PISO_FALHA making piso fail), the other subcommands the real ones.
CAMPANHA = """\
import os, shutil, sys
args = sys.argv[1:]
def opcao(nome):
    return args[args.index(nome) + 1]
if args[0] == "piso":
    if os.environ.get("STUB_PISO_FALHA"):
        print("campanha.py: piso stub failed on social", file=sys.stderr)
        sys.exit(1)
    open(opcao("--saida"), "w").write("## quilvar against the floor\\n\\nstub floor table\\n")
    open(opcao("--figuras"), "w").write("graph\\n")
elif args[0] == "graficos":
    if args[1] == "benchmarks":
        open(opcao("--tabela"), "w").write("| stub benchmark table |\\n|---|\\n")
        open(args[-1], "wb").write(b"PNG benchmarks")
        print("SUMMARY 0 0 0 0 0 0 0")
    else:
        shutil.copyfile(args[2], args[3])
else:
    real = os.path.join(os.environ["QUILVAR_RAIZ_REAL"], "bench", "campanha.py")
    os.execv(sys.executable, [sys.executable, real] + args)
"""

CAMINHO = "p edge 4 3\ne 1 2\ne 2 3\ne 3 4\n"


def biblioteca_inocua():
    """The path of the libm that this process has loaded: preloaded, it changes nothing."""
    with open("/proc/self/maps") as f:
        for linha in f:
            caminho = linha.split()[-1]
            if os.path.basename(caminho).startswith("libm.so") or \
                    os.path.basename(caminho).startswith("libm-"):
                return caminho
    raise unittest.SkipTest("no libm in this process's maps")


class Resultados(apoio.Caso):
    def setUp(self):
        super().setUp()
        self.estado = os.path.join(self.pasta, "estado")
        os.mkdir(self.estado)
        self.obra = os.path.join(self.pasta, "obra")
        self.antes = os.path.join(self.pasta, "antes")
        self.programas(sys.executable)
        # The clock's library: one that preloads and does nothing, the libm that this Python
        # has loaded.
        os.symlink(biblioteca_inocua(), os.path.join(self.obra, "relogio_fixo.so"))
        self.arquivo("dados/DSJC1000.5.col", CAMINHO)
        self.arquivo("dados/c4.col", "p edge 4 4\ne 1 2\ne 2 3\ne 3 4\ne 4 1\n")
        self.arquivo("dados/best-known.txt", "DSJC1000.5 2\nc4 2\n")
        # The folder of generated graphs that a sitting keeps and reuses, holding beforehand a
        # small stand-in for the graph that Python draws, which takes seconds to draw.
        self.grafos = os.path.join(self.pasta, "grafos")
        self.arquivo("grafos/isolados-5e7.col", CAMINHO)
        os.mkdir(os.path.join(self.pasta, "saida"))
        # Memory enough for the plan, whatever this machine has free while the tests run.
        meminfo = self.arquivo("meminfo-farta", "MemAvailable: 1073741824 kB\n")
        self.ambiente.update(QUILVAR_MEMINFO=meminfo,
                             QUILVAR_CAMPANHA=os.path.join(self.pasta, "campanha"),
                             QUILVAR_PYTHON=sys.executable,
                             QUILVAR_RAIZ_REAL=apoio.RAIZ, STUB_ESTADO=self.estado)
        self.ambiente.pop("QUILVAR_MEDIDA", None)
        self.ambiente.pop("QUILVAR_DADOS", None)

    def programas(self, python):
        """The stand-in programs, run by python."""
        de_antes = "import os\nos.environ['STUB_LADO'] = 'antes'\n"
        for nome, texto in (("obra/quilvar", QUILVAR), ("obra/bench/medida", MEDIDA),
                            ("obra/bench/gera_grafo", GERA), ("obra/bench/piso", GERA),
                            ("obra/bench/busca_bench", BUSCA),
                            ("antes/quilvar", de_antes + QUILVAR),
                            ("antes/bench/medida", de_antes + MEDIDA), ("campanha", CAMPANHA)):
            caminho = self.arquivo(nome, f"#!{python}\n" + texto)
            os.chmod(caminho, 0o755)

    def argumentos(self, *extra, antes=True, grafos=True):
        argumentos = ["resultados", "--pares", "4", "--obra", self.obra, "--dados",
                      os.path.join(self.pasta, "dados"), "--saida",
                      os.path.join(self.pasta, "saida")]
        if antes:
            argumentos += ["--obra-antes", self.antes]
        if grafos:
            argumentos += ["--grafos", self.grafos]
        return argumentos + list(extra)

    def resultados(self, *extra, antes=True, grafos=True, ambiente=None, **opcoes):
        return self.campanha(*self.argumentos(*extra, antes=antes, grafos=grafos),
                             ambiente=ambiente, **opcoes)

    def registros(self):
        caminho = os.path.join(self.pasta, "saida", "resultados-parcial", "figuras.jsonl")
        with open(caminho, encoding="utf-8") as f:
            return [json.loads(l) for l in f]

    def results_md(self):
        return self.le("saida", "RESULTS.md")

    def linha_de(self, texto, *trechos):
        achadas = [l for l in texto.splitlines() if all(t in l for t in trechos)]
        self.assertEqual(len(achadas), 1, (trechos, texto))
        return achadas[0]


def sem_grupo_aqui():
    """Why a sitting here can make no memory group, in its words, or None where it can."""
    if os.geteuid() != 0:
        return "not root"
    try:
        memoria.grupo_proprio()
    except memoria.SemGrupo as falha:
        return str(falha).replace("skipped: ", "", 1)
    return None


TITULO_MEMORIA = "## Memory: the least limit in which a run reports, against its peak"


def secao_de_memoria(texto):
    """The lines of RESULTS.md's memory section, its title first (the last section)."""
    linhas = texto.splitlines()
    return linhas[linhas.index(TITULO_MEMORIA):]


class Estatistica(unittest.TestCase):
    """Quartiles, paired ratios and verdicts against figures worked by hand."""

    def test_razoes_e_intervalos(self):
        casos = [  # values, formatted ratio (median, IQR by the inclusive method, count)
            ([1, 2, 3, 4], "2.50 (IQR 1.75-3.25, 4 pairs)"),
            ([0.8, 0.9, 1.0, 1.1, 1.2], "1.00 (IQR 0.90-1.10, 5 pairs)"),
            ([0.5], "0.50 (IQR 0.50-0.50, 1 pair)"),
            ([0.5, 1.5, 0.9, 4 / 9], "0.70 (IQR 0.49-1.05, 4 pairs)"),
            ([], "-"),
        ]
        for valores, esperado in casos:
            with self.subTest(valores=valores):
                self.assertEqual(est.razao(valores), esperado)

    def test_pares_por_rodada(self):
        a = [{"t": 2}, None, {"t": 4.5}, {"t": 4}]
        b = [{"t": 4}, {"t": 2}, {"t": 0}, {"t": 8}]
        # round 2 lacks a's run, round 3 has b at 0: two pairs, 2/4 and 4/8
        self.assertEqual(est.pares(a, b, "t"), [0.5, 0.5])
        self.assertEqual([est.quem_primeiro(i) for i in range(4)], [0, 1, 0, 1])

    def test_veredito(self):
        casos = [  # values, limit, verdict: met only when the whole IQR is under the limit
            ([0.8, 0.9, 1.0, 1.1, 1.2], 1.15, "met"),
            ([0.8, 0.9, 1.0, 1.1, 1.2], 1.1, "undecided (the IQR straddles it)"),
            ([0.8, 0.9, 1.0, 1.1, 1.2], 0.95, "undecided (the IQR straddles it)"),
            ([0.8, 0.9, 1.0, 1.1, 1.2], 0.9, "not met"),
            ([0.5], 0.5, "not met"),
            ([0.5], 0.51, "met"),
            ([], 1, "no figures"),
        ]
        for valores, limite, esperado in casos:
            with self.subTest(valores=valores, limite=limite):
                self.assertEqual(est.veredito(valores, limite), esperado)

    def test_valor(self):
        self.assertEqual(est.valor([0.5, None, 0.48, 0.52], "s"), "0.50 s (IQR 0.49-0.51, 3 runs)")


class Resumo(unittest.TestCase):
    """The summary of the benchmark graphs, from CSVs whose columns are in another order."""

    def test_por_nome_de_campo(self):
        with tempfile.TemporaryDirectory() as pasta:
            experimento = os.path.join(pasta, "e.csv")
            with open(experimento, "w", newline="") as f:
                w = csv.writer(f)
                w.writerow(["verified", "colours", "second", "graph", "initial_colours"])
                w.writerows([["yes", "5", "1", "g1", "5"], ["yes", "4", "2", "g1", "5"],
                             ["not checked", "7", "1", "g2", "7"], ["yes", "9", "1", "g3", "9"]])
            dsatur = os.path.join(pasta, "d.csv")
            with open(dsatur, "w", newline="") as f:
                f.write("ms,colours,graph\n1,3,g1\n1,7,g2\n1,10,g3\n")
            self.assertEqual(resumo_dos_benchmarks(experimento, dsatur), {
                "runs": 4, "kept": 3, "graphs": 3, "verified": 3, "dsatur_fewer": 1,
                "ties": 1, "dsatur_more": 1})


class SecaoDeMemoria(unittest.TestCase):
    """The memory section from figures made up by hand, and the graph of random distinct
    edges."""

    MIB = 1 << 20

    def secao(self, medido):
        class Contexto:
            memoria = medido
        return relatorio.memoria(Contexto())

    def test_tabela(self):
        medido = {"sem_grupo": None, "versao": 1, "teto": 24000, "linhas": [
            # 40.5 MiB; 40 / 40.5 = 0.988
            {"titulo": "star, 10^6 vertices", "vertices": "1000000", "arestas": 999999,
             "pico": 42467328, "menor": 40, "falhas": []},
            # 92 / 80 = 1.15 exactly: met, at the target
            {"titulo": "power law", "vertices": "1100000", "arestas": 2900000,
             "pico": 80 * self.MIB, "menor": 92, "falhas": []},
            # 116 / 100 = 1.16: not met
            {"titulo": "sparse_1e6", "vertices": "1000000", "arestas": 5000000,
             "pico": 100 * self.MIB, "menor": 116, "falhas": ["killed by SIGKILL at 58 MiB"]},
            # no limit admitted it
            {"titulo": "isolated", "vertices": "50000000", "arestas": 1000000,
             "pico": 1536 * self.MIB + 512 * 1024, "menor": None,
             "falhas": ["no report up to 24000 MiB"]},
            # 7.6 MiB; 7 / 7.6 = 0.921
            {"titulo": "DSJC1000.5", "vertices": "1000", "arestas": 249826, "pico": 7969177,
             "menor": 7, "falhas": []}]}
        linhas = self.secao(medido)
        self.assertEqual(linhas[:2], [TITULO_MEMORIA, ""])
        metodo = linhas[2]
        for trecho in ("the kernel's rusage of the run alone", "cgroup version 1",
                       "emptied of the earlier runs' charges before each run, without swap",
                       "page cache", "reclaimable, and quilvar counts them as room",
                       "within 1.15x of the peak", "met when the ratio is at most 1.15"):
            self.assertIn(trecho, metodo)
        alvo = "limit / peak at most 1.15"
        self.assertEqual(linhas[3:], [
            "",
            "| graph | vertices | edges | peak resident MiB | least admitted limit MiB | ratio "
            "| target | verdict |",
            "|---|---|---|---|---|---|---|---|",
            f"| star, 10^6 vertices | 1000000 | 999999 | 40.5 | 40 | 0.99 | {alvo} | met |",
            f"| power law | 1100000 | 2900000 | 80.0 | 92 | 1.15 | {alvo} | met |",
            f"| sparse\\_1e6 | 1000000 | 5000000 | 100.0 | 116 | 1.16 | {alvo} | not met |",
            f"| isolated | 50000000 | 1000000 | 1536.5 | none | none | {alvo} | not met |",
            f"| DSJC1000.5 | 1000 | 249826 | 7.6 | 7 | 0.92 | {alvo} | met |",
            "",
            "Failures:",
            "",
            "- sparse\\_1e6: killed by SIGKILL at 58 MiB",
            "- isolated: no report up to 24000 MiB",
            ""])

    def test_sem_grupo(self):
        for motivo, linha in [
                ("not root", "Left out: no memory group can be made here (not root)."),
                ("/sys/fs/cgroup/memory/a_b: a group cannot be made below this process's own "
                 "(Permission denied)",
                 "Left out: no memory group can be made here (/sys/fs/cgroup/memory/a\\_b: a "
                 "group cannot be made below this process's own (Permission denied))."),
        ]:
            with self.subTest(motivo):
                medido = {"sem_grupo": motivo, "versao": None, "teto": None, "linhas": []}
                self.assertEqual(self.secao(medido), [TITULO_MEMORIA, "", linha, ""])
        self.assertEqual(limites.motivo(memoria.SemGrupo("skipped: not root, no memory group "
                                                         "can be made")),
                         "not root, no memory group can be made")

    def test_sorteio(self):
        def escrito(n, m, semente):
            arquivo = io.StringIO()
            escreve_sorteio(arquivo, n, m, semente)
            return arquivo.getvalue()

        texto = escrito(10, 20, 1)
        linhas = texto.splitlines()
        self.assertEqual(linhas[0], "p edge 10 20")
        arestas = [tuple(int(x) for x in l.split()[1:]) for l in linhas[1:]]
        self.assertTrue(all(l.startswith("e ") for l in linhas[1:]))
        self.assertEqual(len(arestas), 20)
        self.assertEqual(len(set(arestas)), 20, "distinct")
        self.assertTrue(all(1 <= v < w <= 10 for v, w in arestas), arestas)
        self.assertEqual(arestas, sorted(arestas))
        self.assertEqual(escrito(10, 20, 1), texto, "the same for the same seed")
        self.assertNotEqual(escrito(10, 20, 2), texto)
        # Every pair of 10 vertices: the complete graph, 45 edges.
        completo = ["p edge 10 45"] + [f"e {v} {w}" for v in range(1, 11) for w in range(v + 1, 11)]
        self.assertEqual(escrito(10, 45, 7).splitlines(), completo)
        self.assertRaises(ValueError, escrito, 10, 46, 1)

    def test_corridas_da_estimativa(self):
        # DSJC1000.5: 8 MiB + 64 x 1000 + 22 x 249826 bytes = 13.3 MiB; from 26.6 MiB, 5 halvings
        # to 1 MiB, with the run outside and the first at twice the peak: 7. The sparse graph
        # of 10^8 edge lines: 8 MiB + 64 x 2 x 10^7 + 22 x 10^8 bytes = 3326.8 MiB; from
        # 6653.5, 13 halvings: 15.
        por_nome = {g.nome: g for g in plano.memoria()}
        self.assertEqual(plano.corridas_de_memoria(por_nome["DSJC1000.5"]), 7)
        self.assertEqual(plano.corridas_de_memoria(por_nome["esparso-2e7"]), 15)
        self.assertEqual([g.nome for g in plano.memoria()],
                         ["estrela-1e6", "potencia-1.1e6", "esparso-1e6", "isolados-5e7",
                          "esparso-2e7", "DSJC1000.5"])


class Sessao(Resultados):
    def test_sessao_inteira(self):
        feito = self.resultados()
        self.assertEqual(feito.returncode, 0, feito.stderr)
        texto = self.results_md()
        # The driver's Tempo on DSJC1000.5: this commit 2, 3, 4.5, 4 against REV 4, 2, 5, 9,
        # run by run: ratios 0.5, 1.5, 0.9, 0.444; quartiles 0.486, 0.70, 1.05 (the ratio of
        # the medians would be 3.5 / 4.5 = 0.78).
        self.assertIn("| 0.70 (IQR 0.49-1.05, 4 pairs) | this commit / REV under 0.67 | "
                      "undecided (the IQR straddles it) |",
                      self.linha_de(texto, "DSJC1000.5", "Tempo (the driver"))
        # The search per iteration: 0.32, 0.2, 0.44, 0.4 over 1: quartiles 0.29, 0.36, 0.41.
        self.assertIn("| 0.36 (IQR 0.29-0.41, 4 pairs) | this commit / REV under 0.5 | met |",
                      self.linha_de(texto, "DSJC1000.5", "per iteration"))
        # busca_bench: 3, 2.4, 2.2, 2.6 over 1: quartiles 2.35, 2.5, 2.7.
        self.assertIn("| 2.50 (IQR 2.35-2.70, 4 pairs) | under 2 | not met |",
                      self.linha_de(texto, "| tiny |"))
        for trecho in ("Written by `bench/campanha.py resultados`", "from sources ",
                       f"{os.cpu_count()} cores", "against `7528fc3`", "--pares 4",
                       "### quilvar against the floor", "stub floor table",
                       "stub benchmark table", "20 of the 20 runs verified",
                       "## Against `7528fc3`", "(IQR "):
            self.assertIn(trecho, texto)
        # Before it starts: how long and how much memory.
        self.assertRegex(feito.stderr, r"resultados: about [0-9]+ minutes \(an estimate: "
                         r"[0-9]+ runs.*[0-9.]+ GiB of free memory \(REV on social")
        for png in ("benchmarks.png", "escala.png", "graus.png"):
            self.assertTrue(os.path.isfile(os.path.join(self.pasta, "saida", png)))
        # The plots' CSVs: a row per run of each side.
        escala = list(csv.DictReader(self.le("saida", "escala.png").splitlines()))
        self.assertEqual(len(escala), 9 * 2 * 4)
        self.assertEqual({r["commit"] for r in escala}, {"this commit", "7528fc3"})
        self.assertEqual(list(csv.DictReader(self.le("saida", "graus.png").splitlines()))[0]
                         ["largest_degree"], "2")
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "saida", "resultados-parcial")))
        self.assertEqual(os.listdir(self.tmp), [])
        if sem_grupo_aqui() is None:
            # The folder of graphs' stand-in for the graph that Python draws, used as it is.
            self.assertNotIn("generating isolados-5e7", feito.stderr)
            self.assertRegex(self.linha_de(texto, "10^6 random distinct edges"),
                             r"^\| 5 x 10\^7 vertices, 10\^6 random distinct edges \| 4 \| 3 \| ")

    def confere_memoria(self, texto, erro, registros):
        """The memory section of a sitting on the stand-ins, with a group or without one."""
        linhas = secao_de_memoria(texto)
        falta = sem_grupo_aqui()
        if falta is not None:
            self.assertEqual(linhas, [TITULO_MEMORIA, "",
                                      f"Left out: no memory group can be made here ({falta})."])
            self.assertIn(f"the memory section is left out: no memory group can be made here "
                          f"({falta})", erro)
            self.assertNotIn("generating isolados-5e7", erro)
            return
        self.assertIn("6 in a memory group, the largest esparso-2e7", erro)
        self.assertIn("generating isolados-5e7: 50000000 vertices, 1000000 random distinct "
                      "edges, seed 1", erro)
        self.assertIn("generating esparso-2e7: gera_grafo esparso 20000000 1", erro)
        de_memoria = [r for r in registros if r.get("medida") == "memoria"]
        picos = {r["grafo"]: r["pico_kib"] for r in de_memoria if r["tipo"] == "memoria_pico"}
        nomes = ["estrela-1e6", "potencia-1.1e6", "esparso-1e6", "isolados-5e7", "esparso-2e7",
                 "DSJC1000.5"]
        self.assertEqual(list(picos), nomes)
        # The stand-in refuses below 40 MiB, and reports from there on.
        self.assertEqual([(r["grafo"], r["menor_mib"]) for r in de_memoria
                          if r["tipo"] == "memoria_menor"], [(n, 40) for n in nomes])
        mortas = []
        for r in de_memoria:
            if r["tipo"] == "memoria_limite":
                mib = r["limite_mib"]
                if mib >= 40:
                    esperado = "report"
                elif r["grafo"] == "DSJC1000.5":
                    esperado = f"killed by SIGKILL at {mib} MiB"
                    mortas.append(f"- DSJC1000.5: {esperado}")
                else:
                    esperado = "refusal"
                self.assertEqual(r["desfecho"], esperado, r)
        self.assertTrue(mortas)
        # (title, vertices, edges): the stand-in gera_grafo and the data folder's DSJC1000.5 a
        # path of 4 vertices; the graph that Python drew, as it was asked for.
        grafos = [("star, 10^6 vertices", 4, 3),
                  ("power law (Chung-Lu), 1.1 x 10^6 vertices, 2.9 x 10^6 edges", 4, 3),
                  ("sparse 10^6 vertices, degree 10", 4, 3),
                  ("5 x 10^7 vertices, 10^6 random distinct edges", 50000000, 1000000),
                  ("sparse 2 x 10^7 vertices, degree 10: 10^8 edge lines", 4, 3),
                  ("DSJC1000.5", 4, 3)]
        inicio = linhas.index("| graph | vertices | edges | peak resident MiB | least admitted "
                              "limit MiB | ratio | target | verdict |")
        tabela = linhas[inicio + 2:inicio + 2 + len(grafos)]
        for linha, nome, (titulo, n, m) in zip(tabela, nomes, grafos):
            with self.subTest(nome):
                celulas = [c.strip() for c in linha.strip("|").split("|")]
                # A Python stand-in peaks far below 40 / 1.15 MiB: the target is not met.
                self.assertLess(picos[nome], 34 * 1024)
                self.assertEqual(celulas[:3], [titulo, str(n), str(m)])
                self.assertAlmostEqual(float(celulas[3]), picos[nome] / 1024, delta=0.051)
                self.assertEqual(celulas[4], "40")
                self.assertAlmostEqual(float(celulas[5]), 40 * 1024 / picos[nome], delta=0.0051)
                self.assertEqual(celulas[6:], ["limit / peak at most 1.15", "not met"])
        self.assertEqual(linhas[inicio + 2 + len(grafos):],
                         ["", "Failures:", ""] + mortas)
        self.assertIn("DSJC1000.5: killed by SIGKILL at", erro)

    def test_sem_grupo(self):
        if os.geteuid() != 0:
            self.skipTest("not root: every sitting here is without a memory group, which "
                          "test_sessao_inteira checks")
        # As a user that is not root, with the test's folder open to it, and a Python that it
        # may run (Debian's: this one may lie in root's home).
        python = "/usr/bin/python3"
        if not os.path.isfile(python):
            self.skipTest(f"no {python} to run as a user that is not root")
        # The clone must be open to other users, as a folder in root's home is not.
        pasta = os.path.dirname(os.path.realpath(apoio.CAMPANHA))
        while True:
            if not os.stat(pasta).st_mode & stat.S_IXOTH:
                self.skipTest(f"{pasta} is closed to other users: the program cannot be run "
                              "as one")
            if pasta == os.path.dirname(pasta):
                break
            pasta = os.path.dirname(pasta)
        self.programas(python)
        for atual, pastas, arquivos in os.walk(self.pasta):
            for nome in pastas + ["."]:
                os.chmod(os.path.join(atual, nome), 0o777)
            for nome in arquivos:
                caminho = os.path.join(atual, nome)
                if not os.path.islink(caminho):
                    os.chmod(caminho, os.stat(caminho).st_mode | 0o444)
        feito = subprocess.run(
            [python, apoio.CAMPANHA] + self.argumentos("--trabalho",
                                                       os.path.join(self.pasta, "trabalho")),
            cwd=self.pasta, env=dict(self.ambiente, QUILVAR_PYTHON=python), capture_output=True,
            text=True, timeout=apoio.LIMITE, user=65534, group=65534, extra_groups=[])
        self.assertEqual(feito.returncode, 0, feito.stderr)
        texto = self.results_md()
        self.assertEqual(secao_de_memoria(texto), [
            TITULO_MEMORIA, "", "Left out: no memory group can be made here (not root)."])
        self.assertIn("the memory section is left out: no memory group can be made here "
                      "(not root)", feito.stderr)
        # The rest as with a group.
        for trecho in ("## Against `7528fc3`", "### quilvar against the floor",
                       "## Where a run spends its time", "## Generated graphs"):
            self.assertIn(trecho, texto)
        self.assertIn("| 2.50 (IQR 2.35-2.70, 4 pairs) | under 2 | not met |",
                      self.linha_de(texto, "| tiny |"))
        with open(os.path.join(self.pasta, "trabalho", "figuras.jsonl")) as f:
            registros = [json.loads(l) for l in f]
        de_memoria = [r for r in registros
                      if r["tipo"].startswith("memoria") or r.get("medida") == "memoria"]
        self.assertEqual([(r["tipo"], r.get("motivo")) for r in de_memoria],
                         [("memoria_sem_grupo", "not root")])

    def test_trabalho_pares_e_memoria(self):
        # Without a folder of graphs kept: each is made, the one that Python draws too.
        feito = self.resultados("--trabalho", os.path.join(self.pasta, "trabalho"),
                                grafos=False, ambiente={"STUB_MATA_NO_GRUPO": "DSJC1000.5"})
        self.assertEqual(feito.returncode, 0, feito.stderr)
        with open(os.path.join(self.pasta, "trabalho", "figuras.jsonl")) as f:
            registros = [json.loads(l) for l in f]
        self.confere_memoria(self.results_md(), feito.stderr, registros)
        ordem = [(r["rodada"], r["programa"]) for r in registros if r["tipo"] == "corrida"
                 and r.get("grafo") == "DSJC1000.5" and r.get("medida") == "medida"]
        self.assertEqual(ordem, [(1, "REV"), (1, "this commit"), (2, "this commit"), (2, "REV"),
                                 (3, "REV"), (3, "this commit"), (4, "this commit"), (4, "REV")])
        # The k-th run of each side carries the k-th figures of the stand-in.
        tempos = [r["figuras"]["tempo_ms"] for r in registros if r["tipo"] == "corrida"
                  and r.get("grafo") == "DSJC1000.5" and r.get("medida") == "medida"]
        self.assertEqual(tempos, [4, 2, 3, 2, 5, 4.5, 4, 9])
        self.assertEqual(registros[-1]["tipo"], "fim")

    def test_sem_antes(self):
        def e_clone():
            # Without git (a new machine), the clone cannot say that REV is not in it.
            return shutil.which("git") is not None and subprocess.run(
                ["git", "-C", apoio.RAIZ, "rev-parse", "--git-dir"], capture_output=True,
                check=False).returncode == 0

        semgit = os.path.join(self.pasta, "semgit")
        os.mkdir(semgit)
        casos = [  # why REV is missing, the extra arguments, the environment, what is said
            ("no git", [], {"PATH": semgit}, "is not a git clone"),
            ("not in the clone", ["--antes", "0000000000000dead"], {},
             "0000000000000dead" if e_clone() else "is not a git clone"),
        ]
        for nome, extra, ambiente, motivo in casos:
            with self.subTest(nome):
                feito = self.resultados(*extra, antes=False, ambiente=ambiente)
                self.assertEqual(feito.returncode, 0, feito.stderr)
                self.assertRegex(feito.stderr, "sections against .* are left out: .*" + motivo)
                texto = self.results_md()
                self.assertIn("## This commit's own targets", texto)
                self.assertRegex(texto, "The comparison with .* is left out: .*" + motivo)
                self.assertNotIn("## Against", texto)
                self.assertNotIn("this commit / REV", texto)
                self.assertIn("| 2.50 (IQR 2.35-2.70, 4 pairs) | under 2 | not met |", texto)
                linha = self.linha_de(texto, "power law", "whole process")
                self.assertRegex(linha, r"\| [0-9.]+ \(IQR [0-9.-]+, 4 runs\) \| "
                                 r"this commit under 5 s \| met \|")


class Falhas(Resultados):
    def ultima(self, feito):
        return feito.stderr.strip().splitlines()[-1]

    def tipos(self):
        return [(r["tipo"], r.get("grafo"), r.get("programa"), r.get("nome"))
                for r in self.registros()]

    def test_corrida_que_falha(self):
        feito = self.resultados(ambiente={"STUB_FALHA": "esparso-1e3"})
        self.assertEqual(feito.returncode, 1, feito.stderr)
        trabalho = os.path.join(self.pasta, "saida", "resultados-parcial", "figuras.jsonl")
        self.assertRegex(self.ultima(feito), r"^campanha.py: esparso-1e3: this commit's whole "
                         r"run gave no figures \(run 1\): status 3: stub: nao consegui ler "
                         r"esparso-1e3; the figures so far are in " + trabalho + "$")
        registros = self.registros()
        falha = [r for r in registros if r["tipo"] == "falha" and r.get("grafo")]
        self.assertEqual(len(falha), 1)
        self.assertIn("stub: nao consegui ler esparso-1e3", falha[0]["saida"])
        # The figures before it are kept, and nothing after it ran.
        corridas = [(r.get("grafo"), r.get("programa"), r.get("rodada")) for r in registros
                    if r["tipo"] == "corrida"]
        self.assertIn(("DSJC1000.5", "this commit", 4), corridas)
        # REV runs first in the first round: its run is the last before the failure.
        self.assertEqual(corridas[-1], ("esparso-1e3", "REV", 1))
        self.assertNotIn("esparso-1e4", [c[0] for c in corridas])
        self.assertNotIn("piso", [r.get("nome") for r in registros])
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "saida", "RESULTS.md")))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_subcomando_que_falha(self):
        feito = self.resultados(ambiente={"STUB_PISO_FALHA": "1"})
        self.assertEqual(feito.returncode, 1, feito.stderr)
        self.assertRegex(self.ultima(feito), r"^campanha.py: campanha.py piso failed \(status "
                         r"1\): campanha.py: piso stub failed on social; the figures so far "
                         r"are in .*figuras.jsonl$")
        nomes = [r.get("nome") for r in self.registros() if r["tipo"] == "subcomando"]
        self.assertEqual(nomes, ["experimento", "dsatur", "piso"])
        self.assertIn("piso stub failed", self.le("saida", "resultados-parcial", "piso.erro"))
        grafos = {r.get("grafo") for r in self.registros() if r["tipo"] == "corrida"}
        self.assertIn("grau-60000", grafos)
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "saida", "RESULTS.md")))

    def test_antes_recusa(self):
        feito = self.resultados("--trabalho", os.path.join(self.pasta, "trabalho"),
                                ambiente={"STUB_FALHA_ANTES": "estrela-1e6"})
        self.assertEqual(feito.returncode, 0, feito.stderr)
        linha = self.linha_de(self.results_md(), "star", "whole process")
        self.assertIn("| refused or failed in run 1: status 3: stub: nao consegui ler "
                      "estrela-1e6 |", linha)
        self.assertRegex(linha, r"\| [0-9.]+ \(IQR [0-9.-]+, 4 runs\) \| - \|")
        antes = [r["tipo"] for r in self.registros_de("estrela-1e6", "processo", "REV")]
        self.assertEqual(antes, ["falha"])

    def registros_de(self, grafo, medida, programa):
        caminho = os.path.join(self.pasta, "trabalho", "figuras.jsonl")
        with open(caminho) as f:
            return [r for r in map(json.loads, f) if r.get("grafo") == grafo
                    and r.get("medida") == medida and r.get("programa") == programa]

    def test_relatorios_diferentes(self):
        feito = self.resultados(ambiente={"STUB_DIFERE": "1"})
        self.assertEqual(feito.returncode, 1, feito.stderr)
        self.assertRegex(self.ultima(feito), r"DSJC1000.5: REV and this commit printed "
                         r"different reports in run 1; the figures so far are in ")
        self.assertIn("diferentes", [r["tipo"] for r in self.registros()])

    def test_memoria(self):
        meminfo = self.arquivo("meminfo", "MemTotal: 2048 kB\nMemAvailable:    1024 kB\n")
        feito = self.resultados(ambiente={"QUILVAR_MEMINFO": meminfo})
        self.assertEqual(feito.returncode, 1, feito.stderr)
        self.assertRegex(self.ultima(feito), r"^campanha.py: needs about [0-9.]+ GiB of free "
                         r"memory \(REV on social, 4800000 vertices and 69000000 edge lines\), "
                         r"and only 0.0 GiB is available")
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "saida", "resultados-parcial")))
        self.assertEqual(sorted(os.listdir(os.path.join(self.pasta, "saida"))), [])

    def test_uso(self):
        for argumentos in (["--pares", "0"], ["--nada"], ["extra"]):
            with self.subTest(argumentos):
                feito = self.campanha("resultados", *argumentos)
                self.assertEqual(feito.returncode, 2, feito.stderr)
                self.assertEqual(len(feito.stderr.splitlines()), 1, feito.stderr)
                self.assertIn("--help", feito.stderr)


class Sinais(Resultados):
    def morto(self, pid):
        """Whether pid is gone (or a zombie), waiting up to the handshake's limit."""
        fim = time.monotonic() + apoio.LIMITE
        while time.monotonic() < fim:
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return True
            except FileNotFoundError:
                return True
            time.sleep(0.01)
        return False

    def test_sinal_para_tudo(self):
        espera = os.path.join(self.pasta, "espera")
        casos = [  # the signal, where the run waits
            (signal.SIGTERM, {"STUB_ESPERA": f"{espera}:estrela-1e6"}),
            (signal.SIGINT, {"STUB_ESPERA_MEDIDA": espera}),
            (signal.SIGHUP, {"STUB_ESPERA": f"{espera}:grau-50"}),
        ]
        if sem_grupo_aqui() is None:  # in a memory group, which goes with the sitting
            casos.append((signal.SIGTERM, {"STUB_ESPERA_NO_GRUPO": f"{espera}:isolados-5e7"}))
        for numero, ambiente in casos:
            with self.subTest(signal.Signals(numero).name, **ambiente):
                os.makedirs(espera)
                argumentos = [sys.executable, apoio.CAMPANHA] + self.argumentos()
                with open(os.path.join(self.pasta, "erro"), "w+") as erro:
                    filho = subprocess.Popen(argumentos, cwd=self.pasta, stdout=subprocess.DEVNULL,
                                             stderr=erro, env=dict(self.ambiente, **ambiente))
                    try:
                        with open(apoio.espera_arquivo(espera, "inicio-")) as f:
                            pid = int(f.read())
                        filho.send_signal(numero)
                        self.assertEqual(filho.wait(timeout=apoio.LIMITE), 128 + numero)
                    finally:
                        if filho.poll() is None:
                            filho.kill()
                            filho.wait()
                    erro.seek(0)
                    texto = erro.read()
                self.assertTrue(self.morto(pid), f"{pid} outlived the campaign")
                self.assertEqual(os.listdir(self.tmp), [])
                if sem_grupo_aqui() is None:
                    pai = memoria.grupo_proprio()[0]
                    self.assertEqual([n for n in os.listdir(pai)
                                      if n.startswith(f"quilvar-memoria-{filho.pid}-")], [])
                self.assertIn("the figures so far are in", texto)
                self.assertEqual(self.registros()[-1]["tipo"], "parada")
                self.assertFalse(os.path.exists(os.path.join(self.pasta, "saida", "RESULTS.md")))
                shutil.rmtree(espera)


if __name__ == "__main__":
    unittest.main()
