"""Ratios of paired runs: run i of one program over run i of another, made in the same round,
summed up as their median with their interquartile range and their number, so that a
comparison carries its spread; a target is met only when the whole range lies under it."""

import statistics

METODO = "inclusive"  # statistics.quantiles' method for the quartiles


def quartis(valores):
    """(first quartile, median, third quartile) of at least one value, by
    statistics.quantiles(method='inclusive')."""
    if len(valores) == 1:
        return (valores[0],) * 3
    return tuple(statistics.quantiles(valores, n=4, method=METODO))


def pares(a, b, campo):
    """The ratios a[i].campo / b[i].campo of the rounds i where both ran and b's is above 0:
    a and b are lists indexed by round, None where that run failed or was not made."""
    return [x[campo] / y[campo] for x, y in zip(a, b)
            if x is not None and y is not None and y[campo] > 0]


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
