#!/usr/bin/env python3
"""bench/medida over several seconds at once: each run's first nine figures and colouring are
those of a process of its own for that second; a signal that ends the runs while a large
colouring is written leaves the whole file or none, and never a temporary file; a run that fails
or is killed ends the driver with one line, status 1, the later seconds not run; --necessidade
answers from the problem line alone.

    medida_segundos_test.py MEDIDA GERA_GRAFO

MEDIDA is the built bench/medida, GERA_GRAFO bench/gera_grafo. Everything is written in a
temporary folder of the test's own, which TMPDIR names for the programs too. The test makes
itself a subreaper (PR_SET_CHILD_SUBREAPER), so that a run whose parent was killed comes back to
it to be waited for, and every wait is for a state that the awaited process makes.
"""

import ctypes
import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
RAIZ = os.path.normpath(os.path.join(AQUI, ".."))
MEDIDA = GERA_GRAFO = None  # from the command line
PASTA = None  # the test's temporary folder
PRAZO = 60  # seconds that any awaited state may take
CAMPOS = 19

GRAFOS = sorted(os.path.join(RAIZ, "tests", "relatorios", nome)
                for nome in os.listdir(os.path.join(RAIZ, "tests", "relatorios"))
                if nome.endswith(".col")) + [os.path.join(RAIZ, "data", "DSJC125.1.col"),
                                             os.path.join(RAIZ, "data", "miles250.col")]
SEGUNDOS = ["1", "2", "3", "10", "60", "1000", "1766700007"]
# Runs whose search improves on the initial colouring, known from the program's reports
# (tests/relatorios, tests/main_test.cpp): (initial colours, colours, improvements).
MELHORAS = {("DSJC125.1.col", "60"): ("9", "8", "1"), ("miles250.col", "10"): ("9", "8", "1")}

# The catchable signals that end a run, as the driver names the one that killed a run.
SINAIS = ["HUP", "INT", "QUIT", "ABRT", "USR1", "USR2", "PIPE", "ALRM", "TERM", "XCPU", "XFSZ",
          "VTALRM", "PROF", "IO", "PWR", "SYS"]
ESTRELA = 2000000  # vertices of the star whose colouring takes a while to write


