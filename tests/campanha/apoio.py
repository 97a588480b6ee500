"""What the campaign's tests share: a private folder (TMPDIR within it), a stand-in for the
measuring driver whose figures are worked by hand, small graphs, and the campaign run as a
command with a time limit."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

RAIZ = os.environ.get("QUILVAR_RAIZ") or os.path.dirname(os.path.dirname(
    os.path.dirname(os.path.abspath(__file__))))
CAMPANHA = os.path.join(RAIZ, "bench", "campanha.py")
LIMITE = 120  # seconds that any one command of a test may take

# The stand-in driver: for a graph of n vertices and m edge lines and a second s, colours
# 3 if s is odd else 2 (vertex v gets (v - 1) mod colours: proper on a path), initial
# colours + s mod 3 (at most n), improvements s mod 3, Tempo s ms, peak 1000 + s KiB, process 10 s ms.
# STUB_ESPERA=DIR: writes DIR/inicio-PID and waits until killed, before any figure.
# STUB_FALHA=S: fails at second S with status 3. STUB_CAMPOS=K: prints K figures.
# STUB_MATA=S: kills itself by SIGKILL at second S. STUB_FILHO_MORTO=S: at second S, says what
# bench/medida says of a run that SIGKILL killed, and ends with status 1.
# STUB_JUNTOS=DIR:K: a run writes DIR/inicio-PID and goes on once K runs have (status 4 if they
# have not within LIMITE / 2 s, so that the campaign says it). STUB_VIZINHOS=DIR: a run that
# finds, beside the shell that started it, other shells of the same campaign running this
# stand-in writes DIR/juntos-PID: the names of its graph and of theirs (file names less .col).
# `medida --necessidade FILE` prints NEED ROOM: NEED from STUB_NECESSIDADE ("NAME=BYTES,...",
# NAME the file's name less .col; 1000 for a graph it does not name), ROOM from STUB_ESPACO
# (10^12 by default); a problem line of 0 vertices is refused with the reader's line, status 1.
# With STUB_REGISTRO=DIR, each such question writes DIR/necessidade-PID holding FILE.
MEDIDA = textwrap.dedent("""\
    #!/usr/bin/env python3
    import os, signal, sys, time
    args = sys.argv[1:]
    def espera_por(condicao):
        fim = time.monotonic() + LIMITE_DO_STUB
        while not condicao():
            if time.monotonic() > fim:
                return False
            time.sleep(0.01)
        return True
    if args[:1] == ["--necessidade"]:
        grafo = args[1]
        registro = os.environ.get("STUB_REGISTRO")
        if registro:
            with open(os.path.join(registro, "necessidade-%d" % os.getpid()), "w") as f:
                f.write(grafo)
        linhas = open(grafo, "rb").read().split(b"\\n")
        numero, p = [(i + 1, l) for i, l in enumerate(linhas) if l.startswith(b"p")][0]
        if int(p.split()[2]) == 0:
            print("linha %d: número de vértices 0 não é positivo" % numero)
            sys.exit(1)
        nome = os.path.basename(grafo)[:-4]
        pedidas = dict(par.split("=") for par in
                       filter(None, os.environ.get("STUB_NECESSIDADE", "").split(",")))
        print(pedidas.get(nome, "1000"), os.environ.get("STUB_ESPACO", str(10 ** 12)))
        sys.exit(0)
    vizinhos = os.environ.get("STUB_VIZINHOS")
    if vizinhos:
        def estado(pid):
            with open("/proc/%s/stat" % pid) as f:
                campos = f.read().rsplit(")", 1)[1].split()
            return campos[0], int(campos[1])
        def grafo_de(pid):
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                partes = f.read().decode("utf-8", "replace").split("\\0")
            if sys.argv[0] in partes[1:-1]:
                return os.path.basename(partes[partes.index(sys.argv[0], 1) + 1])[:-4]
            return None
        pai = os.getppid()
        campanha = estado(pai)[1]
        outros = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if int(pid) != pai and estado(pid)[0] != "Z" and estado(pid)[1] == campanha:
                    outros.append(grafo_de(pid))
            except OSError:
                pass
        outros = [o for o in outros if o is not None]
        if outros:
            with open(os.path.join(vizinhos, "juntos-%d" % os.getpid()), "w") as f:
                f.write(" ".join([os.path.basename(args[0])[:-4]] + outros))
    juntos = os.environ.get("STUB_JUNTOS")
    if juntos:
        pasta_juntos, quantos = juntos.rsplit(":", 1)
        with open(os.path.join(pasta_juntos, "inicio-%d" % os.getpid()), "w") as f:
            f.write(str(os.getpid()))
        if not espera_por(lambda: sum(n.startswith("inicio-") for n in
                                      os.listdir(pasta_juntos)) >= int(quantos)):
            print("stub: ran with fewer than", quantos, "runs", file=sys.stderr)
            sys.exit(4)
    pasta = None
    if "--coloracoes" in args:
        i = args.index("--coloracoes")
        pasta = args[i + 1]
        del args[i:i + 2]
    grafo, segundos = args[0], [int(s) for s in args[1:]]
    linhas = open(grafo, "rb").read().split(b"\\n")
    n = int([l for l in linhas if l.startswith(b"p")][0].split()[2])
    m = sum(1 for l in linhas if l.startswith(b"e"))
    espera = os.environ.get("STUB_ESPERA")
    if espera:
        with open(os.path.join(espera, "inicio-%d" % os.getpid()), "w") as f:
            f.write(str(os.getpid()))
        while True:
            time.sleep(3600)
    for s in segundos:
        if str(s) == os.environ.get("STUB_FALHA"):
            print("stub: failed at second", s, file=sys.stderr)
            sys.exit(3)
        if str(s) == os.environ.get("STUB_MATA"):
            os.kill(os.getpid(), signal.SIGKILL)
        if str(s) == os.environ.get("STUB_FILHO_MORTO"):
            print("medida: second %d: killed by SIGKILL" % s, file=sys.stderr)
            sys.exit(1)
        cores = 3 if s % 2 else 2
        figuras = [n, m, n, min(n, cores + s % 3), cores, cores, 0, s % 3, 101, 1.5, 0.5, 0.25, 0.75,
                   s, 0.1, 0.1, "1e+06", 1000 + s, 10 * s]
        figuras = figuras[:int(os.environ.get("STUB_CAMPOS", "19"))]
        figuras += [7] * (int(os.environ.get("STUB_CAMPOS", "19")) - len(figuras))
        if pasta:
            with open(os.path.join(pasta, "%d.txt" % s), "w") as f:
                for v in range(1, n + 1):
                    f.write("%d %d\\n" % (v, (v - 1) % cores))
        print(" ".join(str(x) for x in figuras), flush=True)
