"""The Markdown tables of `campanha.py piso` and its file of figures, a row per run."""

import csv
import contextlib
import io
import os
import re
import statistics
import tempfile

from . import arquivos
from .pareadas import METODO, alvo, pares, razao

CAMPOS = ["graph", "graph_sha256", "part", "round", "program", "wall_s", "peak_kib", "colours",
          "read_ms", "build_ms", "colouring_ms", "search_ms", "outcome", "version", "options"]


def escapa(texto):
    """Text for a Markdown table cell: on one line, Markdown's own characters escaped."""
    texto = " ".join(str(texto).split())
    return re.sub(r"([\\`*_\[\]<>|])", r"\\\1", texto)


def segundos(x):
    return f"{x:.3f}" if x < 1 else f"{x:.2f}"


def ms(x):
    return "-" if x is None else (f"{x:.3g}" if x < 10 else f"{x:.1f}")


def mediana(corridas, campo):
    valores = [c[campo] for c in corridas if c is not None and c.get(campo) is not None]
    return statistics.median(valores) if valores else None


def celula(corridas, falha):
    """A program's cell: median wall time and peak memory, or its failure and what it kept."""
    feitas = [c for c in corridas if c is not None]
    texto = ""
    if feitas:
        texto = (f"{segundos(mediana(feitas, 'wall_s'))} s, "
                 f"{mediana(feitas, 'peak_kib') / 1024:.0f} MiB")
    if falha is None:
        return escapa(texto or "-")
    rodada, causa = falha
    plural = "run" if len(feitas) == 1 else "runs"
    antes = f"; {len(feitas)} {plural} before it: {texto}" if feitas else ""
    return escapa(f"failed at run {rodada}: {causa}{antes}")


def cores(corridas):
    valor = mediana(corridas, "colours")
    return "-" if valor is None else f"{valor:g}"


def linha_principal(campanha, nome, info, corridas, falhas, rodadas, alvos):
    vertices, arestas, _ = info
    a, c = corridas["a"], corridas["c"]
    b = corridas.get("b")
    celulas = [escapa(f"{nome}, {vertices} vertices, {arestas} edge lines"),
               celula(a, falhas.get("a"))]
    if b is not None:
        celulas.append(celula(b, falhas.get("b")))
    celulas += [celula(c, falhas.get("c")), razao(pares(a, c, "wall_s")),
                razao(pares(a, c, "peak_kib"))]
    if b is not None:
        celulas += [razao(pares(a, b, "wall_s")), razao(pares(a, b, "peak_kib"))]
    celulas.append(" / ".join(cores(corridas[lado]) for lado in corridas))
    celulas.append(str(rodadas))
    parede, memoria = alvos
    if parede is not None:
        celulas.append(alvo(pares(a, c, "wall_s"), parede))
    if memoria is not None:
        celulas.append(alvo(pares(a, c, "peak_kib"), memoria))
    return "| " + " | ".join(celulas) + " |"


def linha_fases(nome, fases):
    m, c, x = fases.get("m", []), fases.get("c", []), fases.get("x", [])
    celulas = [escapa(nome)]
    for quilvar, piso in (("read_ms", "read_ms"), ("build_ms", "build_ms"),
                          ("colouring_ms", "colouring_ms")):
        celulas += [ms(mediana(m, quilvar)), ms(mediana(c, piso)), razao(pares(m, c, piso))]
    celulas += [ms(mediana(m, "search_ms")), ms(mediana(x, "build_ms")),
                ms(mediana(x, "colouring_ms")), cores(x)]
    return "| " + " | ".join(celulas) + " |"


