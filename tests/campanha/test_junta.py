"""bench/campanha.py lista, corrida and junta: a campaign split into batches, run one batch
at a time as on other machines, and merged; the merge takes exactly the runs of its list and
refuses, writing nothing, every output that is missing, doubled, cut short, altered, of another
graph, version or option, or whose figures are not a run's."""

import csv
import glob
import hashlib
import io
import json
import os
import shutil
import subprocess
import unittest

from apoio import CAMINHO_4, LIMITE, Caso


def reescreve(caminho, muda):
    """Changes an output with muda(lines) and writes its last line again, as one that forges a
    whole output would: the merge must still see what is wrong in it."""
    with open(caminho, "rb") as f:
        linhas = f.read().split(b"\n")[:-2]
    linhas = muda(linhas)
    corpo = b"\n".join(linhas) + b"\n"
    with open(caminho, "wb") as f:
        f.write(corpo + b"fim " + hashlib.sha256(corpo).hexdigest().encode() + b"\n")


def muda_corrida(campo, valor, figura=False):
    """A change of the first run's record."""
    def muda(linhas):
        corrida = json.loads(linhas[2])
        if figura:
            corrida["figuras"][campo] = valor
        else:
            corrida[campo] = valor
        linhas[2] = json.dumps(corrida).encode()
        return linhas
    return muda


