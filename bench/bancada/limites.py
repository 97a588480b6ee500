"""The memory section of `campanha.py resultados`: on each graph of plano.memoria(), this
commit's quilvar outside any limit, its peak resident memory the kernel's rusage of the run
alone, then the least limit of a real memory control group at which it reports, found as
`campanha.py memoria` finds it (bancada.memoria: its group, emptied before each run and without
swap, and its bisection to 1 MiB from twice the peak). Every run goes to the work file as it
ends. A run in the group that neither reports nor refuses in one line is a failure that the
section names, and counts as not admitted at its limit; a run outside that does not report
stops the sitting, as any run of this commit that gives no figures does."""

import contextlib
import math
import os

from . import memoria
from .confronto import AGORA, GUARDADO, le_saida
from .medicao import mede, primeira_linha
from .piso import descreve
from .plano import LIMITE, SEGUNDO
from .preparo import avisa

MIB = memoria.MIB


def motivo(falta):
    """What memoria.SemGrupo says, less its word to the command line."""
    texto = str(falta)
    return texto[len("skipped: "):] if texto.startswith("skipped: ") else texto


def sem_grupo():
    """Why no memory group can be made here, or None where one may be."""
    if os.geteuid() != 0:
        return "not root"
    try:
        memoria.grupo_proprio()
    except memoria.SemGrupo as falta:
        return motivo(falta)
    return None


def mede_todos(sessao, grafos, caminho_de, descarta, motivo_sem_grupo):
    """The least admitted limit of each of grafos (plano.Grafo), whose file caminho_de(grafo)
    gives (made where it is not there yet) and descarta(grafo, path) is told of once its runs
    are over. Returns {"sem_grupo": why no group can be made, or None; "versao": the group's
    cgroup version; "teto": the MiB past which the bisection does not seek; "linhas": a dict
    per graph, with "titulo", "vertices", "arestas", "pico" (bytes), "menor" (MiB, or None
    where no limit up to "teto" admits it) and "falhas" (the failures of its runs, in words)}.
    Where no group can be made, no graph is made either."""
    feito = {"sem_grupo": motivo_sem_grupo, "versao": None, "teto": None, "linhas": []}
    if motivo_sem_grupo is not None:
        sessao.diario.anota("memoria_sem_grupo", motivo=motivo_sem_grupo)
        return feito
    with contextlib.ExitStack() as pilha:
        try:
            grupo = pilha.enter_context(memoria.Grupo(sessao.proc))
        except memoria.SemGrupo as falta:
            feito["sem_grupo"] = motivo(falta)
            sessao.diario.anota("memoria_sem_grupo", motivo=feito["sem_grupo"])
            return feito
        feito["versao"] = 1 if grupo.v1 else 2
        feito["teto"] = memoria.memoria_total()
        sessao.diario.anota("memoria_grupo", pasta=grupo.caminho, versao=feito["versao"],
                            teto_mib=feito["teto"])
        pasta = os.path.join(sessao.tmp, "memoria")
        trabalho, destino = memoria.lugar(pasta, "grafo.col")
        agora = sessao.programas["agora"]
        opcoes = {"cwd": trabalho, "env": dict(os.environ, LD_PRELOAD=agora["relogio"],
                                               QUILVAR_SEGUNDO=str(SEGUNDO))}
        for grafo in grafos:
            caminho = caminho_de(grafo)
            if os.path.lexists(destino):
                os.unlink(destino)
            os.symlink(caminho, destino)
            feito["linhas"].append(um_grafo(sessao, grupo, grafo, caminho, pasta, opcoes,
                                            feito["teto"]))
            descarta(grafo, caminho)
    return feito


def um_grafo(sessao, grupo, grafo, caminho, pasta, opcoes, teto):
    """The row of one graph, whose file the run's instance already names."""
    quilvar = sessao.programas["agora"]["quilvar"]
    registro = {"grafo": grafo.nome, "medida": "memoria", "programa": AGORA}
    vertices, arestas, soma = descreve(caminho)
    saida = os.path.join(pasta, "saida")
    status, ns, pico_kib, vencido = mede(sessao.proc, [quilvar], saida, LIMITE, **opcoes)
    fora = memoria.Fim(status, le_saida(saida), vencido)
    visto = memoria.desfecho(fora)
    if visto != "report":
        if visto == "refusal":
            visto = f"refused outside any limit: {primeira_linha(fora.texto)}"
        sessao.diario.anota("falha", motivo=visto, saida=fora.texto, **registro)
        raise sessao.falha(f"{grafo.nome}: this commit's whole run outside any memory limit "
                           f"gave no report: {visto}")
    pico = pico_kib * 1024
    sessao.diario.anota("memoria_pico", vertices=vertices, arestas=arestas, sha256=soma,
                        pico_kib=pico_kib, wall_s=ns / 1e9, **registro)
    avisa(f"{grafo.nome}: peak resident {pico / MIB:.1f} MiB outside any limit; its least "
          "admitted limit, by bisection")

    def sozinha(mib):
        fim = memoria.roda_sozinha(sessao.proc, grupo, mib, [quilvar], pasta, LIMITE, opcoes)
        visto = memoria.desfecho(fim, mib)
        if visto in ("report", "refusal"):
            sessao.diario.anota("memoria_limite", limite_mib=mib, desfecho=visto, **registro)
        else:
            sessao.diario.anota("memoria_limite", limite_mib=mib, desfecho=visto,
                                saida=fim.texto[:GUARDADO], **registro)
        return fim

    menor, falhas = memoria.menor_limite(sozinha, math.ceil(2 * pico / MIB), teto)
    sessao.diario.anota("memoria_menor", menor_mib=menor, pico_kib=pico_kib, falhas=falhas,
                        **registro)
    for falha in falhas:
        avisa(f"{grafo.nome}: {falha}")
    avisa(f"{grafo.nome}: least admitted limit " +
          (f"{menor} MiB" if menor else f"none up to {teto} MiB"))
    return {"titulo": grafo.titulo, "vertices": vertices, "arestas": arestas, "pico": pico,
            "menor": menor, "falhas": falhas}
