"""The figures of repeated runs as the campaign reports them: a value as the median of its runs
with their interquartile range and their number, a comparison as the ratios of paired runs (run
i of one program over run i of the other, made one after the other) summed up the same way, and
a target met only when the whole interquartile range lies under it.

    0.87 (IQR 0.84-0.91, 21 pairs)        a ratio of paired runs
    0.49 s (IQR 0.48-0.51, 5 runs)        a value over runs

The quartiles are statistics.quantiles(..., n=4, method='inclusive'): of one value, that value
three times."""

import statistics

METODO = "inclusive"  # statistics.quantiles' method for the quartiles
CUMPRIDO, NAO_CUMPRIDO = "met", "not met"
INDECISO = "undecided (the IQR straddles it)"
SEM_FIGURAS = "no figures"


def quartis(valores):
    """(first quartile, median, third quartile) of at least one value."""
    valores = list(valores)
    if not valores:
        raise ValueError("no values")
    if len(valores) == 1:
        return (valores[0],) * 3
    q1, mediana, q3 = statistics.quantiles(valores, n=4, method=METODO)
    return (q1, mediana, q3)


def razoes(a, b):
    """The ratios a[i] / b[i] of the rounds i where both are figures (not None) and b[i] is
    above 0: a and b are lists of numbers indexed by round."""
    return [x / y for x, y in zip(a, b) if x is not None and y is not None and y > 0]


def pares(a, b, campo):
    """razoes of the field campo of two lists of runs (dicts, or None where a run failed or was
    not made), indexed by round."""
    return razoes([None if x is None else x.get(campo) for x in a],
                  [None if y is None else y.get(campo) for y in b])


def quem_primeiro(rodada):
    """Which of two programs runs first in round rodada (from 0): the first (0) in the even
    rounds, the second (1) in the odd ones, so that neither gains by its place."""
    return rodada % 2


def numero(x):
    """A figure in about three significant digits, without an exponent for the usual ranges."""
    x = float(x)
    if x == 0:
        return "0"
    grandeza = abs(x)
    if grandeza >= 100:
        return f"{x:.0f}"
    if grandeza >= 10:
        return f"{x:.1f}"
    if grandeza >= 0.095:
        return f"{x:.2f}"
    return f"{x:#.2g}"


def _resumo(valores, contagem, formato, unidade):
    q1, mediana, q3 = quartis(valores)
    nome = contagem if len(valores) != 1 else contagem[:-1]
    espaco = f" {unidade}" if unidade else ""
    return f"{formato(mediana)}{espaco} (IQR {formato(q1)}-{formato(q3)}, {len(valores)} {nome})"


def razao(valores, formato=numero):
    """'0.87 (IQR 0.84-0.91, 21 pairs)' for the ratios of paired runs, '-' for none."""
    valores = list(valores)
    return _resumo(valores, "pairs", formato, "") if valores else "-"


def valor(valores, unidade="", formato=numero):
    """'0.49 s (IQR 0.48-0.51, 5 runs)' for a figure over runs (None values left out), '-' for
    none."""
    valores = [v for v in valores if v is not None]
    return _resumo(valores, "runs", formato, unidade) if valores else "-"


def intervalo(valores, formato=numero):
    """'9.04 (IQR 8.81-9.30)', the count left to a column of its own; '-' for none."""
    valores = [v for v in valores if v is not None]
    if not valores:
        return "-"
    q1, mediana, q3 = quartis(valores)
    return f"{formato(mediana)} (IQR {formato(q1)}-{formato(q3)})"


def veredito(valores, limite):
    """Whether the figures (ratios or values) meet the target "under limite": "met" when the
    whole interquartile range lies under it, "not met" when none of it does, "undecided (the
    IQR straddles it)" between; "no figures" for none."""
    valores = [v for v in valores if v is not None]
    if not valores:
        return SEM_FIGURAS
    q1, _, q3 = quartis(valores)
    if q3 < limite:
        return CUMPRIDO
    if q1 >= limite:
        return NAO_CUMPRIDO
    return INDECISO


def vereditos(*pedidos):
    """The verdict of several targets at once, each (figures, limit): "met" when each is met,
    else the first that is not (e.g. "not met"); "no figures" when any has none."""
    feitos = [veredito(valores, limite) for valores, limite in pedidos]
    if SEM_FIGURAS in feitos:
        return SEM_FIGURAS
    for feito in (NAO_CUMPRIDO, INDECISO):
        if feito in feitos:
            return feito
    return CUMPRIDO


def mediana(valores):
    """The median of the figures that are not None, or None for none."""
    valores = [v for v in valores if v is not None]
    return statistics.median(valores) if valores else None