def padrao():
    """In the driver before it starts: every signal of SINAIS at its default action, whatever
    the test's caller ignored, no core files, and the umask of the mode checks."""
    for nome in SINAIS:
        signal.signal(getattr(signal, "SIG" + nome), signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.umask(0o022)


def medida(*argumentos, limite=None, **opcoes):
    def antes():
        padrao()
        if limite is not None:
            limite()

    return subprocess.run([MEDIDA, *argumentos], capture_output=True, text=True, timeout=PRAZO,
                          preexec_fn=antes, cwd=PASTA, **opcoes)


def figuras(saida):
    linhas = saida.splitlines()
    for linha in linhas:
        assert len(linha.split(" ")) == CAMPOS, linha
    return [linha.split(" ") for linha in linhas]


def le(caminho):
    with open(caminho, "rb") as arquivo:
        return arquivo.read()


def espera(condicao, oque):
    """Polls condicao until it holds; fails after PRAZO seconds."""
    fim = time.monotonic() + PRAZO
    while True:
        valor = condicao()
        if valor:
            return valor
        if time.monotonic() > fim:
            raise AssertionError(f"waited {PRAZO} s for {oque}")
        time.sleep(0.0005)


def filhos(pid):
    """The processes whose parent is pid."""
    achados = []
    for nome in os.listdir("/proc"):
        if nome.isdigit():
            try:
                with open(f"/proc/{nome}/stat") as arquivo:
                    campos = arquivo.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(campos[1]) == pid:
                achados.append(int(nome))
    return achados


def estado(pid):
    try:
        with open(f"/proc/{pid}/stat") as arquivo:
            return arquivo.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def recolhe():
    """Waits for every process left to the test (a run whose parent died), PRAZO at most."""
    fim = time.monotonic() + PRAZO
    restos = {}
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return restos
        if pid != 0:
            restos[pid] = status
        elif time.monotonic() > fim:
            raise AssertionError(f"a process outlived its driver by {PRAZO} s")
        else:
            time.sleep(0.001)


def setUpModule():
    Sinais.faz_estrela()


def para_na_escrita(pasta, driver, tamanho):
    """Waits for the run of driver to make its temporary file in pasta, and stops the run
    (SIGSTOP) there: its pid when it stopped short of the whole file of tamanho bytes, else
    None, once it has been let go on."""
    caminho = espera(lambda: Sinais.temporario(pasta, driver), "a temporary file")
    if caminho is True:
        return None
    achados = filhos(driver.pid)
    if not achados:
        return None
    [filho] = achados
    try:
        os.kill(filho, signal.SIGSTOP)
    except ProcessLookupError:
        return None
    espera(lambda: estado(filho) in ("T", "Z", None), "the run stopped")
    try:
        if estado(filho) == "T" and os.stat(caminho).st_size < tamanho:
            return filho
    except FileNotFoundError:
        pass
    try:
        os.kill(filho, signal.SIGCONT)
    except ProcessLookupError:
        pass
    return None


def tentativas():
    """The attempts at a run stopped within its writing, which a loaded machine may miss."""
    return range(20)


class Segundos(unittest.TestCase):
    def pasta(self, nome):
        caminho = os.path.join(PASTA, nome)
        os.makedirs(caminho)
        return caminho

    def test_cada_segundo_e_o_de_um_processo_seu(self):
        for k, grafo in enumerate(GRAFOS):
            with self.subTest(grafo=grafo):
                juntas, sos = self.pasta(f"juntas-{k}"), self.pasta(f"sos-{k}")
                feito = medida(grafo, *SEGUNDOS, "--coloracoes", juntas)
                self.assertEqual((feito.returncode, feito.stderr), (0, ""))
                linhas = figuras(feito.stdout)
                self.assertEqual(len(linhas), len(SEGUNDOS))
                for segundo, linha in zip(SEGUNDOS, linhas):
                    so = medida(grafo, segundo, "--coloracao", os.path.join(sos, segundo))
                    self.assertEqual((so.returncode, so.stderr), (0, ""))
                    [sozinha] = figuras(so.stdout)
                    self.assertEqual(linha[:9], sozinha[:9], segundo)
                    self.assertEqual(le(os.path.join(juntas, segundo + ".txt")),
                                     le(os.path.join(sos, segundo)), segundo)
                    esperado = MELHORAS.get((os.path.basename(grafo), segundo))
                    if esperado:
                        self.assertEqual((linha[3], linha[4], linha[7]), esperado, segundo)
                    # The whole process holds the shared reading and building, and the run.
                    leitura, construcao, colorir, processo = (
                        float(linha[i]) for i in (9, 10, 13, 18))
                    self.assertGreaterEqual(processo * 1.001 + 0.01,
                                            leitura + construcao + colorir, linha)
                    self.assertEqual(os.stat(os.path.join(juntas, segundo + ".txt")).st_mode
                                     & 0o777, 0o644)
                # One reading and one building for all the seconds.
                self.assertEqual(len({(linha[9], linha[10]) for linha in linhas}), 1, linhas)
                self.assertEqual(sorted(os.listdir(juntas)),
                                 sorted(s + ".txt" for s in SEGUNDOS))

    def test_o_pico_e_o_tempo_contam_a_leitura(self):
        # Four million lines of one edge: the reading holds them all at once, 8 bytes each
        # (two ends of 32 bits), 31250 KiB, and the graph built from them has one edge. A run's
        # peak and its whole process hold the reading's, as they would in a process of its own.
        grafo = os.path.join(PASTA, "repetida.col")
        with open(grafo, "w") as arquivo:
            arquivo.write("p edge 2 4000000\n" + "e 1 2\n" * 4000000)
        feito = medida(grafo, "1", "2")
        self.assertEqual((feito.returncode, feito.stderr), (0, ""))
        for linha in figuras(feito.stdout):
            self.assertEqual(linha[:2], ["2", "1"])
            self.assertGreaterEqual(int(linha[17]), 31250, linha)
            leitura, construcao, colorir, processo = (float(linha[i]) for i in (9, 10, 13, 18))
            self.assertGreaterEqual(processo * 1.001 + 0.01, leitura + construcao + colorir, linha)
        os.remove(grafo)

    def test_sete_e_um_zero_a_esquerda(self):
        # A second is named as parsed: 007 writes 7.txt, -5 writes -5.txt.
        grafo = GRAFOS[0]
        pasta = self.pasta("zeros")
        feito = medida(grafo, "007", "-5", "--coloracoes", pasta)
        self.assertEqual((feito.returncode, feito.stderr), (0, ""))
        self.assertEqual(sorted(os.listdir(pasta)), ["-5.txt", "7.txt"])


class Falhas(unittest.TestCase):
    """A run that fails ends the driver: one line on standard error that names its second and
    the cause, status 1, the earlier runs' lines printed, the later seconds not run."""

    def setUp(self):
        self.pasta = tempfile.mkdtemp(dir=PASTA)

    def test_tabela(self):
        grafo = os.path.join(RAIZ, "data", "DSJC125.1.col")
        nenhuma = os.path.join(self.pasta, "nenhuma")
        os.mkdir(os.path.join(self.pasta, "2.txt"))

        def arquivo_limitado(ignora):
            def limite():
                if ignora:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))
            return limite

        casos = [
            # (name, seconds, folder, limit, lines printed, the line on standard error)
            ("a folder that does not exist", ["1", "2"], nenhuma, None, 0,
             f"second 1: colouring not written to {nenhuma}/1.txt: No such file or directory"),
            ("a target that is a folder", ["1", "2", "3"], self.pasta, None, 1,
             f"second 2: colouring not written to {self.pasta}/2.txt: Is a directory"),
            ("a file size limit", ["1", "2"], self.pasta, arquivo_limitado(False), 0,
             "second 1: killed by SIGXFSZ"),
            ("a file size limit, SIGXFSZ ignored", ["1", "2"], self.pasta,
             arquivo_limitado(True), 0,
             f"second 1: colouring not written to {self.pasta}/1.txt: File too large"),
        ]
        for nome, segundos, pasta, limite, linhas, erro in casos:
            with self.subTest(nome):
                for resto in os.listdir(self.pasta):
                    if resto != "2.txt":
                        os.remove(os.path.join(self.pasta, resto))
                feito = medida(grafo, *segundos, "--coloracoes", pasta, limite=limite)
                self.assertEqual(feito.returncode, 1)
                self.assertEqual(feito.stderr, f"medida: {erro}\n")
                self.assertEqual(len(figuras(feito.stdout)), linhas)
                self.assertEqual(sorted(os.listdir(self.pasta)),
                                 sorted(["2.txt"] + (["1.txt"] if linhas else [])))

    def test_memoria(self):
        # 300 MB of address space: the star is read and built, and its search's tables cannot
        # be had; the program's own words for it.
        feito = medida(Sinais.estrela, "1", "2", limite=lambda: resource.setrlimit(
            resource.RLIMIT_AS, (300 << 20, 300 << 20)))
        self.assertEqual((feito.returncode, feito.stdout), (1, ""))
        self.assertEqual(feito.stderr, f"medida: second 1: memória insuficiente para o grafo de "
                         f"{ESTRELA} vértices\n")

    def test_morto(self):
        # Killed by SIGKILL while its colouring is written: said so; the second run never starts.
        pasta = os.path.join(self.pasta, "coloracoes")
        saida = os.path.join(self.pasta, "saida")
        erro = os.path.join(self.pasta, "erro")
        for _ in tentativas():
            shutil.rmtree(pasta, ignore_errors=True)
            os.mkdir(pasta)
            with open(saida, "w") as s, open(erro, "w") as e:
                # A session of its own, as the other cases start it: its run, stopped below,
                # is then sent no SIGHUP when a process of the test's group, which may be
                # orphaned, ends.
                driver = subprocess.Popen([MEDIDA, Sinais.estrela, "1", "2", "--coloracoes",
                                           pasta], stdout=s, stderr=e, preexec_fn=padrao,
                                          start_new_session=True, cwd=PASTA)
            try:
                filho = para_na_escrita(pasta, driver, Sinais.inteira[1])
                if filho is not None:
                    [temporario] = os.listdir(pasta)
                    os.kill(filho, signal.SIGKILL)
                status = driver.wait(timeout=PRAZO)
            finally:
                if driver.poll() is None:
                    driver.kill()
                    driver.wait()
            if filho is not None:
                break
        else:
            self.fail("no run stopped within its writing")
        self.assertEqual(status, 1)
        self.assertEqual(le(erro), b"medida: second 1: killed by SIGKILL\n")
        self.assertEqual(le(saida), b"")
        # SIGKILL cannot be caught: the temporary file stays; the second run never began.
        self.assertEqual(os.listdir(pasta), [temporario])


