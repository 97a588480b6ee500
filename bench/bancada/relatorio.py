"""bench/RESULTS.md, section by section, from the figures of one sitting (bancada.redacao holds
the cells): what made it, the DIMACS graphs, the floor, this commit against REV, the largest
degree, the phases of a run, the generated graphs, and the least memory limit in which a run
reports against its peak."""

import os
import platform

from . import estatistica as est, obras
from .confronto import coluna, por_iteracao
from .redacao import (ALVO_MEMORIA, KIB_MIB, cabeca, celula_antes, celulas_de_memoria, escapa,
                      falha_antes, grafo_de, linha, maior_grau, resumo_dos_benchmarks)

FASES = [("read_ms", "read"), ("build_ms", "build"), ("initial_ms", "initial colouring"),
         ("search_ms", "search"), ("tempo_ms", "Tempo"), ("report_ms", "report"),
         ("teardown_ms", "teardown")]


def processador():
    try:
        with open("/proc/cpuinfo", encoding="utf-8", errors="replace") as arquivo:
            for texto in arquivo:
                if texto.startswith("model name"):
                    return texto.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "an unnamed processor"


def cabecalho(ctx):
    commit = obras.git(ctx.raiz, "rev-parse", "--short=12", f"{ctx.antes}^{{commit}}")
    contra = (f"against `{ctx.antes}`" + (f" (commit {commit})" if commit else "")
              if ctx.sessao.com_antes else
              f"without `{ctx.antes}` ({escapa(ctx.motivo_sem_antes)})")
    return [
        "# Results", "",
        f"Written by `bench/campanha.py resultados` on {ctx.data:%Y-%m-%d} (UTC) from "
        f"{escapa(ctx.versao)}, {contra}; options: `{ctx.opcoes}`. "
        f"{escapa(processador())}, {os.cpu_count()} cores as the system counts them, one "
        "used; default portable build (-O3, no -march; the row scans pick AVX2 at run time "
        "where the processor has it). All figures come from this one sitting. The machine is "
        "shared: absolute times move by about 30% from run to run, so compare ratios.", "",
        "A figure over runs is their median with its interquartile range and the number of "
        "runs, `0.49 s (IQR 0.48-0.51, 5 runs)`. A ratio is the median of the ratios of paired "
        "runs, run i of one program over run i of the other, made one after the other, each "
        "program first in every other pair (A B, B A, ...), with their interquartile range "
        "and number, `0.87 (IQR 0.84-0.91, 21 pairs)`; the quartiles are Python's "
        "`statistics.quantiles(n=4, method='inclusive')`. A target is met only when the whole "
        "interquartile range lies under it; not met when none of it does; undecided when the "
        "range straddles it.", ""]


def benchmarks(ctx, csv_experimento, csv_dsatur, tabela):
    r = resumo_dos_benchmarks(csv_experimento, csv_dsatur)
    with open(tabela, encoding="utf-8") as arquivo:
        texto = arquivo.read().strip()
    return [
        "## The DIMACS benchmark graphs", "",
        "quilvar over ten runs with the clock pinned to the seconds 1 to 10 (`bench/campanha.py "
        "experimento`; the shuffles and tenures depend only on the second), beside the best "
        "known count (`data/best-known.txt`) and DSATUR (`bench/campanha.py dsatur`: Brelaz's "
        "rule in Python, reading left out of its time).", "", texto, "",
        "Each run of the table also wrote its best colouring, and `tools/verifica_coloracao.py`, "
        "which shares no code with quilvar, checked that every vertex has one colour, that no "
        "edge line of the graph joins two vertices of one colour and that the colours number "
        "what the run reported (`bench/campanha.py experimento --coloracoes`, which stops at "
        f"the first run that fails): {r['verified']} of the {r['runs']} runs verified.", "",
        "![each run's initial and final colours per graph, beside the best known count and "
        "DSATUR](benchmarks.png)", "",
        f"What the figures show: in {r['kept']} of the {r['runs']} runs the search ends with "
        "the colour count of its initial colouring, which it improves only when a move empties "
        "a colour without creating a conflict; so the count that quilvar reports is in effect "
        "that of its randomised colouring by classes. DSATUR uses fewer colours than quilvar's "
        f"best run on {r['dsatur_fewer']} of the {r['graphs']} graphs, as many on {r['ties']} "
        f"and more on {r['dsatur_more']}.", ""]


