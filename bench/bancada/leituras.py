"""The inputs of the benchmark table and the plots, read and checked before anything is drawn:
the experiment's CSV (one row per run), the best known counts ("graph count" lines), the
DSATUR CSV of `bench/campanha.py dsatur`, and the CSVs of escala and graus (one row per run,
any number of runs per x). Every CSV is read by the csv module, as UTF-8; a fault of a file is
one Falha that names the file, the line and the field. And the CSV rows that the campaign
writes, and the check that an output's folder is there."""

import csv
import io
import math
import os
import re

from .erros import Falha

INTEIRO = re.compile(r"[0-9]{1,18}")
REAL = re.compile(r"([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][-+]?[0-9]+)?")
SHA256 = re.compile(r"[0-9a-f]{64}")
VERIFICADO = ("yes", "not checked")

# The experiment's columns that the table and the plot read; graph_sha256 ties every row of a
# graph, and DSATUR's, to one file.
DO_EXPERIMENTO = ["graph", "second", "vertices", "edges", "initial_colours", "colours",
                  "improvements", "tempo_ms", "verified", "graph_sha256"]
DO_DSATUR = ["graph", "colours", "ms", "graph_sha256"]
DESFECHOS = ("ok", "refused", "stopped")


def linha_csv(campos):
    """One CSV row ending in a line feed. The csv module quotes a field only for the characters
    of its line terminator: with "\r\n" it quotes a field that holds either, and the row's own
    "\r\n" then becomes "\n"."""
    saida = io.StringIO()
    csv.writer(saida, lineterminator="\r\n").writerow(campos)
    return saida.getvalue()[:-2] + "\n"


def mostra(caminho):
    """A path as a one-line message shows it."""
    return caminho if caminho.isprintable() else repr(caminho)


def confere_pasta(caminho):
    """Falha unless the folder of an output is there: checked before the work that makes it."""
    pasta = os.path.dirname(caminho) or "."
    if not os.path.isdir(pasta):
        raise Falha(f"{mostra(caminho)}: no folder {mostra(pasta)} to write it in")


def le_texto(caminho):
    """The whole text of a UTF-8 file (a leading byte-order mark aside)."""
    try:
        with open(caminho, "rb") as arquivo:
            dados = arquivo.read()
    except OSError as erro:
        raise Falha(f"{mostra(caminho)}: {erro.strerror or erro}") from None
    try:
        return dados.decode("utf-8-sig")
    except UnicodeDecodeError as erro:
        linha = dados.count(b"\n", 0, erro.start) + 1
        raise Falha(f"{mostra(caminho)}, line {linha}: not UTF-8 text (byte "
                    f"0x{dados[erro.start]:02x})") from None


def le_csv(caminho, campos):
    """The rows of a CSV file with a header, as (line, dict) pairs, blank lines aside. The
    header must name every field of campos, once; every row must have its header's length."""
    texto = le_texto(caminho)
    leitor = csv.reader(io.StringIO(texto, newline=""), strict=True)
    cabecalho, linhas, antes = None, [], 0
    try:
        for campos_da_linha in leitor:
            inicio, antes = antes + 1, leitor.line_num
            if not campos_da_linha:
                continue
            if cabecalho is None:
                cabecalho = campos_da_linha
                repetidos = sorted({c for c in cabecalho if cabecalho.count(c) > 1})
                if repetidos:
                    raise Falha(f"{mostra(caminho)}: the header names {repetidos[0]!r} twice")
                faltam = [c for c in campos if c not in cabecalho]
                if faltam:
                    raise Falha(f"{mostra(caminho)}: no column {faltam[0]!r} in the header")
                continue
            if len(campos_da_linha) != len(cabecalho):
                raise Falha(f"{mostra(caminho)}, line {inicio}: {len(campos_da_linha)} fields "
                            f"where the header has {len(cabecalho)}")
            linhas.append((inicio, dict(zip(cabecalho, campos_da_linha))))
    except csv.Error as erro:
        raise Falha(f"{mostra(caminho)}, line {antes + 1}: not CSV: {erro}") from None
    if cabecalho is None:
        raise Falha(f"{mostra(caminho)}: empty, not even a header")
    if not linhas:
        raise Falha(f"{mostra(caminho)}: a header and no rows")
    return linhas


def curto(valor):
    """A SHA-256 by its first 16 digits, another value as it is."""
    return f"{valor[:16]}..." if isinstance(valor, str) and SHA256.fullmatch(valor) else valor


def inteiro(texto, onde, minimo=0):
    """A whole number written in digits, at least minimo."""
    if not INTEIRO.fullmatch(texto):
        raise Falha(f"{onde} is not a whole number: {texto!r}")
    valor = int(texto)
    if valor < minimo:
        raise Falha(f"{onde} is {valor}, less than {minimo}")
    return valor


def real(texto, onde):
    """A finite number, not negative, in decimal digits."""
    if not REAL.fullmatch(texto) or not math.isfinite(float(texto)):
        raise Falha(f"{onde} is not a finite number, not negative: {texto!r}")
    return float(texto)


