"""The plan of `campanha.py resultados`: the graphs it measures this commit on, against REV, how
many pairs of runs each, the graphs whose least admitted memory limit it seeks, and what the
whole plan will take, in time and in free memory, worked out from the graphs' sizes before
anything runs.

The time of one run is a line in the graph's vertices and edge lines for each program, fitted
to the runs of earlier sittings on a machine of this kind; the memory is the largest need of
any one process of the plan, also from the sizes. Both are estimates: a shared machine runs
slower, and the need is what the largest run held at its peak, with a margin."""

import math
from dataclasses import dataclass, field

SEGUNDO = 1000  # the second to which every quilvar's clock is pinned
LIMITE = 600.0  # seconds a run of this commit may take
GRAUS = [50, 300, 2000, 12000, 60000]


@dataclass
class Grafo:
    """A graph of the plan: its name (its file's, less ".col"), how it is made (gera_grafo's
    arguments, or a file of the data folder), its size, for the estimates, and its runs."""

    nome: str
    titulo: str
    vertices: int
    arestas: int
    gera: list = None  # gera_grafo's arguments; None for a file of the data folder
    arquivo: str = None
    sorteio: tuple = None  # (vertices, edges, seed): distinct random edges written by Python
    pares: int = 5  # whole-process runs of each quilvar, in pairs
    pares_medida: int = 5  # runs of each measuring driver, in pairs
    limite_antes: float = LIMITE  # the seconds a run of REV may take
    grupos: list = field(default_factory=list)  # the tables it appears in


def plano(pares=None):
    """The graphs, in the order they run. pares, when given, sets every count of pairs."""
    g = []
    g.append(Grafo("DSJC1000.5", "DSJC1000.5", 1000, 249826, arquivo="DSJC1000.5.col",
                   pares=5, pares_medida=61, grupos=["contra", "fases"]))
    g.append(Grafo("preferencial-3e5", "preferential attachment, 3 x 10^5 vertices, 5 edges "
                   "each", 300000, 1499985, ["preferencial", "300000", "5", "1"],
                   grupos=["contra", "fases"]))
    g.append(Grafo("potencia-1.1e6", "power law (Chung-Lu), 1.1 x 10^6 vertices, 2.9 x 10^6 "
                   "edges", 1100000, 2900000,
                   ["potencia", "1100000", "2900000", "2.1", "20000", "1"], limite_antes=120,
                   grupos=["contra", "fases"]))
    g.append(Grafo("estrela-1e6", "star, 10^6 vertices", 1000000, 999999,
                   ["estrela", "1000000"], limite_antes=120, grupos=["contra", "fases"]))
    for n in (1000, 10000, 100000, 1000000, 10000000):
        expoente = len(str(n)) - 1
        grande = n >= 10000000
        grupos = ["escala"] + (["contra", "fases"] if n >= 1000000 else [])
        g.append(Grafo(f"esparso-1e{expoente}", f"sparse 10^{expoente} vertices, degree 10", n,
                       5 * n, ["esparso", str(n), "1"], pares=3 if grande else 5,
                       pares_medida=3 if grande else 5, grupos=grupos))
    for n in (250, 500, 1000, 2000):
        g.append(Grafo(f"denso-{n}", f"dense G({n}, 0.5)", n, n * (n - 1) // 4,
                       ["denso", str(n), "1"], grupos=["escala"]))
    for grau in GRAUS:
        g.append(Grafo(f"grau-{grau}", f"largest degree about {grau}", 200000, 1000000,
                       ["potencia", "200000", "1000000", "2.1", str(grau), "1"], pares=3,
                       pares_medida=1, limite_antes=60, grupos=["graus"]))
    if pares is not None:
        for grafo in g:
            grafo.pares = grafo.pares_medida = pares
    return g


def memoria():
    """The graphs whose least admitted memory limit is sought, in the order they run: those of
    the plan as the plan makes them (so that a folder of generated graphs serves both), and two
    of their own, whose memory lies in the vertices without neighbours and in the edge lines."""
    do_plano = {g.nome: g for g in plano()}
    return [do_plano["estrela-1e6"], do_plano["potencia-1.1e6"], do_plano["esparso-1e6"],
            Grafo("isolados-5e7", "5 x 10^7 vertices, 10^6 random distinct edges", 50000000,
                  1000000, sorteio=(50000000, 1000000, 1), grupos=["memoria"]),
            Grafo("esparso-2e7", "sparse 2 x 10^7 vertices, degree 10: 10^8 edge lines",
                  20000000, 100000000, ["esparso", "20000000", "1"], grupos=["memoria"]),
            do_plano["DSJC1000.5"]]


# The floor's graphs (bench/campanha.py piso), as the plan passes them, with their sizes.
PISO = [("dsjc1000.5", 1000, 249826), ("esparso-1e6", 1000000, 5000000),
        ("esparso-1e7", 10000000, 50000000), ("potencia-1.1e6", 1100000, 2900000),
        ("estrela-1e6", 1000000, 999999), ("preferencial-3e5", 300000, 1499985),
        ("social", 4800000, 69000000)]


# ---- time ----