class Sinais(unittest.TestCase):
    """Signals sent at many moments of the writing of a star's colouring (some two million
    lines), to the run, to the driver alone or to both: afterwards the folder holds the whole
    colouring or nothing, never a part or a temporary file. Where the run was stopped while its
    temporary file was short of the whole, the signal reaches it within the writing and nothing
    may be left at all."""

    estrela = None
    inteira = None  # the SHA-256 and size of the star's colouring

    @classmethod
    def faz_estrela(cls):
        cls.estrela = os.path.join(PASTA, "estrela.col")
        with open(cls.estrela, "wb") as arquivo:
            subprocess.run([GERA_GRAFO, "estrela", str(ESTRELA)], stdout=arquivo, check=True,
                           timeout=PRAZO)
        pasta = os.path.join(PASTA, "referencia")
        os.mkdir(pasta)
        feito = medida(cls.estrela, "1", "--coloracoes", pasta)
        assert feito.returncode == 0, feito.stderr
        texto = le(os.path.join(pasta, "1.txt"))
        linhas = texto.splitlines()
        assert len(linhas) == ESTRELA and linhas[0].startswith(b"1 "), linhas[:2]
        assert linhas[-1].startswith(f"{ESTRELA} ".encode()), linhas[-1]
        cls.inteira = (hashlib.sha256(texto).hexdigest(), len(texto))

    @staticmethod
    def temporario(pasta, driver):
        """The path of a temporary file in pasta, or True once the driver has ended."""
        for nome in os.listdir(pasta):
            if nome != "1.txt":
                return os.path.join(pasta, nome)
        return driver.poll() is not None or None

    def confere(self, pasta, nada):
        nomes = os.listdir(pasta)
        if nada:
            self.assertEqual(nomes, [])
        else:
            self.assertIn(nomes, ([], ["1.txt"]))
        if nomes:
            texto = le(os.path.join(pasta, "1.txt"))
            self.assertEqual((hashlib.sha256(texto).hexdigest(), len(texto)), self.inteira)

    def roda(self, k, nome, alvo, fracao):
        """One run of second 1 into a folder of its own, the signal sent to alvo ("run",
        "driver" or "group"): with a fraction, once the temporary file holds that fraction of
        the whole and the run is stopped there; else at once (fracao "start") or once the file
        is whole (fracao "end"). True when the run was stopped within its writing."""
        sinal = getattr(signal, "SIG" + nome)
        pasta = os.path.join(PASTA, f"sinal-{k}")
        erro = os.path.join(PASTA, f"sinal-{k}.erro")
        os.mkdir(pasta)
        with open(os.devnull, "w") as nulo, open(erro, "w") as e:
            driver = subprocess.Popen([MEDIDA, self.estrela, "1", "--coloracoes", pasta],
                                      stdout=nulo, stderr=e, preexec_fn=padrao,
                                      start_new_session=True, cwd=PASTA)
        filho = None
        parado = False

        def envia(pid, qual=None, grupo=False):
            try:
                (os.killpg if grupo else os.kill)(pid, sinal if qual is None else qual)
            except ProcessLookupError:  # the run ended first
                pass

        try:
            if fracao == "start":
                envia(driver.pid, grupo=True)
            elif fracao == "end":
                espera(lambda: "1.txt" in os.listdir(pasta) or driver.poll() is not None,
                       "the whole file")
                envia(driver.pid, grupo=True)
            else:
                caminho = espera(lambda: self.temporario(pasta, driver), "a temporary file")
                achados = [] if caminho is True else filhos(driver.pid)
                if achados:
                    [filho] = achados
                    alvoDoTamanho = int(fracao * self.inteira[1])

                    def crescido():
                        try:
                            return os.stat(caminho).st_size >= alvoDoTamanho
                        except FileNotFoundError:
                            return True

                    espera(crescido, f"{fracao} of the file")
                    envia(filho, signal.SIGSTOP)
                    espera(lambda: estado(filho) in ("T", "Z", None), "the run stopped")
                    try:
                        parado = (estado(filho) == "T" and
                                  os.stat(caminho).st_size < self.inteira[1])
                    except FileNotFoundError:  # the run renamed it before it stopped
                        pass
                    if alvo == "run":
                        envia(filho)
                    else:
                        envia(driver.pid, grupo=alvo == "group")
                        if parado:
                            # The driver ends by the signal; its run, stopped, has TERM
                            # pending, which the driver's end sent it, and comes back to the
                            # test.
                            self.assertEqual(driver.wait(timeout=PRAZO), -sinal)
                    envia(filho, signal.SIGCONT)
            status = driver.wait(timeout=PRAZO)
            restos = recolhe()
        finally:
            if driver.poll() is None:
                os.killpg(driver.pid, signal.SIGKILL)
            if filho is not None and estado(filho) not in ("Z", None):
                envia(filho, signal.SIGKILL)
                recolhe()
        if parado:
            if alvo == "run":
                self.assertEqual(status, 1)
                self.assertEqual(le(erro), f"medida: second 1: killed by SIG{nome}\n".encode())
            else:
                self.assertEqual(status, -sinal)
                # Ended by the signal, or by the TERM of its parent's end when that came first.
                [fim] = restos.values()
                self.assertTrue(os.WIFSIGNALED(fim))
                esperados = {signal.SIGTERM} if alvo == "driver" else {sinal, signal.SIGTERM}
                self.assertIn(os.WTERMSIG(fim), esperados)
        self.confere(pasta, parado)
        return parado

    def test_um_sinal_ignorado_segue_ignorado(self):
        # INT ignored where the driver starts, as a shell leaves it for a command run in the
        # background: an INT within the writing changes nothing.
        pasta = os.path.join(PASTA, "ignorado")

        def ignora():
            padrao()
            signal.signal(signal.SIGINT, signal.SIG_IGN)

        for _ in tentativas():
            shutil.rmtree(pasta, ignore_errors=True)
            os.mkdir(pasta)
            driver = subprocess.Popen([MEDIDA, self.estrela, "1", "--coloracoes", pasta],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      preexec_fn=ignora, start_new_session=True, cwd=PASTA)
            try:
                filho = para_na_escrita(pasta, driver, self.inteira[1])
                if filho is not None:
                    os.kill(filho, signal.SIGINT)
                    os.kill(filho, signal.SIGCONT)
                status = driver.wait(timeout=PRAZO)
            finally:
                if driver.poll() is None:
                    os.killpg(driver.pid, signal.SIGKILL)
                    driver.wait()
            if filho is not None:
                break
        else:
            self.fail("no run stopped within its writing")
        self.assertEqual(status, 0)
        self.assertEqual(os.listdir(pasta), ["1.txt"])
        self.confere(pasta, False)

    def test_sinais(self):
        k = 0
        parados = 0
        fracoes = [0.0, 0.25, 0.5, 0.75, 0.95]
        for i, nome in enumerate(SINAIS):
            for j, alvo in enumerate(["run", "driver", "group"]):
                with self.subTest(sinal=nome, alvo=alvo):
                    parados += self.roda(k, nome, alvo, fracoes[(i + j) % len(fracoes)])
                k += 1
            for fracao in ("start", "end"):
                with self.subTest(sinal=nome, momento=fracao):
                    self.roda(k, nome, "group", fracao)
                k += 1
        # Nearly every stopped run was stopped within its writing; at least half of them is a
        # bound that only a run far faster than the test's polling misses.
        self.assertGreaterEqual(parados, len(SINAIS) * 3 // 2)


class Necessidade(unittest.TestCase):
    """--necessidade FILE reads the problem line alone: the need that it prints is that of the
    line's counts, whatever comes before or after it, and grows with each count; the room is
    what the process can take, no more than the machine's memory; a problem line refused gets
    the reader's own words, status 1; a wrong command line, one line and status 2."""

    def setUp(self):
        self.pasta = tempfile.mkdtemp(dir=PASTA)

    def grafo(self, texto):
        caminho = os.path.join(self.pasta, f"g{len(os.listdir(self.pasta))}.col")
        with open(caminho, "w") as arquivo:
            arquivo.write(texto)
        return caminho

    def pede(self, texto):
        """(need, room) of a file holding texto."""
        feito = medida("--necessidade", self.grafo(texto))
        self.assertEqual((feito.returncode, feito.stderr), (0, ""), texto[:40])
        self.assertRegex(feito.stdout, r"\A[0-9]+ [0-9]+\n\Z")
        necessidade, espaco = feito.stdout.split()
        return int(necessidade), int(espaco)

    def test_so_a_linha_de_problema(self):
        base, _ = self.pede("p edge 5 3\ne 1 2\ne 2 3\ne 3 4\n")
        for nome, texto in [
                ("comments before it, no edge after it", "c um\nc dois\np edge 5 3\n"),
                ("many more edge lines than it says", "p edge 5 3\n" + "e 1 2\n" * 5000),
                ("edges that a run refuses", "p edge 5 3\ne 1 9\ne 0 2\n"),
                ("another format word and text after the counts", "p col 5 3 x y\n")]:
            with self.subTest(nome):
                self.assertEqual(self.pede(texto)[0], base)
        sem_arestas, _ = self.pede("p edge 5 0\n")
        for nome, texto in [("no edge count", "p edge 5\n"),
                            ("a negative edge count", "p edge 5 -3\n")]:
            with self.subTest(nome):
                self.assertEqual(self.pede(texto)[0], sem_arestas)
        # More vertices or more edge lines need no less (the need may be rounded to pages), and
        # a thousand times as many need more; more of both, more than either.
        vizinhos = [self.pede(f"p edge {n} {m}\n")[0] for n, m in [(5, 4), (6, 3)]]
        maiores = [self.pede(f"p edge {n} {m}\n")[0] for n, m in
                   [(5, 4000), (5000, 3), (5000, 4000)]]
        self.assertLessEqual(sem_arestas, base)
        self.assertTrue(all(base <= vizinho for vizinho in vizinhos), (base, vizinhos))
        self.assertTrue(all(base < maior for maior in maiores), (base, maiores))
        self.assertLess(max(maiores[0], maiores[1]), maiores[2])

    def test_uma_linha_de_problema_que_esconde_as_arestas(self):
        # 100000 edge lines of 6 bytes, far more than 3 lines at 64 bytes and 64 KiB could hold:
        # taken as the most lines that the file could hold, no fewer than it holds.
        escondidas, _ = self.pede("p edge 5 3\n" + "e 1 2\n" * 100000)
        contadas, _ = self.pede("p edge 5 100000\n")
        self.assertGreaterEqual(escondidas, contadas)

    def test_o_espaco(self):
        with open("/proc/meminfo") as arquivo:
            total = [int(linha.split()[1]) * 1024 for linha in arquivo
                     if linha.startswith("MemTotal:")][0]
        _, espaco = self.pede("p edge 5 3\n")
        self.assertGreater(espaco, 0)
        self.assertLessEqual(espaco, total)

    def test_recusas(self):
        pasta = os.path.join(self.pasta, "pasta.col")
        os.mkdir(pasta)
        nenhum = os.path.join(self.pasta, "nenhum.col")
        for nome, caminho, linha in [
                ("no file", nenhum, "Arquivo não encontrado"),
                ("a folder", pasta, "a instância não é um arquivo regular (é um diretório)"),
                ("0 vertices", self.grafo("c x\np edge 0 3\n"),
                 "linha 2: número de vértices 0 não é positivo"),
                ("no problem line", self.grafo("c x\n"),
                 "linha 2: fim do arquivo sem a linha de problema \"p formato vértices "
                 "arestas\""),
                ("no vertex count", self.grafo("p edge\ne 1 2\n"),
                 "linha 1: linha de problema sem o número de vértices")]:
            with self.subTest(nome):
                feito = medida("--necessidade", caminho)
                self.assertEqual((feito.returncode, feito.stdout, feito.stderr),
                                 (1, linha + "\n", ""))

    def test_uso(self):
        ajuda = medida("--help")
        self.assertEqual((ajuda.returncode, ajuda.stderr), (0, ""))
        self.assertEqual(ajuda.stdout.splitlines()[1], "       medida --necessidade FILE")
        self.assertIn("\n  --necessidade FILE ", ajuda.stdout)
        g = self.grafo("p edge 5 3\n")
        for argumentos, falta in [
                (["--necessidade"], "--necessidade needs a file"),
                (["--necessidade", g, "1"], "--necessidade takes its file alone"),
                ([g, "1", "--necessidade", g], "--necessidade takes its file alone"),
                (["--necessidade", g, "--coloracoes", self.pasta],
                 "--necessidade takes its file alone"),
                (["--necessidade", g, "--necessidade", g], "--necessidade given twice"),
                (["--necessidade", g, "--help"], "--help goes alone")]:
            with self.subTest(argumentos=argumentos):
                feito = medida(*argumentos)
                self.assertEqual((feito.returncode, feito.stdout), (2, ""))
                self.assertEqual(feito.stderr, f"medida: {falta} (try 'medida --help')\n")


if __name__ == "__main__":
    MEDIDA = os.path.abspath(sys.argv.pop(1))
    GERA_GRAFO = os.path.abspath(sys.argv.pop(1))
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
        sys.exit("medida_segundos_test: no subreaper: " + os.strerror(ctypes.get_errno()))
    with tempfile.TemporaryDirectory(prefix="quilvar-segundos-") as pasta:
        PASTA = pasta
        os.environ["TMPDIR"] = pasta
        tempfile.tempdir = None
        resultado = unittest.main(exit=False).result
    sys.exit(0 if resultado.wasSuccessful() else 1)
