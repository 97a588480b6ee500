"""bench/campanha.py experimento: the rows and the table of a stand-in driver's hand-worked
figures, names of any character, the output folder's protection, runs that fail or print the
wrong figures, a run killed named by its signal, runs side by side only while their needs fit
in the room, usage errors in one line, and a stop by each catchable signal."""

import csv
import io
import os
import shutil
import signal
import subprocess
import sys
import unittest

from apoio import CAMINHO_4, CAMPANHA, LIMITE, SINAIS, Caso, espera_arquivo, vivo

# The names that a graph's rows must carry as they are.
NOME_DIFICIL = '-a "b",c\nd\r é|x*'


class Experimento(Caso):
    def setUp(self):
        super().setUp()
        self.p = self.arquivo("grafos/p.col", CAMINHO_4)
        self.dificil = self.arquivo(f"grafos/{NOME_DIFICIL}.col", "c x\n" + CAMINHO_4)

    def test_rows_and_table_are_the_hand_worked_figures(self):
        self.certo("experimento", "--segundos", "1-3", "--coloracoes", "--saida", "out",
                   "-j", "1", self.p)
        linhas = list(csv.reader(io.StringIO(self.le("out", "experimento.csv"))))
        self.assertEqual(linhas[0][:3], ["graph", "second", "vertices"])
        # graph, second, colours, initial colours, improvements, Tempo, process s, peak, verified
        vistas = [(l[0], l[1], l[6], l[5], l[9], l[15], l[19], l[20], l[21]) for l in linhas[1:]]
        self.assertEqual(vistas, [("p", "1", "3", "4", "1", "1", "0.010", "1001", "yes"),
                                  ("p", "2", "2", "4", "2", "2", "0.020", "1002", "yes"),
                                  ("p", "3", "3", "3", "0", "3", "0.030", "1003", "yes")])
        tabela = self.le("out", "experimento.md").splitlines()
        self.assertEqual(len(tabela), 3)
        self.assertEqual(tabela[2], "| p | 4 | 3 | 4 | 3 | 2 | 3 | 2 | 3 | 3 | 101 | 2 | 1 | 3 "
                         "| 0.020 | 1.0 | 3 of 3 |")
        self.assertEqual(self.le("out", "coloracoes", "p-2.txt"), "1 0\n2 1\n3 0\n4 1\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.pasta, "out", "coloracoes"))),
                         ["p-1.txt", "p-2.txt", "p-3.txt"])

    def test_the_rows_name_the_graphs_file_and_the_version(self):
        import hashlib
        self.certo("experimento", "--segundos", "5-5", "--saida", "out", self.p)
        linha = list(csv.reader(io.StringIO(self.le("out", "experimento.csv"))))[1]
        with open(self.p, "rb") as f:
            self.assertEqual(linha[22], hashlib.sha256(f.read()).hexdigest())
        self.assertRegex(linha[23], r"^sources [0-9a-f]{16}")
        self.assertEqual(linha[21], "not checked")
        self.assertIn("| not checked |", self.le("out", "experimento.md"))

    def test_a_name_of_any_character_round_trips_and_keeps_the_table_whole(self):
        self.certo("experimento", "--segundos", "1-2", "--coloracoes", "--saida", "out",
                   self.dificil, self.p)
        linhas = list(csv.reader(io.StringIO(self.le("out", "experimento.csv"))))
        self.assertEqual([l[0] for l in linhas[1:]], [NOME_DIFICIL] * 2 + ["p"] * 2)
        tabela = self.le("out", "experimento.md").splitlines()
        self.assertEqual(len(tabela), 4)
        self.assertTrue(tabela[2].startswith(
            "| -a \"b\",c<br>d&#13; é\\|x\\* | 4 | 3 |"), tabela[2])
        self.assertTrue(os.path.isfile(os.path.join(self.pasta, "out", "coloracoes",
                                                    NOME_DIFICIL + "-1.txt")))

    def test_many_processes_give_the_files_of_one(self):
        outro = self.arquivo("grafos/q.col", "p edge 6 5\ne 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 6\n")
        self.certo("experimento", "--segundos", "1-9", "--coloracoes", "--saida", "um", "-j",
                   "1", self.p, outro, self.dificil)
        self.certo("experimento", "--segundos", "1-9", "--coloracoes", "--saida", "varios",
                   "-j", "5", self.p, outro, self.dificil)
        um = {k[3:]: v for k, v in self.arvore("um").items()}
        varios = {k[7:]: v for k, v in self.arvore("varios").items()}
        self.assertEqual(um, varios)

    def test_an_output_folder_of_someone_elses_is_refused_untouched(self):
        casos = [("a folder with a file of its own", "mine/coloracoes/x.txt", "mine"),
                 ("a folder with files but no mark", "mine/a.txt", "mine")]
        for caso, arquivo, pasta in casos:
            with self.subTest(caso):
                self.arquivo(arquivo, "mine\n")
                antes = self.arvore(pasta)
                self.falha(1, "no campaign made", "experimento", "--segundos", "1-1",
                           "--coloracoes", "--saida", pasta, self.p)
                self.assertEqual(self.arvore(pasta), antes)
        self.arquivo("um-arquivo", "x\n")
        self.falha(1, "not a folder", "experimento", "--saida", "um-arquivo", self.p)
        self.assertEqual(self.le("um-arquivo"), "x\n")

    def test_a_folder_of_an_earlier_campaign_is_replaced_whole(self):
        self.certo("experimento", "--segundos", "1-3", "--coloracoes", "--saida", "out", self.p)
        self.certo("experimento", "--segundos", "4-4", "--saida", "out", self.p)
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "out", "coloracoes")))
        self.assertEqual(len(self.le("out", "experimento.csv").splitlines()), 2)
        self.certo("experimento", "--segundos", "2-2", "--coloracoes", "--saida", "out", self.p)
        self.assertEqual(os.listdir(os.path.join(self.pasta, "out", "coloracoes")), ["p-2.txt"])

    def test_a_run_that_fails_or_prints_other_figures_leaves_the_earlier_files(self):
        self.certo("experimento", "--segundos", "1-2", "--saida", "out", self.p)
        antes = self.arvore("out")
        casos = [("a failing run", {"STUB_FALHA": "3"}, "p, second 3: the run failed (status 3)"),
                 ("20 figures", {"STUB_CAMPOS": "20"}, "20 figures where the driver prints 19"),
                 ("18 figures", {"STUB_CAMPOS": "18"}, "18 figures where the driver prints 19")]
        for caso, ambiente, mensagem in casos:
            with self.subTest(caso):
                self.falha(1, mensagem, "experimento", "--segundos", "1-4", "--coloracoes",
                           "--saida", "out", "-j", "2", self.p, ambiente=ambiente)
                self.assertEqual(self.arvore("out"), antes)
                self.assertEqual(os.listdir(self.tmp), [])

    def test_a_run_killed_by_a_signal_is_named_by_it(self):
        # One process a second with -j 2; with -j 1 one process for all four, which has printed
        # the figures of seconds 1 and 2, no cause of its end, when it is killed at 3.
        matou = "p, second 3: the run failed (killed by SIGKILL)"
        casos = [("killed, a process of its own", {"STUB_MATA": "3"}, "2", matou),
                 ("killed after two seconds' figures", {"STUB_MATA": "3"}, "1", matou),
                 ("the driver's run killed", {"STUB_FILHO_MORTO": "3"}, "1",
                  "p, second 3: the run failed (status 1): medida: second 3: killed by SIGKILL")]
        for caso, ambiente, simultaneas, mensagem in casos:
            with self.subTest(caso):
                feito = self.falha(1, mensagem, "experimento", "--segundos", "1-4", "--saida",
                                   "out", "-j", simultaneas, self.p, ambiente=ambiente)
                self.assertEqual(feito.stderr.splitlines()[-1], "campanha.py: " + mensagem)
                self.assertFalse(os.path.exists(os.path.join(self.pasta, "out")))
                self.assertEqual(os.listdir(self.tmp), [])

    def resultados(self, pasta):
        """The table, the colourings and the rows of an experiment, less the version of the
        sources, which others' edits of this clone may change between two campaigns."""
        arvore = self.arvore(pasta)
        linhas = list(csv.reader(io.StringIO(arvore.pop(f"{pasta}/experimento.csv").decode())))
        versao = linhas[0].index("version")
        arvore.pop(f"{pasta}/campanha.json")
        return ({k[len(pasta) + 1:]: v for k, v in arvore.items()},
                [linha[:versao] + linha[versao + 1:] for linha in linhas])

    def test_each_graphs_need_is_asked_once_from_its_problem_line(self):
        outro = self.arquivo("grafos/q.col", "p edge 6 5\ne 1 2\ne 2 3\ne 3 4\ne 4 5\ne 5 6\n")
        for simultaneas in ("1", "3"):
            with self.subTest(j=simultaneas):
                registro = os.path.join(self.pasta, "registro-" + simultaneas)
                os.mkdir(registro)
                self.certo("experimento", "--segundos", "1-6", "--saida", "out", "-j",
                           simultaneas, self.p, outro, ambiente={"STUB_REGISTRO": registro})
                perguntas = []
                for nome in os.listdir(registro):
                    with open(os.path.join(registro, nome)) as f:
                        perguntas.append(f.read())
                self.assertEqual(sorted(perguntas), sorted([self.p, outro]))

    def test_runs_start_only_while_their_needs_fit_in_the_room(self):
        q = self.arquivo("grafos/q.col", CAMINHO_4)
        self.certo("experimento", "--segundos", "1-4", "--coloracoes", "--saida", "um", "-j",
                   "1", self.p, q)
        um = self.resultados("um")
        # (case, needs, room, the graphs whose runs may run side by side): one process a second
        # of each graph, two graphs, two processes at a time.
        casos = [("two that do not fit together", "p=6,q=6", "10", set()),
                 ("two of one graph fit, not one of each", "p=5,q=6", "10", {("p", "p")}),
                 ("one too big alone", "p=1,q=20", "10", {("p", "p")})]
        for k, (caso, necessidades, espaco, permitidos) in enumerate(casos):
            with self.subTest(caso):
                vizinhos = os.path.join(self.pasta, f"vizinhos-{k}")
                os.mkdir(vizinhos)
                self.certo("experimento", "--segundos", "1-4", "--coloracoes", "--saida",
                           "varios", "-j", "2", self.p, q,
                           ambiente={"STUB_NECESSIDADE": necessidades, "STUB_ESPACO": espaco,
                                     "STUB_VIZINHOS": vizinhos})
                vistos = set()
                for nome in os.listdir(vizinhos):
                    with open(os.path.join(vizinhos, nome)) as f:
                        proprio, *outros = f.read().split()
                    vistos |= {tuple(sorted((proprio, outro))) for outro in outros}
                self.assertLessEqual(vistos, permitidos, "runs ran side by side")
                self.assertEqual(self.resultados("varios"), um)
        # Needs that fit together: each run goes on only once both graphs' runs have started.
        juntos = os.path.join(self.pasta, "juntos")
        os.mkdir(juntos)
        self.certo("experimento", "--segundos", "1-1", "--saida", "varios", "-j", "2", self.p,
                   q, ambiente={"STUB_NECESSIDADE": "p=5,q=5", "STUB_ESPACO": "10",
                                "STUB_JUNTOS": juntos + ":2"})

    def test_a_problem_line_that_the_driver_refuses_stops_the_campaign_before_any_run(self):
        zero = self.arquivo("grafos/zero.col", "c nada\np edge 0 0\n")
        self.falha(1, "zero: medida --necessidade failed (status 1): linha 2: número de vértices "
                   "0 não é positivo", "experimento", "--saida", "out", self.p, zero,
                   ambiente={"STUB_FALHA": "1"})
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "out")))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_wrong_command_line_is_named_in_one_line(self):
        casos = [(["--segundos", "10-1"], "is empty"), (["-j", "0"], "at least 1"),
                 (["--segundos", "abc"], "not a range"), (["--segundos", "1-x"], "whole number"),
                 (["--segundos", "1-" + "9" * 19], "at most 18 digits"), ([], "GRAPH"),
                 (["--nada"], "--nada")]
        for argumentos, trecho in casos:
            with self.subTest(argumentos):
                feito = self.falha(2, trecho, "experimento", *argumentos,
                                   *([self.p] if argumentos else []))
                self.assertIn("--help", feito.stderr)
        self.falha(1, "no such file", "experimento", "--saida", "out", "nada.col")
        self.falha(1, "two graphs named 'p'", "experimento", "--saida", "out", self.p,
                   self.arquivo("outra/p.col", CAMINHO_4))
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "out")))

    def test_every_subcommand_has_its_help(self):
        for comando in ["experimento", "lista", "lotes", "comandos", "corrida", "junta"]:
            with self.subTest(comando):
                feito = self.certo(comando, "--help")
                self.assertIn("usage: bench/campanha.py " + comando, feito.stdout)