class Junta(Caso):
    def setUp(self):
        super().setUp()
        self.p = self.arquivo("grafos/p.col", CAMINHO_4)
        self.beta = self.arquivo("grafos/beta.col", "p edge 4 2\ne 1 2\ne 3 4\n")
        self.grafos = [self.p, self.beta]

    def lista(self, nome="c.json", segundos="1-5", *extra):
        self.certo("lista", "--segundos", segundos, "--coloracoes", "--lote", "3", "--lista",
                   nome, *extra, *self.grafos)
        return nome

    def corre_todos(self, lista, saidas="saidas"):
        lotes = int(self.certo("lotes", lista).stdout)
        for k in range(1, lotes + 1):
            self.certo("corrida", lista, str(k), saidas)
        return lotes

    def saidas(self):
        return sorted(glob.glob(os.path.join(self.pasta, "saidas", "**", "*.saida"),
                                recursive=True))

    def test_a_merge_gives_the_files_of_a_local_experiment(self):
        lista = self.lista()
        self.assertEqual(self.corre_todos(lista), 4)  # 10 runs in batches of 3
        os.makedirs(os.path.join(self.pasta, "saidas", "fundo"))
        os.rename(self.saidas()[0], os.path.join(self.pasta, "saidas", "fundo", "um"))
        self.certo("junta", lista, "saidas", "--saida", "junta")
        self.certo("experimento", "--segundos", "1-5", "--coloracoes", "--saida", "local",
                   *self.grafos)
        junta, local = self.arvore("junta"), self.arvore("local")
        self.assertEqual({k[6:] for k in junta}, {k[6:] for k in local})
        for nome in junta:
            if not nome.endswith("campanha.json"):
                self.assertEqual(junta[nome], local["local/" + nome[6:]], nome)

    def test_every_faulty_output_is_refused_and_nothing_written(self):
        lista = self.lista()
        self.corre_todos(lista)
        self.certo("junta", lista, "saidas", "--saida", "junta")
        antes = self.arvore("junta")
        primeira = self.saidas()[0]
        original = open(primeira, "rb").read()
        casos = [
            ("missing", lambda: os.unlink(primeira), "no output of batch 1 (from p, second 1)"),
            ("doubled", lambda: shutil.copytree(os.path.dirname(primeira),
                                                os.path.join(self.pasta, "saidas", "d")),
             "two outputs of batch 1"),
            ("cut short", lambda: os.truncate(primeira, len(original) - 30), "cut short"),
            ("a byte changed", lambda: open(primeira, "wb").write(
                original.replace(b'"tempo_ms": "1"', b'"tempo_ms": "9"', 1)), "altered"),
            ("99999 vertices", lambda: reescreve(primeira, muda_corrida("vertices", "99999", True)),
             "vertices is 99999, the graph has 4"),
            ("a non-number", lambda: reescreve(primeira, muda_corrida("colours", "x3", True)),
             "colours is not a whole number"),
            ("19 figures but one renamed", lambda: reescreve(
                primeira, lambda l: [x.replace(b'"colours"', b'"colors"') for x in l]),
             "its figures are not the driver's 19"),
            ("another graph", lambda: reescreve(primeira, muda_corrida("sha256", "0" * 64)),
             "the output's run has sha256"),
            ("another second", lambda: reescreve(primeira, muda_corrida("segundo", 7)),
             "the output's run has segundo 7"),
            ("another option", lambda: reescreve(primeira, muda_corrida(
                "opcoes", {"coloracoes": False})), "the output's run has opcoes"),
            ("another version", lambda: reescreve(primeira, muda_corrida(
                "versao", "sources 0000000000000000")), "made by another version"),
            ("a batch the list lacks", lambda: reescreve(primeira, lambda l: [
                l[0], l[1].replace(b'"lote": 1', b'"lote": 9')] + l[2:]),
             "batch 9, which the list does not have"),
            ("a colouring cut short", lambda: reescreve(primeira, lambda l: l[:4] + l[5:]),
             "not whole"),
        ]
        for caso, estraga, trecho in casos:
            with self.subTest(caso):
                estraga()
                self.falha(1, trecho, "junta", lista, "saidas", "--saida", "junta")
                self.assertEqual(self.arvore("junta"), antes)
                self.assertEqual(os.listdir(self.tmp), [])
                shutil.rmtree(os.path.join(self.pasta, "saidas", "d"), ignore_errors=True)
                with open(primeira, "wb") as f:
                    f.write(original)

    def test_the_temporary_file_of_a_batch_killed_while_it_wrote_is_not_used(self):
        lista = self.lista()
        self.corre_todos(lista)
        primeira = self.saidas()[0]
        with open(primeira, "rb") as f:
            metade = f.read()[:200]
        pasta, nome = os.path.split(primeira)
        with open(os.path.join(pasta, f".{nome}.a1b2c3d4.tmp"), "wb") as f:
            f.write(metade)
        feito = self.certo("junta", lista, "saidas", "--saida", "junta")
        self.assertIn("the temporary file of an output never finished", feito.stderr)

    def test_a_colouring_that_fails_its_check_is_refused(self):
        lista = self.lista()
        self.corre_todos(lista)
        primeira = self.saidas()[0]
        # Vertices 1 and 2 of the path, an edge, given one colour: 4 lines still.
        reescreve(primeira, lambda l: l[:3] + [b"1 1"] + l[4:])
        self.falha(1, "p: a colouring fails its check", "junta", lista, "saidas",
                   "--saida", "junta")

    def test_outputs_of_other_campaigns_are_named_and_not_used(self):
        # The same names at other seconds, and a K5 named beta where the list has a K4's beta.
        self.lista("outra.json", "1-6")
        self.corre_todos("outra.json")
        outras = self.saidas()
        self.arquivo("saidas/leia-me.txt", "not an output\n")
        lista = self.lista("c.json", "1-5")
        self.corre_todos(lista)
        feito = self.certo("junta", lista, "saidas", "--saida", "junta")
        nao_usados = [l for l in feito.stderr.splitlines() if "not used" in l]
        self.assertEqual(len(nao_usados), len(outras) + 1, feito.stderr)
        self.assertEqual(len(list(csv.reader(io.StringIO(self.le("junta", "experimento.csv"))))),
                         11)
        k5 = self.arquivo("k5/beta.col", "p edge 5 10\n" + "".join(
            f"e {a} {b}\n" for a in range(1, 6) for b in range(a + 1, 6)))
        self.grafos = [self.p, k5]
        shutil.rmtree(os.path.join(self.pasta, "saidas"))
        self.corre_todos(self.lista("k5.json", "1-5"))
        self.falha(1, "no output of batch 1", "junta", lista, "saidas", "--saida", "junta")

    def test_a_list_edited_or_a_batch_out_of_range_is_refused(self):
        lista = self.lista()
        self.falha(1, "batches 1 to 4", "corrida", lista, "5", "saidas")
        with open(os.path.join(self.pasta, lista)) as f:
            documento = json.load(f)
        documento["segundos"] = [1, 9]
        self.arquivo("editada.json", json.dumps(documento))
        self.falha(1, "was edited", "junta", "editada.json", "saidas", "--saida", "x")
        self.arquivo("meu.txt", "mine\n")
        self.falha(1, "exists and is not a list", "lista", "--lista", "meu.txt", self.p)
        self.assertEqual(self.le("meu.txt"), "mine\n")

    def test_a_graph_changed_after_the_list_is_refused_at_its_run(self):
        lista = self.lista()
        with open(self.p, "a") as f:
            f.write("e 1 4\n")
        self.falha(1, "not the graph of the list", "corrida", lista, "1", "saidas")
        self.assertEqual(self.saidas(), [])

    def test_gnu_parallel_runs_the_commands_as_the_readme_gives_them(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is missing (Debian package parallel)")
        lista = self.lista()
        comandos = self.certo("comandos", lista, "saidas").stdout
        self.assertEqual(len(comandos.splitlines()), 4)
        self.arquivo("maquinas", ":\n")
        feito = subprocess.run(["parallel", "--will-cite", "--sshloginfile", "maquinas"],
                               input=comandos, cwd=self.pasta, env=self.ambiente, text=True,
                               capture_output=True, timeout=LIMITE)
        self.assertEqual(feito.returncode, 0, feito.stderr)
        self.assertEqual(len(self.saidas()), 4)
        self.certo("junta", lista, "saidas", "--saida", "junta")


if __name__ == "__main__":
    unittest.main()
