"""The pool of a campaign's tasks (bench/bancada/agenda.py) on stand-in processes that need no
memory: tasks start in their order while their needs fit together in the room, one that does
not fit waits for others to end while those after it that fit start, one too big alone starts
once the pool is empty and runs alone, and a freed place is filled before the end is read."""

import os
import shutil
import sys
import tempfile
import unittest

from apoio import RAIZ

sys.path.insert(0, os.path.join(RAIZ, "bench"))

from bancada.agenda import Tarefa, executa  # noqa: E402


class Filho:
    def __init__(self, pid):
        self.pid = pid


class Processos:
    """Stand-in children: each ends, when waited for, in the order in which they started,
    status 0. Records each start with the names of those running beside it, and each end as
    its task reads it, with the names running then."""

    def __init__(self):
        self.rodando = []  # pids, oldest first
        self.de = {}
        self.eventos = []
        self.proximo = 100

    def nomes_rodando(self):
        return sorted(self.de[p] for p in self.rodando)

    def inicia(self, argumentos, **opcoes):
        self.eventos.append(("start", argumentos[0], self.nomes_rodando()))
        self.proximo += 1
        self.de[self.proximo] = argumentos[0]
        self.rodando.append(self.proximo)
        return Filho(self.proximo)

    def espera_algum(self):
        return Filho(self.rodando.pop(0)), 0


class Agenda(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="quilvar-teste-agenda-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def roda(self, tarefas, simultaneas, espaco, depois=None):
        """The events of executa over tarefas, (name, cost, need) each; depois maps a name to
        the (name, cost, need) of a task that its end makes."""
        processos = Processos()

        def tarefa(nome, custo, necessidade):
            def ao_fim(status, saida, erro):
                self.assertEqual((status, saida, erro), (0, "", ""))
                processos.eventos.append(("end", nome, processos.nomes_rodando()))
                novas = (depois or {}).get(nome)
                return [tarefa(*novas)] if novas else []
            return Tarefa(custo, [nome], ao_fim, necessidade)

        executa(processos, [tarefa(*t) for t in tarefas], simultaneas, self.tmp, espaco)
        self.assertEqual(os.listdir(self.tmp), [])
        return processos.eventos

    def test_tabela(self):
        casos = [
            ("no room given: the cores alone", [("a", 3, 8), ("b", 2, 8), ("c", 1, 8)], 2, None,
             None,
             [("start", "a", []), ("start", "b", ["a"]), ("start", "c", ["b"]),
              ("end", "a", ["b", "c"]), ("end", "b", ["c"]), ("end", "c", [])]),
            ("needs that fit two at a time", [("a", 4, 4), ("b", 3, 4), ("c", 2, 4),
                                               ("d", 1, 4)], 4, 10, None,
             [("start", "a", []), ("start", "b", ["a"]), ("start", "c", ["b"]),
              ("end", "a", ["b", "c"]), ("start", "d", ["c"]), ("end", "b", ["c", "d"]),
              ("end", "c", ["d"]), ("end", "d", [])]),
            ("a need that fills the room exactly", [("a", 2, 6), ("b", 1, 4)], 2, 10, None,
             [("start", "a", []), ("start", "b", ["a"]), ("end", "a", ["b"]),
              ("end", "b", [])]),
            # b does not fit beside a; c, after it, does and starts; b waits until both ended.
            ("a big one waits until the others end", [("a", 3, 3), ("b", 2, 8), ("c", 1, 3)],
             3, 10, None,
             [("start", "a", []), ("start", "c", ["a"]), ("end", "a", ["c"]),
              ("start", "b", []), ("end", "c", ["b"]), ("end", "b", [])]),
            ("one too big alone, last, runs once the pool is empty",
             [("a", 3, 2), ("b", 2, 2), ("x", 1, 20)], 3, 10, None,
             [("start", "a", []), ("start", "b", ["a"]), ("end", "a", ["b"]),
              ("start", "x", []), ("end", "b", ["x"]), ("end", "x", [])]),
            ("one too big alone, first, runs at once and alone",
             [("x", 3, 20), ("a", 2, 2), ("b", 1, 0)], 3, 10, None,
             [("start", "x", []), ("start", "a", []), ("start", "b", ["a"]),
              ("end", "x", ["a", "b"]), ("end", "a", ["b"]), ("end", "b", [])]),
            # The place that a frees goes to b, which fits beside c, before a's end is read and
            # makes the check v, costlier, which needs nothing and takes the next place.
            ("a task made by an end", [("a", 3, 6), ("b", 2, 6), ("c", 1, 3)], 2, 10,
             {"a": ("v", 9, 0)},
             [("start", "a", []), ("start", "c", ["a"]), ("start", "b", ["c"]),
              ("end", "a", ["b", "c"]), ("start", "v", ["b"]), ("end", "c", ["b", "v"]),
              ("end", "b", ["v"]), ("end", "v", [])]),
        ]
        for nome, tarefas, simultaneas, espaco, depois, eventos in casos:
            with self.subTest(nome):
                self.assertEqual(self.roda(tarefas, simultaneas, espaco, depois), eventos)


if __name__ == "__main__":
    unittest.main()
