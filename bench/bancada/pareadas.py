"""Ratios of paired runs: run i of one program over run i of another, made in the same round,
summed up as their median with their interquartile range and their number, so that a
comparison carries its spread; a target is met only when the whole range lies under it."""

from .estatistica import METODO, pares, quartis  # noqa: F401, the paired ratios' own


def razao(razoes):
    """'1.04 (IQR 0.99-1.08, 15 pairs)', or '-' for none."""
    if not razoes:
        return "-"
    q1, mediana, q3 = quartis(razoes)
    plural = "pair" if len(razoes) == 1 else "pairs"
    return f"{mediana:.2f} (IQR {q1:.2f}-{q3:.2f}, {len(razoes)} {plural})"


def alvo(razoes, limite):
    """'met' when the whole IQR of the ratios lies under limite, else 'not met'; '-' for none."""
    if not razoes:
        return "-"
    return "met" if quartis(razoes)[2] < limite else "not met"
