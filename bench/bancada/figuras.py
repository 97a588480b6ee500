"""The figures of one run, as the measuring driver prints them on one line, and what makes
them a run's: nineteen numbers, whole where they count, finite and not negative where they
time, and consistent with one another and with the graph (its vertex count, the objective as
the colours plus 1000 per conflict). Kept as the text printed, so that the rows carry exactly
what the driver wrote."""

import math
import re

from .erros import Falha

INTEIROS = ["vertices", "edges", "colour_bound", "initial_colours", "colours", "objective",
            "conflicts", "improvements", "iterations"]
TEMPOS = ["read_ms", "build_ms", "initial_ms", "search_ms", "tempo_ms", "report_ms",
          "teardown_ms"]
CAMPOS = INTEIROS + TEMPOS + ["evaluations_per_s", "peak_kib", "process_ms"]

INTEIRO = re.compile(r"[0-9]{1,18}")
REAL = re.compile(r"[0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)?|\.[0-9]+([eE][-+]?[0-9]+)?")


def le_linha(linha, vertices, onde):
    """The figures of a line of the driver, as a dict of texts; Falha, naming onde, unless they
    are a run's figures for a graph of that many vertices."""
    campos = linha.split()
    if len(campos) != len(CAMPOS):
        raise Falha(f"{onde}: {len(campos)} figures where the driver prints {len(CAMPOS)}: "
                    f"{linha.strip()[:200]!r}")
    figuras = dict(zip(CAMPOS, campos))
    confere(figuras, vertices, onde)
    return figuras


def confere(figuras, vertices, onde):
    """Falha, naming onde and the field, unless figuras (texts) hold a run's figures."""
    valores = {}
    for campo in INTEIROS + ["peak_kib"]:
        texto = figuras.get(campo)
        if not isinstance(texto, str) or not INTEIRO.fullmatch(texto):
            raise Falha(f"{onde}: {campo} is not a whole number: {texto!r}")
        valores[campo] = int(texto)
    for campo in TEMPOS + ["process_ms", "evaluations_per_s"]:
        texto = figuras.get(campo)
        # A colouring too fast for the clock has an infinite or undefined rate: its only
        # figure that need not be finite.
        livre = campo == "evaluations_per_s" and texto in ("inf", "nan", "-nan")
        if not isinstance(texto, str) or not (REAL.fullmatch(texto) or livre):
            raise Falha(f"{onde}: {campo} is not a number of milliseconds: {texto!r}")
        valores[campo] = float(texto)
        if not livre and not math.isfinite(valores[campo]):
            raise Falha(f"{onde}: {campo} is not finite: {texto!r}")
    v = valores
    regras = [
        (v["vertices"] == vertices, f"vertices is {v['vertices']}, the graph has {vertices}"),
        (1 <= v["colour_bound"] <= max(v["vertices"], 1),
         f"colour_bound {v['colour_bound']} is outside 1..{v['vertices']}"),
        (1 <= v["colours"] <= v["initial_colours"] <= v["colour_bound"],
         f"colours {v['colours']} and initial_colours {v['initial_colours']} are not "
         f"1 <= colours <= initial_colours <= colour_bound {v['colour_bound']}"),
        (v["objective"] == v["colours"] + 1000 * v["conflicts"],
         f"objective {v['objective']} is not colours + 1000 x conflicts"),
        (v["improvements"] <= v["iterations"],
         f"improvements {v['improvements']} exceed iterations {v['iterations']}"),
        (v["peak_kib"] >= 1, "peak_kib is 0"),
    ]
    for certo, falta in regras:
        if not certo:
            raise Falha(f"{onde}: {falta}")