def segundos(programa, n, m):
    """The seconds of one run of programa on n vertices and m edge lines, as fitted."""
    a, por_vertice, por_aresta = {
        "agora": (0.005, 2e-8, 1.2e-7),     # this commit's quilvar or measuring driver
        "antes": (0.01, 2e-7, 3.5e-7),      # REV's
        "piso": (0.01, 0.0, 1.4e-7),        # the floor
        "boost": (0.02, 0.0, 2.5e-7),
        "gera": (0.01, 0.0, 9e-7),          # gera_grafo, at its slowest (potencia)
        "sorteio": (0.1, 0.0, 4e-6),        # distinct random edges drawn and written by Python
        "le": (0.01, 0.0, 3e-8),            # the campaign's pass over a file (SHA-256, lines)
        "verifica": (0.1, 0.0, 1e-6),       # the colouring checker, per colouring
        "dsatur": (0.05, 0.0, 4e-6),        # DSATUR in Python, reading and three runs
    }[programa]
    return a + por_vertice * n + por_aresta * m


def estimativa(grafos, dimacs, com_antes, construir, rodadas_do_piso=None, de_memoria=()):
    """(seconds, runs) for the plan: dimacs the (vertices, edge lines) of the benchmark graphs,
    com_antes whether REV runs, construir how many builds are to be made from nothing,
    rodadas_do_piso the rounds the floor is given (None: its own), de_memoria the graphs whose
    least admitted memory limit is sought (none where no memory group can be made)."""
    total, corridas = 120.0 * construir + 30, 0
    for n, m in dimacs:  # ten seconds each, checked, and DSATUR
        total += 10 * (segundos("agora", n, m) + segundos("verifica", n, m)) + \
            segundos("dsatur", n, m)
        corridas += 11
    lados = ["agora"] + (["antes"] if com_antes else [])
    for g in grafos:
        if g.gera:
            total += segundos("gera", g.vertices, g.arestas)
        for lado in lados:
            vezes = g.pares + g.pares_medida
            total += vezes * segundos(lado, g.vertices, g.arestas)
            corridas += vezes
    total += 60  # the initial colouring against first-fit (bench/busca_bench)
    for _, n, m in PISO:
        una = [segundos(lado, n, m) for lado in lados + ["piso"]]
        rodadas = rodadas_do_piso or (3 if max(una) > 10 else 15 if max(una) < 0.1 else 5)
        total += rodadas * sum(una) + segundos("gera", n, m)
        total += 3 * (segundos("agora", n, m) + segundos("piso", n, m) + segundos("boost", n, m))
        corridas += rodadas * len(una) + 9
    nomes = {g.nome for g in grafos} | {nome for nome, _, _ in PISO}
    for g in de_memoria:
        total += segundos("le", g.vertices, g.arestas)
        if g.gera and g.nome not in nomes:  # made by the plan already, else here
            total += segundos("gera", g.vertices, g.arestas)
        if g.sorteio:
            total += segundos("sorteio", g.vertices, g.arestas)
        vezes = corridas_de_memoria(g)
        total += vezes * segundos("agora", g.vertices, g.arestas)
        corridas += vezes
    return total, corridas


def corridas_de_memoria(g):
    """The runs that the least admitted limit of g takes: one outside any limit, one at twice
    its peak, then the bisection down to 1 MiB from there."""
    pico = bytes_de("agora", g.vertices, g.arestas) / (1 << 20)
    return 2 + math.ceil(math.log2(2 * pico))


def duracao(segundos_):
    """'about 38 minutes', 'about 2 hours 5 minutes'."""
    minutos = max(1, round(segundos_ / 60))
    if minutos < 90:
        return f"about {minutos} minute{'s' if minutos != 1 else ''}"
    return f"about {minutos // 60} hours {minutos % 60} minutes"


# ---- memory ----

def bytes_de(programa, n, m):
    """The peak resident bytes of one run of programa on n vertices and m edge lines, from the
    largest runs seen, rounded up."""
    base, por_vertice, por_aresta = {
        "agora": (8 << 20, 64, 22),
        "antes": (8 << 20, 64, 135),
        "piso": (8 << 20, 48, 22),
        "boost": (8 << 20, 64, 40),
        "gera": (8 << 20, 16, 56),
    }[programa]
    return base + por_vertice * n + por_aresta * m


def necessidade(grafos, com_antes, de_memoria=()):
    """(bytes, what needs them) of the largest run of the plan; de_memoria the graphs whose least
    admitted memory limit is sought, on which only this commit's quilvar runs (gera_grafo's
    esparso writes as it draws)."""
    lados = ["agora", "piso", "boost", "gera"] + (["antes"] if com_antes else [])
    nomes = {"agora": "this commit", "antes": "REV", "piso": "the floor",
             "boost": "Boost", "gera": "gera_grafo"}
    tamanhos = [(g.nome, g.vertices, g.arestas, lados) for g in grafos] + \
        [(nome, n, m, lados) for nome, n, m in PISO] + \
        [(g.nome, g.vertices, g.arestas, ["agora"]) for g in de_memoria]
    maior = (0, "")
    for nome, n, m, de_quem in tamanhos:
        for lado in de_quem:
            precisa = bytes_de(lado, n, m)
            if precisa > maior[0]:
                maior = (precisa, f"{nomes[lado]} on {nome}, {n} vertices and {m} edge lines")
    return maior


def livre(meminfo="/proc/meminfo"):
    """The bytes of memory available (MemAvailable), or None where the file does not say."""
    try:
        with open(meminfo, encoding="ascii", errors="replace") as arquivo:
            for linha in arquivo:
                campos = linha.split()
                if len(campos) >= 2 and campos[0] == "MemAvailable:" and campos[1].isdigit():
                    return int(campos[1]) * 1024
    except OSError:
        return None
    return None


def gib(x):
    return f"{x / (1 << 30):.1f} GiB"