def texto_das_tabelas(campanha, rev, nota_antes, principais, fases, grafos, alvos, mesmo):
    """The Markdown of the two tables, the note of what made them, and the graphs' hashes."""
    tem_b = nota_antes is None
    saida = io.StringIO()
    escreve = lambda *linhas: print(*linhas, sep="\n", file=saida)  # noqa: E731
    revc = f"`{escapa(rev)}`"
    escreve("## quilvar against the floor", "",
            f"Made by `bench/campanha.py piso` at {escapa(campanha.versao)}"
            + (f", against {revc} ({escapa(campanha.commit_antes)})" if tem_b else "")
            + f"; options: `{campanha.opcoes}`.",
            "This commit" + (f", {revc}" if tem_b else "") + " and the floor (`bench/piso`), "
            "run in turn in a rotating order (A B C, B C A, C A B, ...); medians of the wall "
            "time of the whole process, as the campaign's clock takes it around the child, and "
            "of its peak resident memory (the kernel's rusage of the child); both quilvars with "
            "the clock pinned to one second. Each ratio is the median of the ratios of paired "
            "runs (run i of one over run i of the other), with their interquartile range "
            f"(statistics.quantiles, method '{METODO}') and the number of pairs; a target is "
            "met only when the whole interquartile range lies under it. Colours: quilvar's "
            "report now" + (f" / {revc}" if tem_b else "") + " / the floor's first-fit.")
    if mesmo:
        escreve("The two quilvars are the same binary: their ratio is the noise of this machine.")
    if not tem_b:
        escreve(f"The columns of {revc} are left out: {escapa(nota_antes)}.")
    cabeca = ["graph", "now"] + ([rev] if tem_b else []) + ["floor", "now/floor, wall",
                                                           "now/floor, memory"]
    if tem_b:
        cabeca += [f"now/{rev}, wall", f"now/{rev}, memory"]
    cabeca += ["colours", "runs"]
    if alvos[0] is not None:
        cabeca.append(f"now/floor wall under {alvos[0]:g}")
    if alvos[1] is not None:
        cabeca.append(f"now/floor memory under {alvos[1]:g}")
    escreve("", "| " + " | ".join(escapa(c) for c in cabeca) + " |",
            "|" + "---|" * len(cabeca), *principais)
    escreve("", "## Phases, milliseconds", "",
            "quilvar's phases as its measuring driver times them (`bench/medida`: read the edge "
            "lines, build the rows and neighbour sets, the initial colouring up to the first "
            "scan of the search, the search) beside the floor's (read and parse, rows by "
            "counting sort, first-fit in vertex order), run in turn; medians of up to 3 runs, "
            "ratios of paired runs as above. Boost: `piso --boost`, Boost's "
            "compressed_sparse_row_graph built from the edges and its sequential_vertex_coloring"
            " (first-fit too, so the same count)" + ("" if campanha.boost else
                                                      ": not built here") + ".", "",
            "| graph | quilvar read | floor read | ratio | quilvar build | floor rows | ratio | "
            "quilvar initial colouring | floor first-fit | ratio | quilvar search | Boost CSR | "
            "Boost colouring | Boost colours |",
            "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|", *fases)
    escreve("", "Graphs, SHA-256:", "")
    for nome, sha in grafos:
        escreve(f"- {escapa(nome)}: `{sha}`")
    if campanha.falhas:
        escreve("", "Failed runs:", "")
        for falha in campanha.falhas:
            escreve(f"- {escapa(falha)}")
    return saida.getvalue()


def escreve_figuras(campanha, destino):
    """Writes every figure so far, a CSV row per run, atomically; returns the file's path."""
    criado = None
    if destino is None:
        descritor, destino = tempfile.mkstemp(prefix="quilvar-piso-figures-", suffix=".csv")
        os.close(descritor)
        criado = destino
    texto = io.StringIO()
    escritor = csv.DictWriter(texto, fieldnames=CAMPOS, lineterminator="\n")
    escritor.writeheader()
    for linha in campanha.figuras:
        escritor.writerow({campo: (f"{v:.6f}" if isinstance(v, float) else v)
                           for campo, v in linha.items()})
    try:
        arquivos.escreve_atomico(destino, texto.getvalue())
    except BaseException:
        if criado is not None:
            with contextlib.suppress(OSError):
                os.unlink(criado)
        raise
    return destino
