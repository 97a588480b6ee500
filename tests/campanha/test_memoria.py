#!/usr/bin/env python3
"""`bench/campanha.py memoria`: the bisection and the judging of each run with a stand-in
runner and no group (the least admitted limit, a kill named with its limit, a refusal of two
lines counted as a failure), the limits of a sweep and the laying out of the instance worked by
hand; then, where a memory group can be made, a stand-in quilvar that the kernel kills in a
real group, a signal that leaves no group and no run behind, and runs through the campaign's
pool in a real group: one at a time where two do not fit, together where they do, none where
the question of the need refuses, and a run killed, named, where the need is understated."""

import os
import signal
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import apoio  # noqa: E402, the tests' shared support

sys.path.insert(0, os.path.join(apoio.RAIZ, "bench"))
from bancada import memoria, processos  # noqa: E402
from bancada.erros import Falha  # noqa: E402
from bancada.memoria import Fim  # noqa: E402

RELATORIO = "98K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n0 Vertice(s) sem cor\n" \
    "Conflitos: 0\nTempo: 0.59 ms\n"
RECUSA = "linha 1: 200000 vértices precisam de 12 MiB e há 10 MiB disponíveis\n"
MIB = 1 << 20


def corredor(abaixo, menor=37):
    """A stand-in runner that reports from menor MiB on and ends as abaixo(mib) says below it;
    the limits it was given, in order, in its attribute `limites`."""
    def roda(mib):
        roda.limites.append(mib)
        return Fim(0, RELATORIO) if mib >= menor else abaixo(mib)
    roda.limites = []
    return roda


class Bisseccao(unittest.TestCase):

    def test_menor_limite_admitido(self):
        # From 64: 32 refuses, 48 and 40 report, 36 refuses, 38 and 37 report: 37.
        roda = corredor(lambda mib: Fim(1, RECUSA))
        self.assertEqual(memoria.menor_limite(roda, 64, 1000), (37, []))
        self.assertEqual(roda.limites, [64, 32, 48, 40, 36, 38, 37])
        # From below: 10 and 20 refuse, 40 reports, then 30 and 35 refuse, 37 reports, 36
        # refuses.
        roda = corredor(lambda mib: Fim(1, RECUSA))
        self.assertEqual(memoria.menor_limite(roda, 10, 1000), (37, []))
        self.assertEqual(roda.limites, [10, 20, 40, 30, 35, 37, 36])
        for inicio, teto in [(37, 37), (1, 64), (2000, 1000)]:
            with self.subTest(inicio=inicio, teto=teto):
                self.assertEqual(memoria.menor_limite(corredor(lambda mib: Fim(1, RECUSA)),
                                                      inicio, teto), (37, []))
        # At 1 MiB already.
        self.assertEqual(memoria.menor_limite(corredor(None, menor=1), 8, 100), (1, []))

    def test_morte_nomeada(self):
        # The same limits as above; 32 and 36 are killed rather than refused.
        for status in (-signal.SIGKILL, 137):
            with self.subTest(status=status):
                roda = corredor(lambda mib: Fim(status, "") if mib >= 20 else Fim(1, RECUSA))
                self.assertEqual(memoria.menor_limite(roda, 64, 1000),
                                 (37, ["killed by SIGKILL at 32 MiB",
                                       "killed by SIGKILL at 36 MiB"]))

    def test_recusa_de_duas_linhas_e_falha(self):
        roda = corredor(lambda mib: Fim(1, "fora de memória\n" + RECUSA))
        self.assertEqual(memoria.menor_limite(roda, 64, 1000),
                         (37, ["status 1 at 32 MiB, 2 lines: fora de memória",
                               "status 1 at 36 MiB, 2 lines: fora de memória"]))

    def test_sem_relatorio_ate_o_teto(self):
        roda = corredor(lambda mib: Fim(1, RECUSA), menor=10 ** 9)
        self.assertEqual(memoria.menor_limite(roda, 30, 100), (None, ["no report up to 100 MiB"]))
        self.assertEqual(roda.limites, [30, 60, 100])

    def test_desfecho(self):
        casos = [
            (Fim(0, RELATORIO), 5, "report"),
            (Fim(1, RECUSA), 5, "refusal"),
            (Fim(1, RECUSA.rstrip("\n")), 5, "refusal"),
            (Fim(0, "K-coloracao do Grafo: 8\n"), 5, "status 0 at 5 MiB: K-coloracao do Grafo: 8"),
            (Fim(0, "Tempo: 1 ms\n", True), 5, "killed at the time limit at 5 MiB"),
            (Fim(-signal.SIGKILL, "98"), None, "killed by SIGKILL outside any limit"),
            (Fim(-signal.SIGSEGV, ""), 7, "killed by SIGSEGV at 7 MiB, nothing printed"),
            (Fim(1, ""), 7, "status 1 at 7 MiB, nothing printed"),
            (Fim(125, "sh: 1: cannot create x: Permission denied\n"), 7,
             "status 125 at 7 MiB: sh: 1: cannot create x: Permission denied"),
        ]
        for fim, mib, esperado in casos:
            with self.subTest(fim=fim):
                self.assertEqual(memoria.desfecho(fim, mib), esperado)

    def test_limites_da_varredura(self):
        self.assertEqual(memoria.limites_da_varredura(40 * MIB, 4), [20, 40, 60, 80])
        # 20.5, 51.25 and 82 MiB, rounded up.
        self.assertEqual(memoria.limites_da_varredura(41 * MIB, 3), [21, 52, 82])

    def test_lugar_da_instancia(self):
        casos = [
            ("../../../../../../NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col",
             "p/roda/1/2/3/4/5/6",
             "p/roda/NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"),
            ("grafo.col", "p/roda", "p/roda/grafo.col"),
            ("../a/grafo.col", "p/roda/1", "p/roda/a/grafo.col"),
        ]
        with tempfile.TemporaryDirectory(prefix="quilvar-teste-memoria-") as raiz:
            for instancia, trabalho, destino in casos:
                with self.subTest(instancia=instancia):
                    feito = memoria.lugar(os.path.join(raiz, "p"), instancia)
                    self.assertEqual(feito, (os.path.join(raiz, trabalho),
                                             os.path.join(raiz, destino)))
                    self.assertTrue(os.path.isdir(feito[0]))
                    self.assertTrue(os.path.isdir(os.path.dirname(feito[1])))
                    self.assertEqual(os.path.normpath(os.path.join(feito[0], instancia)),
                                     feito[1])
            for instancia in ["..", "../..", ".", "a/.."]:
                with self.subTest(instancia=instancia):
                    self.assertRaises(Falha, memoria.lugar, os.path.join(raiz, "p"), instancia)