def piso(ctx, md):
    with open(md, encoding="utf-8") as arquivo:
        texto = arquivo.read().strip()
    texto = "\n".join("#" + l if l.startswith("## ") else l for l in texto.splitlines())
    return [
        "## The whole run against a floor program", "",
        "The floor (`bench/piso`, code of its own) reads the whole file with read(), parses the "
        "numbers with std::from_chars, builds ascending rows by counting sort and colours "
        "first-fit in vertex order: what any colouring program must at least do. The targets: "
        "the whole process within 1.5x of the floor's wall time (aim 1.2x) and within 3x of "
        "its peak memory (aim 2x).", "", texto, ""]


def celulas(ctx, nome, tipo, medida_de, limite_alvo, em_razao, unidade):
    """REV, this commit, their ratio, the target and its verdict for one row."""
    g = grafo_de(ctx, nome)
    medido = ctx.medidas[nome][tipo]
    agora, antes = medida_de(medido["agora"]), medida_de(medido["antes"] or [])
    razoes = est.razoes(agora, antes)
    if em_razao:
        alvo = f"this commit / REV under {limite_alvo:.2g}" if limite_alvo else ""
        veredito = est.veredito(razoes, limite_alvo) if limite_alvo else ""
    else:
        alvo = f"this commit under {limite_alvo:g} {unidade}" if limite_alvo else ""
        veredito = est.veredito(agora, limite_alvo) if limite_alvo else ""
    falhou = falha_antes(medido, g.limite_antes)
    rev = est.valor(antes)
    if falhou:
        rev = escapa(falhou + (f"; before it: {rev}" if rev != "-" else ""))
    return rev, est.valor(agora), est.razao(razoes), alvo, veredito


def contra(ctx):
    def parede(c):
        return coluna(c, "wall_s")

    def pico(escala):
        return lambda c: coluna(c, "peak_kib", escala)

    def tempo(c):
        return coluna(c, "tempo_ms")

    mib, gib = pico(KIB_MIB), pico(KIB_MIB / 1024)
    linhas = [  # graph, measure, runs of, figure, target, whether the target is a ratio, unit
        ("potencia-1.1e6", "whole process, s", "processo", parede, 5, False, "s"),
        ("potencia-1.1e6", "peak memory, MiB", "processo", mib, 1536, False, "MiB"),
        ("estrela-1e6", "whole process, s", "processo", parede, 2, False, "s"),
        ("estrela-1e6", "peak memory, MiB", "processo", mib, 512, False, "MiB"),
        ("preferencial-3e5", "whole process, s", "processo", parede, 0.25, True, ""),
        ("preferencial-3e5", "peak memory, MiB", "processo", mib, 300, False, "MiB"),
        ("DSJC1000.5", "Tempo (the driver's colouring), ms", "medida", tempo, 1 / 1.5, True, ""),
        ("DSJC1000.5", "search, microseconds per iteration", "medida", por_iteracao, 0.5, True,
         ""),
        ("DSJC1000.5", "whole process, s", "processo", parede, None, True, ""),
        ("esparso-1e6", "whole process, s", "processo", parede, None, True, ""),
        ("esparso-1e6", "peak memory, MiB", "processo", mib, None, True, ""),
        ("esparso-1e7", "whole process, s", "processo", parede, 20, False, "s"),
        ("esparso-1e7", "peak memory, GiB", "processo", gib, 6.5, False, "GiB"),
    ]
    com = ctx.sessao.com_antes
    texto = []
    if com:
        texto += [
            f"## Against `{ctx.antes}`", "",
            f"`{ctx.antes}` (REV) and this commit, both built in this sitting and run in pairs "
            "with the clock pinned, so both make the same moves: on each of the "
            f"{ctx.sessao.conferidos} pairs of whole runs where both printed a report, the two "
            "reports were the same but for the time, and in every pair of the measuring "
            "drivers the first nine figures were the same (the sitting stops at the first that "
            "differs). Where REV refuses a graph or is stopped at its time limit, it runs no "
            "more on it, and this commit's runs go on alone. \"Tempo\" is the colouring as the "
            "driver times it; the search's time per iteration leaves out the initial colouring "
            "and takes in the first selection, which scans every row. Ratios are this commit "
            "over REV: under 1 is faster or smaller.", ""]
        texto += cabeca("graph", "measure", ctx.antes, "this commit", "this commit / REV",
                        "target", "verdict")
    else:
        texto += ["## This commit's own targets", "",
                  escapa(f"The comparison with {ctx.antes} is left out: "
                         f"{ctx.motivo_sem_antes}."), ""]
        texto += cabeca("graph", "measure", "this commit", "target", "verdict")
    for nome, medida, tipo, medida_de, limite, em_razao, unidade in linhas:
        if not com and (em_razao or limite is None):
            continue
        rev, agora, razao, alvo, veredito = celulas(ctx, nome, tipo, medida_de, limite,
                                                    em_razao, unidade)
        titulo = escapa(grafo_de(ctx, nome).titulo)
        texto.append(linha(titulo, medida, rev, agora, razao, alvo, veredito) if com else
                     linha(titulo, medida, agora, alvo, veredito))
    return texto + [""] + ajuste(ctx)