""").replace("LIMITE_DO_STUB", str(LIMITE // 2))

CAMINHO_4 = "p edge 4 3\ne 1 2\ne 2 3\ne 3 4\n"  # a path of 4 vertices


class Caso(unittest.TestCase):
    """A test in a folder of its own, TMPDIR within it, and the stand-in driver."""

    def setUp(self):
        self.pasta = tempfile.mkdtemp(prefix="quilvar-teste-campanha-")
        self.addCleanup(shutil.rmtree, self.pasta, True)
        self.tmp = os.path.join(self.pasta, "tmp")
        os.mkdir(self.tmp)
        self.medida = self.arquivo("medida", MEDIDA)
        os.chmod(self.medida, 0o755)
        self.ambiente = dict(os.environ, TMPDIR=self.tmp, QUILVAR_MEDIDA=self.medida,
                             QUILVAR_OBRAS=os.path.join(self.pasta, "obras"))

    def arquivo(self, nome, texto):
        caminho = os.path.join(self.pasta, nome)
        os.makedirs(os.path.dirname(caminho), exist_ok=True)
        with open(caminho, "w", encoding="utf-8", newline="") as f:
            f.write(texto)
        return caminho

    def campanha(self, *argumentos, ambiente=None, **opcoes):
        """Runs bench/campanha.py in the test's folder; returns the CompletedProcess."""
        return subprocess.run([sys.executable, CAMPANHA] + list(argumentos), cwd=self.pasta,
                              env=dict(self.ambiente, **(ambiente or {})), capture_output=True,
                              text=True, timeout=LIMITE, **opcoes)

    def certo(self, *argumentos, **opcoes):
        feito = self.campanha(*argumentos, **opcoes)
        self.assertEqual(feito.returncode, 0, feito.stderr)
        return feito

    def falha(self, status, trecho, *argumentos, **opcoes):
        """The command fails with status and one line on stderr that holds trecho."""
        feito = self.campanha(*argumentos, **opcoes)
        self.assertEqual(feito.returncode, status, feito.stderr)
        erros = [l for l in feito.stderr.splitlines() if not l.startswith("campanha.py: not used")]
        self.assertEqual(len(erros), 1, feito.stderr)
        self.assertIn(trecho, erros[0])
        return feito

    def le(self, *partes):
        with open(os.path.join(self.pasta, *partes), encoding="utf-8", newline="") as f:
            return f.read()

    def arvore(self, pasta):
        """Every file below pasta with its content."""
        achados = {}
        for atual, _, arquivos in os.walk(os.path.join(self.pasta, pasta)):
            for nome in arquivos:
                caminho = os.path.join(atual, nome)
                with open(caminho, "rb") as f:
                    achados[os.path.relpath(caminho, self.pasta)] = f.read()
        return achados


def espera_arquivo(pasta, prefixo, limite=LIMITE):
    """The first file of pasta whose name starts with prefixo, once one is there (the
    handshake of a process that has started)."""
    fim = time.monotonic() + limite
    while time.monotonic() < fim:
        for nome in os.listdir(pasta):
            if nome.startswith(prefixo):
                caminho = os.path.join(pasta, nome)
                with open(caminho) as f:
                    if f.read():
                        return caminho
        time.sleep(0.01)
    raise AssertionError(f"nothing named {prefixo}* in {pasta} within {limite} s")


def vivo(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


SINAIS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGABRT, signal.SIGUSR1,
          signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGXCPU,
          signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO, signal.SIGPWR,
          signal.SIGSYS]