class Linha(apoio.Caso):

    def test_j_so_com_varredura(self):
        grafo = self.arquivo("grafo.col", apoio.CAMINHO_4)
        self.falha(2, "-j N is a sweep's", "memoria", "-j", "2", grafo)

    def test_pool_sem_medida(self):
        grafo = self.arquivo("grafo.col", apoio.CAMINHO_4)
        quilvar = self.arquivo("obra/quilvar", "")
        falta = os.path.join(self.pasta, "sem", "medida")
        self.falha(1, f"{falta}: no measuring driver there", "memoria", "--quilvar", quilvar,
                   "--instancia", "grafo.col", "--varre", "2", "-j", "2", grafo,
                   ambiente={"QUILVAR_MEDIDA": falta})


# A stand-in quilvar: outside a group it reports at once; in the command's group it writes
# 64 MiB and reports (STUB_MODO=come), or writes its pid to STUB_PASTA/no-grupo and waits to be
# stopped (STUB_MODO=espera).
STUB = textwrap.dedent("""\
    #!{python}
    import os, sys, time
    if "quilvar-memoria-" in open("/proc/self/cgroup").read():
        if os.environ["STUB_MODO"] == "espera":
            # Written whole under a name that the test's wait does not take for it.
            pasta = os.environ["STUB_PASTA"]
            with open(os.path.join(pasta, ".no-grupo"), "w") as f:
                f.write(str(os.getpid()))
            os.rename(os.path.join(pasta, ".no-grupo"), os.path.join(pasta, "no-grupo"))
            while True:
                time.sleep(3600)
        comido = b"\\1" * (64 << 20)
    print("K-coloracao do Grafo: 2\\nFuncao Objetivo: 2\\n0 Vertice(s) sem cor\\nConflitos: 0\\n"
          "Tempo: 1 ms")
""")


