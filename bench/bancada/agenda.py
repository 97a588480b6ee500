"""The runs and checks of a campaign on this machine, N processes at a time: each task is one
child (a driver over one graph for some seconds, or a checker over some colourings); the
costliest ready task starts first, so that N cores end together; a check becomes ready when
the runs that it checks have ended. A task that fails stops the campaign: the exception leaves
the `Processos`, which stops every child still running."""

import heapq
import itertools
import os
import subprocess


class Tarefa:
    """One child: its command line, its cost (for the order), and what to do with its end."""

    def __init__(self, custo, argumentos, ao_fim):
        self.custo = custo
        self.argumentos = argumentos
        self.ao_fim = ao_fim  # ao_fim(status, stdout text, stderr text) -> [new tasks]


def executa(processos, tarefas, simultaneas, tmp):
    """Runs the tasks, and those that their ends make, simultaneas at a time."""
    ordem = itertools.count()
    prontas = [(-t.custo, next(ordem), t) for t in tarefas]
    heapq.heapify(prontas)
    ativas = {}  # pid -> (task, stdout file, stderr file)

    def enche():
        while prontas and len(ativas) < simultaneas:
            _, numero, tarefa = heapq.heappop(prontas)
            saida = open(os.path.join(tmp, f"tarefa-{numero}.saida"), "w+b")
            erro = open(os.path.join(tmp, f"tarefa-{numero}.erro"), "w+b")
            filho = processos.inicia(tarefa.argumentos, stdout=saida, stderr=erro,
                                     stdin=subprocess.DEVNULL)
            ativas[filho.pid] = (tarefa, saida, erro)

    enche()
    while ativas:
        filho, status = processos.espera_algum()
        tarefa, saida, erro = ativas.pop(filho.pid)
        # The free core gets its next task before this one's end is read.
        enche()
        textos = []
        for arquivo in (saida, erro):
            arquivo.seek(0)
            textos.append(arquivo.read().decode("utf-8", "replace"))
            arquivo.close()
            os.unlink(arquivo.name)
        for nova in tarefa.ao_fim(status, *textos) or []:
            heapq.heappush(prontas, (-nova.custo, next(ordem), nova))
        enche()