def ajuste(ctx):
    texto = ["The initial colouring alone beside a plain first-fit pass over the same rows in "
             "the same vertex order, which is what its classes amount to within one second "
             "(`bench/busca_bench`, `initial/...` and `first-fit/...`, repetitions paired in "
             "order; target: within 2x). The phase table below gives REV's initial colouring "
             "as its driver times it.", ""]
    if isinstance(ctx.ajuste, str):
        return texto + [escapa(f"Left out: {ctx.ajuste}."), ""]
    texto += cabeca("graph", "initial colouring, ms", "first-fit, ms", "initial / first-fit",
                    "target", "verdict")
    for grafo, tempos in sorted(ctx.ajuste.items()):
        razoes = est.razoes(tempos["initial"], tempos["first-fit"])
        texto.append(linha(escapa(grafo), est.valor(tempos["initial"]),
                           est.valor(tempos["first-fit"]), est.razao(razoes), "under 2",
                           est.veredito(razoes, 2)))
    return texto + [""]


def graus(ctx):
    com = ctx.sessao.com_antes
    texto = ["## Cost against the largest degree", "",
             "Chung-Lu graphs of 200000 vertices and 10^6 edges, exponent 2.1, with vertex 1 "
             "expecting a growing degree, so that only the largest degree (and with it the "
             "colour bound) grows. Whole process" + (f"; a run of `{ctx.antes}` is stopped at 60 s."
                                                     if com else "."), ""]
    cols = ["largest degree", "colours", "this commit, s", "this commit, peak MiB"]
    if com:
        cols += [f"{ctx.antes}, s", f"{ctx.antes}, peak MiB", "this commit / REV, wall"]
    texto += cabeca(*cols)
    for g in ctx.grafos:
        if "graus" not in g.grupos:
            continue
        medido = ctx.medidas[g.nome]["processo"]
        cores = est.mediana(coluna(ctx.medidas[g.nome]["medida"]["agora"], "colours"))
        celulas_ = [maior_grau(ctx.medidas, g), f"{cores:g}",
                    est.valor(coluna(medido["agora"], "wall_s")),
                    est.valor(coluna(medido["agora"], "peak_kib", KIB_MIB))]
        if com:
            celulas_ += [celula_antes(medido, g.limite_antes, "wall_s"),
                         celula_antes(medido, g.limite_antes, "peak_kib", KIB_MIB),
                         est.razao(est.pares(medido["agora"], medido["antes"], "wall_s"))]
        texto.append(linha(*celulas_))
    return texto + ["", "![time and memory against the largest degree](graus.png)", ""]


def fases(ctx):
    texto = ["## Where a run spends its time", "",
             "The measuring driver (`bench/medida`) times each phase: reading the edge lines, "
             "building the graph (the counting sort into rows and the neighbour sets), the "
             "initial colouring (up to the first scan of the search), the search, the report, "
             "and freeing the graph. Milliseconds, medians with their interquartile range; "
             "the ratios are this commit over REV, run in pairs.", ""]
    texto += cabeca("graph", "program", *[n for _, n in FASES], "peak MiB", "runs")
    for g in ctx.grafos:
        if "fases" not in g.grupos:
            continue
        medido = ctx.medidas[g.nome]["medida"]
        titulo = escapa(g.titulo)
        campos = [c for c, _ in FASES] + ["peak_kib"]

        def fator(campo):
            return KIB_MIB if campo == "peak_kib" else 1.0

        if ctx.sessao.com_antes:
            falhou = falha_antes(medido, g.limite_antes)
            antes = [c for c in medido["antes"] if c is not None]
            if antes:
                texto.append(linha(titulo, ctx.antes, *[est.intervalo(coluna(antes, c, fator(c)))
                                                        for c in campos], len(antes)))
            if falhou:
                texto.append(linha(titulo, ctx.antes, escapa(falhou), *[""] * len(campos)))
        agora = medido["agora"]
        texto.append(linha(titulo, "this commit", *[est.intervalo(coluna(agora, c, fator(c)))
                                                    for c in campos], len(agora)))
        if ctx.sessao.com_antes and any(c is not None for c in medido["antes"]):
            razoes = [est.pares(agora, medido["antes"], c) for c in campos]
            texto.append(linha(titulo, "this commit / REV", *[est.intervalo(r) for r in razoes],
                               f"{len(razoes[0])} pair{'s' if len(razoes[0]) != 1 else ''}"))
    return texto + [""]