class Sinais(Caso):
    """A signal to the campaign, or to its group, while a run or a check is in progress."""

    def para(self, numero, ambiente, ao_grupo=False):
        espera = os.path.join(self.pasta, "espera")
        os.mkdir(espera)
        p = self.arquivo("p.col", CAMINHO_4)
        processo = subprocess.Popen(
            [sys.executable, CAMPANHA, "experimento", "--segundos", "1-3", "--coloracoes",
             "--saida", "out", "-j", "1", p], cwd=self.pasta,
            env=dict(self.ambiente, STUB_ESPERA=espera, **ambiente), start_new_session=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            inicio = espera_arquivo(espera, "inicio-")
            with open(inicio) as f:
                filho = int(f.read())
            if ao_grupo:
                os.killpg(processo.pid, numero)
            else:
                os.kill(processo.pid, numero)
            _, erro = processo.communicate(timeout=LIMITE)
        finally:
            if processo.poll() is None:
                os.killpg(processo.pid, signal.SIGKILL)
                processo.wait()
        self.assertEqual(processo.returncode, 128 + numero, erro)
        self.assertFalse(vivo(filho), "the run outlived the campaign")
        self.assertEqual(os.listdir(self.tmp), [], "a temporary file or folder was left")
        self.assertFalse(os.path.exists(os.path.join(self.pasta, "out")))

    def test_each_signal_during_a_run_stops_it_and_leaves_nothing(self):
        for numero in SINAIS:
            with self.subTest(signal.Signals(numero).name):
                self.para(numero, {})
                shutil.rmtree(os.path.join(self.pasta, "espera"))

    def test_a_signal_to_the_group_during_the_check_stops_the_checker(self):
        verificador = self.arquivo("verificador.py", "import os, sys, time\n"
                                   "with open(os.path.join(os.environ['STUB_ESPERA'], "
                                   "'inicio-%d' % os.getpid()), 'w') as f:\n"
                                   "    f.write(str(os.getpid()))\n"
                                   "time.sleep(3600)\n")
        medida_rapida = self.arquivo("rapida.sh", "#!/bin/sh\nSTUB_ESPERA= exec "
                                     f"'{self.medida}' \"$@\"\n")
        os.chmod(medida_rapida, 0o755)
        for numero in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(numero).name):
                self.para(numero, {"QUILVAR_VERIFICA": verificador,
                                   "QUILVAR_MEDIDA": medida_rapida}, ao_grupo=True)
                shutil.rmtree(os.path.join(self.pasta, "espera"))


if __name__ == "__main__":
    unittest.main()
