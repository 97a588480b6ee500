"""The runs and checks of a campaign on this machine, N processes at a time: each task is one
child (a driver over one graph for some seconds, or a checker over some colourings); the
costliest ready task starts first, so that N cores end together; a check becomes ready when
the runs that it checks have ended. Given the room of the memory that the children share, a
task starts only while its need fits beside the needs of those running: one that does not fit
waits, and those after it that fit start; one whose need alone exceeds the room starts once
nothing else runs, and runs alone. A task that fails stops the campaign: the exception leaves
the `Processos`, which stops every child still running."""

import heapq
import itertools
import os
import subprocess


class Tarefa:
    """One child: its command line, its cost (for the order), what to do with its end, and the
    bytes that it needs at its peak (0 for a task that is not weighed)."""

    def __init__(self, custo, argumentos, ao_fim, necessidade=0):
        self.custo = custo
        self.argumentos = argumentos
        self.ao_fim = ao_fim  # ao_fim(status, stdout text, stderr text) -> [new tasks]
        self.necessidade = necessidade


def executa(processos, tarefas, simultaneas, tmp, espaco=None):
    """Runs the tasks, and those that their ends make, simultaneas at a time and, given espaco
    (bytes), only while the needs of those running fit in it together."""
    ordem = itertools.count()
    prontas = [(-t.custo, next(ordem), t) for t in tarefas]
    heapq.heapify(prontas)
    ativas = {}  # pid -> (task, stdout file, stderr file)

    def cabe(tarefa):
        if espaco is None or not ativas:
            return True
        return sum(t.necessidade for t, _, _ in ativas.values()) + tarefa.necessidade <= espaco

    def enche():
        # The ready tasks in their order, each started where it fits; those that wait keep
        # their place in the order.
        esperam = []
        while prontas and len(ativas) < simultaneas:
            item = heapq.heappop(prontas)
            _, numero, tarefa = item
            if not cabe(tarefa):
                esperam.append(item)
                continue
            saida = open(os.path.join(tmp, f"tarefa-{numero}.saida"), "w+b")
            erro = open(os.path.join(tmp, f"tarefa-{numero}.erro"), "w+b")
            filho = processos.inicia(tarefa.argumentos, stdout=saida, stderr=erro,
                                     stdin=subprocess.DEVNULL)
            ativas[filho.pid] = (tarefa, saida, erro)
        for item in esperam:
            heapq.heappush(prontas, item)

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