def escala(ctx):
    com = ctx.sessao.com_antes
    texto = ["## Generated graphs", "",
             "Sparse: 5n random edges (average degree 10). Dense: G(n, 0.5). Made by "
             "`bench/gera_grafo`. The colouring as the driver times it; process is the whole "
             "run of quilvar (wall clock, peak resident memory)"
             + (f", beside `{ctx.antes}`" if com else "") + ". Medians with their "
             "interquartile range.", ""]
    cols = ["graph", "n", "edges", "colour bound", "colours", "iterations", "read + build ms",
            "colouring ms", "evaluations/s", "process s", "peak MiB"]
    if com:
        cols += [f"{ctx.antes} process s", f"{ctx.antes} peak MiB", "this commit / REV, wall"]
    texto += cabeca(*cols, "runs")
    for g in ctx.grafos:
        if "escala" not in g.grupos:
            continue
        m = [c for c in ctx.medidas[g.nome]["medida"]["agora"] if c is not None]
        p = ctx.medidas[g.nome]["processo"]
        leitura = [c["read_ms"] + c["build_ms"] for c in m]
        celulas_ = ["sparse" if g.gera[0] == "esparso" else "dense", g.vertices,
                    f"{est.mediana(coluna(m, 'edges')):.0f}",
                    f"{est.mediana(coluna(m, 'colour_bound')):g}",
                    f"{est.mediana(coluna(m, 'colours')):g}",
                    f"{est.mediana(coluna(m, 'iterations')):g}", est.intervalo(leitura),
                    est.intervalo(coluna(m, "tempo_ms")),
                    f"{est.mediana(coluna(m, 'evaluations_per_s')):.3g}",
                    est.intervalo(coluna(p["agora"], "wall_s")),
                    est.intervalo(coluna(p["agora"], "peak_kib", KIB_MIB))]
        if com:
            falhou = falha_antes(p, g.limite_antes)
            celulas_ += [escapa(falhou) if falhou else est.intervalo(coluna(p["antes"], "wall_s")),
                         "" if falhou else est.intervalo(coluna(p["antes"], "peak_kib", KIB_MIB)),
                         est.razao(est.pares(p["agora"], p["antes"], "wall_s"))]
        texto.append(linha(*celulas_, len(p["agora"])))
    return texto + ["", "![time and memory against n](escala.png)", ""]


def memoria(ctx):
    m = ctx.memoria
    texto = ["## Memory: the least limit in which a run reports, against its peak", ""]
    if m["sem_grupo"] is not None:
        return texto + [escapa(f"Left out: no memory group can be made here "
                               f"({m['sem_grupo']})."), ""]
    texto += [
        "This commit's quilvar alone on each graph, its clock pinned. The peak is the kernel's "
        "rusage of the run alone (its largest resident set), outside any limit; the least "
        "limit is that of a memory control group (cgroup version "
        f"{m['versao']}) at which the run reports, found by bisection to 1 MiB from twice the "
        "peak, as `bench/campanha.py memoria` finds it: the group is emptied of the earlier "
        "runs' charges before each run, without swap, and below that limit a run must refuse "
        "in one line; one killed or ending otherwise counts as not admitted there and is "
        "listed as a failure. The instance's pages in the page cache count in the group only "
        "where a run in it reads them in (the run outside has mostly read them first); they "
        "are reclaimable, and quilvar counts them as room. The target: the least admitted "
        f"limit within {ALVO_MEMORIA:g}x of the peak; one bisection gives one figure, so it is "
        f"met when the ratio is at most {ALVO_MEMORIA:g}.", ""]
    texto += cabeca("graph", "vertices", "edges", "peak resident MiB",
                    "least admitted limit MiB", "ratio", "target", "verdict")
    falhas = []
    for g in m["linhas"]:
        texto.append(linha(escapa(g["titulo"]), g["vertices"], g["arestas"],
                           *celulas_de_memoria(g["pico"], g["menor"])))
        falhas += [f"{g['titulo']}: {falha}" for falha in g["falhas"]]
    if falhas:
        texto += ["", "Failures:", ""] + [f"- {escapa(falha)}" for falha in falhas]
    return texto + [""]


def texto(ctx, csv_experimento, csv_dsatur, tabela, md_piso):
    partes = (cabecalho(ctx) + benchmarks(ctx, csv_experimento, csv_dsatur, tabela)
              + piso(ctx, md_piso) + contra(ctx) + graus(ctx) + fases(ctx) + escala(ctx)
              + memoria(ctx))
    while partes and partes[-1] == "":
        partes.pop()
    return "\n".join(partes) + "\n"
