"""The README's recipes of the campaign, run as written, with the measuring driver that the
build made: a run of one second with its colouring, and an experiment split into batches, run
through GNU parallel on this machine and merged, which gives the files of a local experiment."""

import os
import re
import shutil
import subprocess
import unittest

from apoio import LIMITE, RAIZ, Caso


def receita(nome):
    """The shell block that follows the README's line "<!-- recipe: NAME -->"."""
    with open(os.path.join(RAIZ, "README.md"), encoding="utf-8") as f:
        texto = f.read()
    achado = re.search(r"<!-- recipe: " + nome + r" -->\n```sh\n(.*?)```", texto, re.S)
    if not achado:
        raise AssertionError(f"README.md has no recipe {nome}")
    return achado.group(1)


@unittest.skipUnless(os.environ.get("QUILVAR_MEDIDA"), "no measuring driver built")
class Receitas(Caso):
    def setUp(self):
        super().setUp()
        # The layout of a clone's root, whose files the recipes only read.
        for nome in ("bench", "data", "tools", "src", "tests", "CMakeLists.txt",
                     "CMakePresets.json"):
            os.symlink(os.path.join(RAIZ, nome), os.path.join(self.pasta, nome))
        self.ambiente["QUILVAR_MEDIDA"] = os.environ["QUILVAR_MEDIDA"]

    def sh(self, texto):
        feito = subprocess.run(["sh", "-e", "-c", texto], cwd=self.pasta, env=self.ambiente,
                               capture_output=True, text=True, timeout=LIMITE)
        self.assertEqual(feito.returncode, 0, feito.stderr)
        return feito

    def test_one_run_with_its_colouring(self):
        shutil.copy(os.path.join(RAIZ, "data", "miles250.col"), os.path.join(self.pasta,
                                                                           "my.col"))
        self.sh("bench/campanha.py experimento --segundos 1000-1000 --coloracoes --saida out "
                "my.col")
        self.assertEqual(os.listdir(os.path.join(self.pasta, "out", "coloracoes")),
                         ["my-1000.txt"])
        self.assertEqual(len(self.le("out", "coloracoes", "my-1000.txt").splitlines()), 128)
        # The driver's own peak, some 4 MiB on a graph of 128 vertices, not the campaign's
        # (Python's, which a process forked and exec'd by it would report).
        linha = self.le("out", "experimento.csv").splitlines()[1].split(",")
        self.assertLess(int(linha[20]), 10 * 1024, linha)

    def test_every_graph_at_ten_seconds(self):
        self.sh("bench/campanha.py experimento --segundos 1-10 --saida out data/*.col")
        linhas = self.le("out", "experimento.csv").splitlines()
        self.assertEqual(len(linhas), 1 + 16 * 10)
        self.assertEqual(len(self.le("out", "experimento.md").splitlines()), 2 + 16)
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "out", "coloracoes")))

    def test_gnu_parallel_as_written_gives_the_files_of_a_local_experiment(self):
        if shutil.which("parallel") is None:
            self.skipTest("GNU parallel is missing (Debian package parallel)")
        self.sh(receita("parallel"))
        self.sh("bench/campanha.py experimento --segundos 1-10 --coloracoes --saida local "
                "data/*.col")
        junta, local = self.arvore("out"), self.arvore("local")
        self.assertEqual(len([k for k in junta if "/coloracoes/" in k]), 160)
        for nome, conteudo in local.items():
            outro = junta["out" + nome[5:]]
            if nome.endswith("experimento.csv"):
                # The times and the peak memory aside.
                fixos = lambda t: [l.split(",")[:11] + l.split(",")[21:]
                                   for l in t.decode().splitlines()]
                self.assertEqual(fixos(conteudo), fixos(outro))
            elif nome.endswith("experimento.md"):
                fixos = lambda t: [l.split(" | ")[:11] + l.split(" | ")[16:]
                                   for l in t.decode().splitlines()]
                self.assertEqual(fixos(conteudo), fixos(outro))
            elif not nome.endswith("campanha.json"):
                self.assertEqual(conteudo, outro, nome)


if __name__ == "__main__":
    unittest.main()