def le_experimento(caminho):
    """The runs of the experiment's CSV, as {graph name: [run, ...]} in the order of their
    first rows; a run is a dict of its figures, typed."""
    grafos = {}
    for linha, r in le_csv(caminho, DO_EXPERIMENTO):
        def onde(campo):
            return f"{mostra(caminho)}, line {linha}, {campo}"
        nome = r["graph"]
        if not nome:
            raise Falha(f"{mostra(caminho)}, line {linha}: no graph name")
        corrida = {"graph": nome, "line": linha}
        for campo in ("second", "vertices", "edges", "improvements"):
            corrida[campo] = inteiro(r[campo], onde(campo))
        for campo in ("initial_colours", "colours"):
            corrida[campo] = inteiro(r[campo], onde(campo), minimo=1)
        if corrida["colours"] > corrida["initial_colours"]:
            raise Falha(f"{onde('colours')} is {corrida['colours']}, more than its "
                        f"initial_colours {corrida['initial_colours']}")
        corrida["tempo_ms"] = real(r["tempo_ms"], onde("tempo_ms"))
        if r["verified"] not in VERIFICADO:
            raise Falha(f"{onde('verified')} is {r['verified']!r}, not \"yes\" or "
                        "\"not checked\"")
        corrida["verified"] = r["verified"]
        corrida["graph_sha256"] = r["graph_sha256"]
        if not SHA256.fullmatch(corrida["graph_sha256"]):
            raise Falha(f"{onde('graph_sha256')} is not a SHA-256 in hex: "
                        f"{corrida['graph_sha256']!r}")
        anteriores = grafos.setdefault(nome, [])
        if anteriores:
            primeira = anteriores[0]
            for campo in ("graph_sha256", "vertices", "edges"):
                if corrida[campo] != primeira[campo]:
                    raise Falha(f"{onde(campo)}: graph {nome!r} has {curto(corrida[campo])} "
                                f"here and {curto(primeira[campo])} on line "
                                f"{primeira['line']}: two graphs under one name")
        anteriores.append(corrida)
    return grafos


def le_melhores(caminho):
    """The best known counts: {graph name: count} from lines "graph count", blank lines and
    "#" comments aside (a comment may also follow the count)."""
    melhores = {}
    for numero, linha in enumerate(le_texto(caminho).split("\n"), 1):
        campos = linha.split("#", 1)[0].split()
        if not campos:
            continue
        onde = f"{mostra(caminho)}, line {numero}"
        if len(campos) != 2:
            raise Falha(f"{onde}: {len(campos)} fields where a line is \"graph count\"")
        nome, contagem = campos
        if nome in melhores:
            raise Falha(f"{onde}: graph {nome!r} given twice")
        melhores[nome] = inteiro(contagem, f"{onde}, the count of {nome!r}", minimo=1)
    return melhores


def le_dsatur(caminho):
    """The DSATUR CSV: {graph name: {"colours", "ms", "graph_sha256"}}."""
    dsatur = {}
    for linha, r in le_csv(caminho, DO_DSATUR):
        onde = f"{mostra(caminho)}, line {linha}"
        nome = r["graph"]
        if not nome:
            raise Falha(f"{onde}: no graph name")
        if nome in dsatur:
            raise Falha(f"{onde}: graph {nome!r} given twice")
        soma = r["graph_sha256"]
        if not SHA256.fullmatch(soma):
            raise Falha(f"{onde}, graph_sha256 is not a SHA-256 in hex: {soma!r}")
        dsatur[nome] = {"colours": inteiro(r["colours"], f"{onde}, colours", minimo=0),
                        "ms": real(r["ms"], f"{onde}, ms"), "graph_sha256": soma}
    return dsatur


def le_desfechos(caminho, chave, grupo):
    """The rows of escala's or graus's CSV: the x (chave, a whole number), the group (the
    fields of grupo, as text), and the outcome: "ok" with process_s and peak_mib, "refused"
    with neither, "stopped" with process_s alone (its time limit, a lower bound). A row is
    {chave, "grupo", "outcome", "process_s", "peak_mib"}, a missing figure None."""
    linhas = []
    for linha, r in le_csv(caminho, [chave] + grupo + ["process_s", "peak_mib", "outcome"]):
        def onde(campo):
            return f"{mostra(caminho)}, line {linha}, {campo}"
        desfecho = r["outcome"]
        if desfecho not in DESFECHOS:
            raise Falha(f"{onde('outcome')} is {desfecho!r}, not ok, refused or stopped")
        lido = {chave: inteiro(r[chave], onde(chave)), "outcome": desfecho,
                "grupo": ", ".join(r[c] for c in grupo)}
        tem = {"ok": ("process_s", "peak_mib"), "refused": (), "stopped": ("process_s",)}
        for campo in ("process_s", "peak_mib"):
            if campo in tem[desfecho]:
                lido[campo] = real(r[campo], onde(campo))
            elif r[campo] != "":
                raise Falha(f"{onde(campo)}: a {desfecho} run has no {campo}, yet it reads "
                            f"{r[campo]!r}")
            else:
                lido[campo] = None
        linhas.append(lido)
    return linhas