def grupo_possivel():
    """None where this test can make memory groups, else why not."""
    if os.geteuid() != 0:
        return "not root"
    try:
        memoria.grupo_proprio()
    except Falha as falha:
        return str(falha)
    return None


class Grupos(apoio.Caso):

    def setUp(self):
        falta = grupo_possivel()
        if falta:
            self.skipTest(falta)
        super().setUp()
        self.quilvar = self.arquivo("obra/quilvar", STUB.format(python=sys.executable))
        os.chmod(self.quilvar, 0o755)
        self.grafo = self.arquivo("grafo.col", apoio.CAMINHO_4)
        self.pai = memoria.grupo_proprio()[0]

    def argumentos(self):
        return ["memoria", "--quilvar", self.quilvar, "--instancia", "grafo.col", self.grafo]

    def meus_grupos(self, pid):
        """The groups of the command of pid ("": of any)."""
        return [n for n in os.listdir(self.pai) if n.startswith(f"quilvar-memoria-{pid}")]

    def test_morte_no_grupo_nomeada(self):
        antes = self.meus_grupos("")
        feito = self.campanha(*self.argumentos(), ambiente={"STUB_MODO": "come"})
        self.assertEqual(self.meus_grupos(""), antes)
        self.assertEqual(feito.returncode, 1, feito.stderr)
        ultima = feito.stderr.splitlines()[-1]
        self.assertRegex(ultima, r"^campanha.py: [0-9]+ failures? \(the first: grafo.col: "
                         r"killed by SIGKILL at [0-9]+ MiB\)$")
        linha = [l for l in feito.stdout.splitlines() if l.startswith("| grafo.col |")]
        self.assertEqual(len(linha), 1, feito.stdout)
        menor = int(linha[0].split("|")[5])
        # The 64 MiB that it writes alone are charged to the group.
        self.assertGreater(menor, 64)
        self.assertIn("- grafo.col: killed by SIGKILL at", feito.stdout)

    def test_sinal_remove_grupos_e_corridas(self):
        for numero in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(sinal=numero.name):
                marca = os.path.join(self.pasta, "no-grupo")
                if os.path.exists(marca):
                    os.unlink(marca)
                filho = subprocess.Popen(
                    [sys.executable, apoio.CAMPANHA] + self.argumentos(), cwd=self.pasta,
                    env=dict(self.ambiente, STUB_MODO="espera", STUB_PASTA=self.pasta),
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                try:
                    with open(apoio.espera_arquivo(self.pasta, "no-grupo")) as f:
                        corrida = int(f.read())
                    self.assertEqual(len(self.meus_grupos(filho.pid)), 1)
                    filho.send_signal(numero)
                    _, erro = filho.communicate(timeout=apoio.LIMITE)
                finally:
                    filho.kill()
                    filho.wait()
                self.assertEqual(filho.returncode, 128 + numero, erro)
                self.assertEqual(self.meus_grupos(filho.pid), [])
                self.assertFalse(apoio.vivo(corrida))
                self.assertEqual(os.listdir(self.tmp), [])


# What the pool's stand-ins share: the memory group that the process is in (its folder, limit
# and usage files, of version 1 or 2), the room that it finds there, as quilvar and medida find
# theirs, and the markers of a handshake in STUB_PASTA between the processes of one group.
GRUPO_DO_STUB = textwrap.dedent("""\
    import os, sys, time
    def grupo():
        v2 = None
        for linha in open("/proc/self/cgroup"):
            hierarquia, controladores, caminho = linha.rstrip("\\n").split(":", 2)
            if "memory" in controladores.split(","):
                return ("/sys/fs/cgroup/memory" + caminho, "memory.limit_in_bytes",
                        "memory.usage_in_bytes")
            if hierarquia == "0" and not controladores:
                v2 = ("/sys/fs/cgroup" + caminho, "memory.max", "memory.current")
        return v2
    def no_grupo():
        return "quilvar-memoria-" in grupo()[0]
    def espaco():
        pasta, limite, uso = grupo()
        le = lambda nome: int(open(os.path.join(pasta, nome)).read())
        return le(limite) - le(uso)
    def outros():
        with open(os.path.join(grupo()[0], "cgroup.procs")) as f:
            return {int(p) for p in f.read().split()} - {os.getpid()}
    def marca(nome, texto=""):
        # Written whole, under a name that no marker starts with until then.
        pasta, proprio = os.environ["STUB_PASTA"], "%s-%d" % (nome, os.getpid())
        with open(os.path.join(pasta, "." + proprio), "w") as f:
            f.write(texto)
        os.rename(os.path.join(pasta, "." + proprio), os.path.join(pasta, proprio))
    def marcados(nome):
        return {int(n.split("-")[1]) for n in os.listdir(os.environ["STUB_PASTA"])
                if n.startswith(nome + "-")}
    def espera_outros(nome, juntos=1):
        # Until every other process of the group (one killed has left it), and juntos - 1 of
        # them at least, have written their marker nome.
        fim = time.monotonic() + LIMITE_DO_STUB
        while not (outros() <= marcados(nome) and len(outros()) >= juntos - 1):
            if time.monotonic() > fim:
                print("stub: not", juntos, "in the group with", nome)
                sys.exit(4)
            time.sleep(0.01)
""").replace("LIMITE_DO_STUB", str(apoio.LIMITE // 8))

# A stand-in quilvar for the pool. Outside a group it writes STUB_FORA_MIB and reports. In the
# command's group it refuses in one line where it finds less room than STUB_PRECISA bytes, as
# quilvar does when it starts; else, once every other process of the group has found its room
# too, and STUB_JUNTOS runs at least have (itself among them; status 4 if they do not within
# LIMITE / 8 s), so that runs started together each find the whole room, it writes
# STUB_COME_MIB, and reports once the others have written theirs, so that they hold it together.
STUB_DO_POOL = GRUPO_DO_STUB + textwrap.dedent("""\
    RELATORIO = ("K-coloracao do Grafo: 2\\nFuncao Objetivo: 2\\n0 Vertice(s) sem cor\\n"
                 "Conflitos: 0\\nTempo: 1 ms")
    if not no_grupo():
        comido = b"\\1" * (int(os.environ.get("STUB_FORA_MIB", "0")) << 20)
        print(RELATORIO)
        sys.exit(0)
    if espaco() < int(os.environ["STUB_PRECISA"]):
        print("stub: precisa de %s e há %d" % (os.environ["STUB_PRECISA"], espaco()))
        sys.exit(1)
    marca("conferiu")
    espera_outros("conferiu", int(os.environ.get("STUB_JUNTOS", "1")))
    comido = b"\\1" * (int(os.environ["STUB_COME_MIB"]) << 20)
    marca("comeu")
    espera_outros("comeu")
    print(RELATORIO)
""")

# A stand-in medida --necessidade: writes STUB_PASTA/pergunta-PID holding its group's folder;
# NEED is STUB_NECESSIDADE_MIB, ROOM what it finds in the command's group (10^12 elsewhere); a
# need past the room is refused in one line, status 1, as the program's header reader does.
MEDIDA_DO_POOL = GRUPO_DO_STUB + textwrap.dedent("""\
    assert sys.argv[1] == "--necessidade"
    marca("pergunta", grupo()[0])
    necessidade = int(os.environ["STUB_NECESSIDADE_MIB"]) << 20
    sala = espaco() if no_grupo() else 10 ** 12
    if necessidade > sala:
        print("linha 1: o grafo precisa de %d MiB e há %d MiB disponíveis"
              % (necessidade >> 20, sala >> 20))
        sys.exit(1)
    print(necessidade, sala)
""")


class Pool(apoio.Caso):
    """Two stand-in runs at a limit through the campaign's pool, in a real group. A run alone
    takes about COME + 10 MiB there (the Python that it is), two about 2 COME + 20."""

    COME = 30

    def setUp(self):
        falta = grupo_possivel()
        if falta:
            self.skipTest(falta)
        super().setUp()
        self.quilvar = self.arquivo("obra/quilvar", f"#!{sys.executable}\n{STUB_DO_POOL}")
        self.medida_do_pool = self.arquivo("obra/medida", f"#!{sys.executable}\n{MEDIDA_DO_POOL}")
        for caminho in (self.quilvar, self.medida_do_pool):
            os.chmod(caminho, 0o755)
        self.grafo = self.arquivo("grafo.col", apoio.CAMINHO_4)
        self.marcas = os.path.join(self.pasta, "marcas")
        os.mkdir(self.marcas)

    def marcadas(self, nome):
        return sorted(n for n in os.listdir(self.marcas) if n.startswith(nome + "-"))

    def ambiente_do_stub(self, necessidade, precisa, juntos):
        return dict(self.ambiente, STUB_PASTA=self.marcas, STUB_NECESSIDADE_MIB=str(necessidade),
                    STUB_PRECISA=str(precisa * MIB), STUB_COME_MIB=str(self.COME),
                    STUB_JUNTOS=str(juntos))

    def test_pool_no_grupo(self):
        # (why, limit MiB, the need that the question says MiB, the room a run asks for itself
        # MiB, the most runs at once, the ends in words)
        casos = [
            ("each fits alone, two do not: one at a time", 64, 48, 48, 1, ["report", "report"]),
            ("two fit: together", 120, 48, 48, 2, ["report", "report"]),
            ("the question refuses, as the need passes the room: none runs", 40, 48, 48, 0,
             ["refusal", "refusal"]),
            ("a need understated: two together, more than the room, one killed", 64, 8, 0, 2,
             ["killed by SIGKILL at 64 MiB", "report"]),
        ]
        grafo = {"caminho": self.grafo, "nome": "grafo.col", "vertices": 4}
        for por_que, mib, necessidade, precisa, juntos, vistos in casos:
            with self.subTest(por_que):
                for nome in os.listdir(self.marcas):
                    os.unlink(os.path.join(self.marcas, nome))
                opcoes = {"cwd": self.pasta,
                          "env": self.ambiente_do_stub(necessidade, precisa, juntos)}
                with processos.Processos() as proc, memoria.Grupo(proc) as grupo:
                    fins, feitos = memoria.roda_agendadas(
                        proc, grupo, mib, 2, [self.quilvar], grafo, self.medida_do_pool,
                        self.tmp, apoio.LIMITE / 4, opcoes)
                    caminho = grupo.caminho
                self.assertEqual(sorted(memoria.desfecho(f, mib) for f in fins), vistos, fins)
                self.assertEqual(feitos, juntos, "the most at once")
                self.assertEqual(len(self.marcadas("conferiu")), 2 if juntos else 0)
                perguntas = self.marcadas("pergunta")
                self.assertEqual(len(perguntas), 1, "the need asked once")
                with open(os.path.join(self.marcas, perguntas[0])) as f:
                    self.assertEqual(f.read(), caminho, "the need asked in the group")

    def test_morte_no_pool_nomeada(self):
        # Outside, about 90 + 10 MiB: the sweep's limits are about 50 and 200 MiB. At the first,
        # the understated needs let the two in together, and one is killed; at the second both
        # fit.
        feito = self.campanha("memoria", "--quilvar", self.quilvar, "--instancia", "grafo.col",
                              "--varre", "2", "-j", "2", self.grafo,
                              ambiente=dict(self.ambiente_do_stub(8, 0, 2), STUB_FORA_MIB="90",
                                            QUILVAR_MEDIDA=self.medida_do_pool))
        self.assertEqual(feito.returncode, 1, feito.stderr)
        self.assertRegex(feito.stderr.splitlines()[-1],
                         r"^campanha.py: 1 failure \(the first: grafo.col: killed by SIGKILL at "
                         r"[0-9]+ MiB \(one of 2 runs in the campaign's pool\)\)$")
        linha = [l for l in feito.stdout.splitlines() if l.startswith("| grafo.col |")]
        self.assertEqual(len(linha), 1, feito.stdout)
        campos = [c.strip() for c in linha[0].split("|")]
        # runs at each limit; reports, refusals, failures
        self.assertEqual(campos[5:6] + campos[7:10], ["2", "3", "0", "1"])
        self.assertEqual(len(self.marcadas("pergunta")), 2, "the need asked once at each limit")


if __name__ == "__main__":
    unittest.main()
