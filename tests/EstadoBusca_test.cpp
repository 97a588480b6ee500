// The search's incremental state: move values, scans and caches against the oracle, widening.

#include "EstadoBusca.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Grafo.h"
#include "alocacoes.h"
#include "apoio.h"
#include "oraculo.h"
#include "porta_de_teste.h"

namespace {

// The fewest columns that a tabu matrix for `inicial` may have: its highest colour and one.
int ColunasMinimas(const std::vector<int>& inicial) {
  return *std::max_element(inicial.begin(), inicial.end()) + 1;
}

// A graph read as reading leaves it, and a search state on a colouring of the test's choosing,
// with a tabu matrix of zeros as narrow as it may be (or `colunas` wide), so that the tables
// widen as the moves bring colours into use; its counts in cells of type Celula.
template <class Celula>
struct EstadoDe {
  Grafo g;
  Matriz tabu;
  OrcamentoMemoria orcamento;  // what the memory left of the tests' context gives
  EstadoBuscaDe<Celula> e;
  EstadoDe(int n, const Arestas& arestas, const std::vector<int>& inicial, int colunas = 0)
      : g(GrafoDeArestas(n, arestas)),
        tabu(n, colunas > 0 ? colunas : ColunasMinimas(inicial)),
        orcamento(ContextoDeTeste().memoriaDisponivel()),
        e(g.Vista().plana, g.Vista().maiorCor, inicial.data(), tabu, &orcamento) {}
  EstadoDe(const EstadoDe&) = delete;
  EstadoDe& operator=(const EstadoDe&) = delete;

  const int* Solucao() const { return e.Trabalho().data(); }
  Movimento Oraculo(int iter) const {
    Movimento m;
    MelhorVizinhoOraculo(g, tabu, Solucao(), m.vertice, m.cor, m.fo, iter);
    return m;
  }
};

using Estado = EstadoDe<int>;

auto Tupla(const Movimento& m) { return std::make_tuple(m.vertice, m.cor, m.fo); }

struct Sorteio {
  std::mt19937 gerador;
  explicit Sorteio(unsigned semente) : gerador(semente) {}
  int Ate(int limite) { return std::uniform_int_distribution<int>(0, limite - 1)(gerador); }
};

// The move of iteration `iter` in x: m, the best, or every `cada` iterations, and when there is
// no best, a random one, which empties and opens colours; with a tenure below `tenures`. False,
// and no move, when the colour drawn is the vertex's own.
template <class X>
bool FazMelhorOuSorteado(X& x, Sorteio& s, const Movimento& m, int iter, int cada, int tenures) {
  int v = m.vertice, c = m.cor;
  if (iter % cada == 0 || v < 0) {
    v = s.Ate(x.e.NumVertice());
    c = s.Ate(x.e.MaiorCor());
    if (c == x.Solucao()[v]) return false;
  }
  x.e.FazMovimento(v, c, iter, s.Ate(tenures));
  return true;
}

// A random colouring of few colours, so that it has conflicts.
std::vector<int> PoucasCores(int n, int maiorCor, Sorteio& s) {
  std::vector<int> inicial(n);
  const int poucas = std::max(1, maiorCor / 3);
  for (int& c : inicial) c = s.Ate(poucas);
  return inicial;
}

// The kinds of graph that the equality tests run on: random graphs of every density, a star,
// a sparse graph with a few hubs of very high degree, and a power-law graph.
struct Tipo {
  const char* nome;
  int n;
  Arestas arestas;
};

std::vector<Tipo> Tipos(unsigned semente) {
  return {
      {"random", 25 + static_cast<int>(semente),
       GrafoAleatorio(25 + semente, 0.04 * (semente % 8 + 1), semente)},
      {"star", 30 + static_cast<int>(semente), Estrela(30 + semente)},
      {"hubs", 50, ComHubs(50, 1 + semente % 3, 0.05, semente)},
      {"power law", 70, PotenciaChungLu(70, 160, 2.1, semente)},
  };
}

// The state of a graph after random moves with tenures, so that some rows have tabu entries in
// force; iter is left at the iteration after the last move.
struct EstadoEmMovimento {
  Arestas arestas;
  std::unique_ptr<Estado> estado;
  int iter = 1;
  EstadoEmMovimento(int n, double p, unsigned semente, int movimentos)
      : EstadoEmMovimento(n, GrafoAleatorio(n, p, semente), semente, movimentos) {}
  EstadoEmMovimento(int n, Arestas grafo, unsigned semente, int movimentos)
      : arestas(std::move(grafo)) {
    Sorteio s(semente);
    Grafo medida = GrafoDeArestas(n, arestas);
    estado = std::make_unique<Estado>(n, arestas, PoucasCores(n, medida.Vista().maiorCor, s));
    EstadoBusca& e = estado->e;
    for (; iter <= movimentos; iter++) {
      int v = s.Ate(n);
      int c = s.Ate(e.MaiorCor());
      if (c != e.Trabalho()[v]) e.FazMovimento(v, c, iter, s.Ate(50));
    }
  }
};

}  // namespace

// ---- Move evaluation ----

// Colours 0 to 4 in use, no conflicting edge: base value 5. Vertex 0 is the only holder of
// colour 4 and its three neighbours 1, 2, 3 hold colour 1; vertices 4 and 5 share colour 0
// without an edge; vertex 7 has six neighbours, so colours up to 6 may be tried.
const Arestas estrela{{1, 2}, {1, 3}, {1, 4}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}};

int ValorConferido(const Estado& x, int vertice, int cor, int& reduzCor) {
  int fo = x.e.CalculaFOTroca(vertice, cor, reduzCor);
  int reduzOraculo;
  BaseOraculo base = RecontaBaseOraculo(x.g, x.Solucao());
  EXPECT_EQ(fo, CalculaFOTrocaOraculo(x.g, base, x.Solucao(), vertice, cor, reduzOraculo));
  EXPECT_EQ(reduzCor, reduzOraculo);
  return fo;
}

TEST(CalculaFOTroca, WithoutConflicts) {
  Estado x(8, estrela, {4, 1, 1, 1, 0, 0, 2, 3});
  ASSERT_EQ(x.e.MaiorCor(), 7);
  ASSERT_EQ(x.e.FoSolucao(), 5);
  struct Caso {
    const char* nome;
    int vertice, cor, fo, reduzCor;
  } casos[] = {
      {"sole holder to a colour no neighbour holds", 0, 2, 4, 1},
      {"sole holder to a colour not in use", 0, 5, 5, 1},
      {"sole holder into three conflicts gets no -1", 0, 1, 5 + 3 * 1000, 0},
      {"shared colour to a colour no neighbour holds", 4, 2, 5, 0},
      {"shared colour to a colour not in use", 4, 6, 6, 0},
  };
  for (const Caso& c : casos) {
    int reduzCor = -1;
    EXPECT_EQ(ValorConferido(x, c.vertice, c.cor, reduzCor), c.fo) << c.nome;
    EXPECT_EQ(reduzCor, c.reduzCor) << c.nome;
  }
}

TEST(CalculaFOTroca, WithTwoConflictsAtOneVertex) {
  Estado x(8, estrela, {1, 1, 1, 2, 0, 0, 4, 3});
  ASSERT_EQ(x.e.FoSolucao(), 5 + 2 * 1000);
  int reduzCor = -1;
  EXPECT_EQ(ValorConferido(x, 0, 2, reduzCor), 5 + 1000);
  EXPECT_EQ(reduzCor, 0);
}

// ---- Best move ----

// Vertices 0 and 1 joined, vertices 2 and 3 isolated: moving 2 or 3 to colour 1 keeps the
// value, every other move adds a conflict.
struct Vizinhanca : ::testing::Test {
  Estado x{4, {{1, 2}}, {0, 1, 0, 0}};
};

TEST_F(Vizinhanca, TiesGoToTheLowestVertex) {
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(1)), std::make_tuple(2, 1, 2));
}

TEST_F(Vizinhanca, TabuWindowOfAMoveInIteration10WithTenure5) {
  x.e.FazMovimento(2, 1, 10, 5);
  EXPECT_EQ(x.tabu.GetE(2, 0), 15);
  for (int iter = 11; iter <= 15; iter++) {
    Movimento m = x.e.MelhorMovimento(iter);
    if (iter < 15) {
      EXPECT_EQ(m.vertice, 3)
          << iter;  // the return of vertex 2 to colour 0 is tabu; 3 -> 1 is as good
    } else {
      EXPECT_EQ(std::tie(m.vertice, m.cor), std::make_tuple(2, 0)) << iter;
    }
    EXPECT_EQ(m.fo, 2) << iter;
  }
}

// A tabu move is skipped although it is the first of the best moves; there is no aspiration.
TEST_F(Vizinhanca, TabuMoveIsSkippedWhateverItsValue) {
  x.e.FazMovimento(0, 1, 1, 40);  // 1 1 0 0: edge 0-1 conflicts; 0 -> 0 tabu up to iteration 40
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(2)), std::make_tuple(1, 0, 2));  // 0 -> 0 would also give 2
  EXPECT_EQ(Tupla(x.Oraculo(2)), std::make_tuple(1, 0, 2));
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(41)), std::make_tuple(0, 0, 2));
}

// The lowest colour without holder lies just past the tabu matrix's columns, and a row with an
// entry in force is scanned: that colour is not tabu, whatever lies past the row.
TEST(MelhorMovimento, TheLowestColourWithoutHolderPastTheTabuColumns) {
  Estado x(6, Estrela(6), {1, 0, 0, 0, 0, 0});
  ASSERT_EQ(x.tabu.Colunas(), 2);
  x.e.FazMovimento(1, 1, 1, 10);  // (1, 0) tabu up to 11
  x.e.FazMovimento(0, 0, 2, 10);  // (0, 1) tabu up to 12; hub 0 and leaves 2..5 share colour 0
  ASSERT_EQ(x.tabu.Colunas(), 2);
  EXPECT_EQ(Tupla(x.Oraculo(3)), std::make_tuple(0, 2, 3));
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(3)), std::make_tuple(0, 2, 3));
}

// The value of a colouring is counted in 64 bits: K2100 in one colour has 2100 x 2099 / 2 =
// 2203950 conflicting edges, whose 1000 each pass what an int holds.
TEST(EstadoBusca, TheValueOfAColouringWithManyConflictsIsNotWrapped) {
  const int n = 2100;
  Estado x(n, GrafoAleatorio(n, 1.0, 1), std::vector<int>(n, 0));
  EXPECT_EQ(x.e.FoSolucao(), 1 + 1000LL * 2203950);
}

// The recount sees a tabu entry changed behind the state's back: above what the cache of its row
// bounds the row's entries by, in a row that holds an entry and in one that holds none.
TEST(EstadoBusca, TheRecountSeesATabuEntryChangedBehindItsBack) {
  struct Caso {
    const char* nome;
    int vertice, cor, valor;
  } casos[] = {
      {"a row with an entry", 1, 0, 99},
      {"a row without one", 3, 2, 4},
  };
  for (const Caso& c : casos) {
    Estado x(4, {{1, 2}, {2, 3}, {3, 4}}, {0, 1, 0, 1}, 3);
    x.e.FazMovimento(1, 0, 1, 5);  // (1, 1) tabu up to 6
    ASSERT_EQ(x.e.Verifica(), "") << c.nome;
    x.tabu.SetE(c.vertice, c.cor, c.valor);
    EXPECT_EQ(x.e.Verifica(), "tabuAte abaixo da lista tabu") << c.nome;
  }
}

// The recount sees a row's level changed behind the state's back. On the path 1-2-3-4 in
// colours 0 1 0 1, every row's neighbours hold one colour, not its own: level 1.
TEST(EstadoBusca, TheRecountSeesALevelChangedBehindItsBack) {
  for (const int nivel : {0, 2}) {
    Estado x(4, {{1, 2}, {2, 3}, {3, 4}}, {0, 1, 0, 1}, 3);
    x.e.MelhorMovimento(1);  // the first scan gives every row its level
    ASSERT_EQ(x.e.Verifica(), "");
    PortaDeTeste::MudaNivel(x.e, 2, nivel);
    EXPECT_EQ(x.e.Verifica(), "nível da linha 2: " + std::to_string(nivel) + ", recontado 1");
  }
}

TEST(MelhorMovimento, OneColourOffersNoMove) {
  Estado x(3, {}, {0, 0, 0});
  ASSERT_EQ(x.e.MaiorCor(), 1);
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(1)), std::make_tuple(-1, -1, INT_MAX));
}

// ---- Tables that widen ----

// Two colours in use, a third brought in by a move: the tabu matrix and the counts widen,
// keeping every entry, and a widening that the memory left cannot hold is refused.
TEST(Alargamento, TablesWidenWhenAMoveBringsAColourIntoUse) {
  Estado x(6, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, {0, 1, 0, 1, 0, 1});
  ASSERT_EQ(x.tabu.Colunas(), 2);
  x.e.FazMovimento(0, 1, 1, 7);  // 0 leaves colour 0: entry (0, 0) = 8
  x.e.FazMovimento(0, 2, 2, 9);  // colour 2 comes into use: entry (0, 1) = 11
  EXPECT_GE(x.tabu.Colunas(), 3);
  EXPECT_EQ(x.tabu.GetE(0, 0), 8);
  EXPECT_EQ(x.tabu.GetE(0, 1), 11);
  EXPECT_EQ(x.tabu.GetE(1, 0), 0);
  EXPECT_EQ(x.e.Verifica(), "");
  EXPECT_EQ(x.e.FoSolucao(), 3);

  // A star of 2000, colour bound 2000, in a room of `bytes` beside what its state maps. Vertex
  // 2's move into colour 2 writes the first entry of its row of the tabu matrix, 2 columns of 4
  // bytes, which may lie across two pages of 4096: 8192 bytes. Colour 2 widens both tables from
  // 2 columns to 2 + 2 / 2 + 2 = 5: the tabu matrix copies its one row with an entry, 8192
  // more, and the counts take 2000 x 5 x 4 = 40000 bytes, a block of the heap of 40016, while
  // the old ones are held, given back once the move is sure to be made. The move writes its own
  // row of the cache, the first that any write reaches: the cache's 2000 x 8 bytes, a block of
  // 16016, are charged then. The move needs 8192 + 8192 + 40016 + 16016 = 72416 at its peak. A
  // move refused leaves the tables and the account as they were.
  std::vector<int> duasCores(2000, 1);
  duasCores[0] = 0;
  struct Caso {
    std::size_t bytes;
    const char* recusa;  // "" when the move is made
  } casos[] = {
      {8191,
       "a lista tabu de 2000 vértices e 2 cores precisa de 1 MiB em tudo e há 0 MiB disponíveis"},
      {16383,
       "a lista tabu de 2000 vértices e 5 cores precisa de 1 MiB em tudo e há 0 MiB disponíveis"},
      {56399,
       "as contagens de 2000 vértices e 5 cores precisam de 1 MiB em tudo e há 0 MiB disponíveis"},
      {72415, "a busca precisa de 1 MiB em tudo e há 0 MiB disponíveis"},
      {72416, ""},
  };
  for (const Caso& c : casos) {
    Estado estado(2000, Estrela(2000), duasCores);
    estado.orcamento.NovaSala(c.bytes + OrcamentoMemoria::folga);
    const std::size_t antes = estado.orcamento.Mapeado();
    std::string visto;
    try {
      estado.e.FazMovimento(2, 2, 1, 0);
    } catch (const MemoriaInsuficiente& falta) {
      visto = falta.what();
    }
    EXPECT_EQ(visto, c.recusa) << c.bytes;
    const bool feito = *c.recusa == '\0';
    EXPECT_EQ(estado.tabu.Colunas(), feito ? 5 : 2) << c.bytes;
    EXPECT_EQ(estado.e.Largura(), feito ? 5 : 2) << c.bytes;
    // Once made: the row at 5 columns, 8192, the counts at 5, 40016, and the cache, 16016, less
    // the counts at 2, 2000 x 2 x 4 bytes in a block of 16016.
    EXPECT_EQ(estado.orcamento.Mapeado() - antes, feito ? 8192u + 40016u : 0u) << c.bytes;
    EXPECT_EQ(estado.e.Trabalho()[2], feito ? 2 : 1) << c.bytes;
    EXPECT_EQ(estado.e.Verifica(), "") << c.bytes;
  }
}

// The moves of `x` from iteration `de` for `quantas` iterations, each chosen by the search and
// made with a tenure drawn from the iteration.
std::vector<std::tuple<int, int, int>> Seguintes(Estado& x, int de, int quantas) {
  std::vector<std::tuple<int, int, int>> feitos;
  for (int iter = de; iter < de + quantas; iter++) {
    const Movimento m = x.e.MelhorMovimento(iter);
    if (m.vertice < 0) break;
    feitos.push_back(Tupla(m));
    x.e.FazMovimento(m.vertice, m.cor, iter, iter % 7);
  }
  return feitos;
}

// A move that brings a colour into use widens both tables and allocates in many places. Each of
// its allocations made to fail in turn leaves the state as it was: the recount agrees, the
// tables and the budget are as before, and the search goes on to make exactly the moves of a
// state whose move never failed.
TEST(Alargamento, AFailedAllocationInAWideningMoveLeavesTheStateAsItWas) {
  const int n = 40;
  const Arestas arestas = GrafoAleatorio(n, 0.2, 7);
  // Colours by first-fit in vertex order: every colour in use, as narrow as the tables may be.
  std::vector<int> inicial(n, -1);
  {
    const Grafo g = GrafoDeArestas(n, arestas);
    const AdjacenciaPlana& plana = g.Vista().plana;
    for (int v = 0; v < n; v++) {
      std::vector<char> tomada(n + 1, 0);
      for (std::size_t k = plana.inicio[v]; k < plana.inicio[v + 1]; k++) {
        if (inicial[plana.vizinhos[k]] >= 0) tomada[inicial[plana.vizinhos[k]]] = 1;
      }
      inicial[v] = static_cast<int>(std::find(tomada.begin(), tomada.end(), 0) - tomada.begin());
    }
  }
  const int cores = ColunasMinimas(inicial);
  // Three moves among the colours in use leave tabu entries and releases; the fourth, of a
  // vertex without an entry yet, brings colour `cores` into use.
  const auto Prepara = [&](Estado& x) {
    x.e.FazMovimento(0, inicial[0] == 0 ? 1 : 0, 1, 9);
    x.e.FazMovimento(1, inicial[1] == 0 ? 1 : 0, 2, 12);
    x.e.FazMovimento(0, inicial[0], 3, 5);
  };
  const int mover = 5;
  Estado referencia(n, arestas, inicial);
  Prepara(referencia);
  referencia.e.FazMovimento(mover, cores, 4, 6);
  ASSERT_GT(referencia.e.Largura(), cores);
  ASSERT_GT(referencia.tabu.Colunas(), cores);
  const auto esperados = Seguintes(referencia, 5, 40);

  int falhas = 0;
  for (long k = 1;; k++) {
    Estado x(n, arestas, inicial);
    Prepara(x);
    const ArranjoGrande<int> antes(x.e.Trabalho().begin(), x.e.Trabalho().end());
    const std::size_t tomado = x.orcamento.Mapeado();
    bool falhou = false;
    {
      ContagemAlocacoes contagem;
      contagem.FalhaNa(k);
      try {
        x.e.FazMovimento(mover, cores, 4, 6);
      } catch (const std::bad_alloc&) {
        falhou = true;
      }
    }
    if (!falhou) break;
    falhas++;
    EXPECT_EQ(x.e.Verifica(), "") << "allocation " << k;
    EXPECT_EQ(x.e.Trabalho(), antes) << "allocation " << k;
    EXPECT_EQ(x.orcamento.Mapeado(), tomado) << "allocation " << k;
    EXPECT_EQ(x.e.Largura(), cores) << "allocation " << k;
    EXPECT_EQ(x.tabu.Colunas(), cores) << "allocation " << k;
    x.e.FazMovimento(mover, cores, 4, 6);
    EXPECT_EQ(Seguintes(x, 5, 40), esperados) << "allocation " << k;
  }
  EXPECT_GE(falhas, 5) << "the widening move allocates the tables and the per-colour arrays";
}

// A state made without the decision cells widens its counts in a table of the same allocator:
// a graph large enough that both tables are mapped rather than taken from the heap.
TEST(Alargamento, CountsWidenInTheirOwnKindOfBlock) {
  const int n = 20000;
  Arestas caminho;
  std::vector<int> duasCores(n);
  for (int v = 1; v < n; v++) caminho.push_back({v, v + 1});
  for (int v = 0; v < n; v++) duasCores[v] = v % 2;
  {
    Estado x(n, caminho, duasCores);
    x.e.FazMovimento(5, 2, 1, 3);
    EXPECT_EQ(x.e.Largura(), 3);
    EXPECT_EQ(x.e.FoSolucao(), 3);
    EXPECT_EQ(x.e.Verifica(), "");
  }
}

// Rows are scanned in one pass while every vertex has at most 8190 neighbours, a count whose
// key fits in 15 bits; a hub of 8191 has every row scanned in two.
TEST(Varredura, AHubPastTheOnePassLimitTakesTwoPasses) {
  struct Caso {
    int n, hub;  // the star's vertices and its hub, from 1
    bool umaPassada;
  } casos[] = {{8191, 1, true}, {8192, 1, false}, {8192, 8192, false}};
  for (const Caso& c : casos) {
    Arestas raios;
    for (int v = 1; v <= c.n; v++) {
      if (v != c.hub) raios.emplace_back(c.hub, v);
    }
    std::vector<int> duasCores(c.n, 1);
    duasCores[c.hub - 1] = 0;
    Estado x(c.n, raios, duasCores);
    EXPECT_EQ(PortaDeTeste::UmaPassada(x.e), c.umaPassada)
        << "a hub of " << c.n - 1 << " neighbours at vertex " << c.hub;
    // The hub into a third colour empties its own: two colours still, and no conflict.
    EXPECT_EQ(Tupla(x.e.MelhorMovimento(1)), std::make_tuple(c.hub - 1, 2, 2))
        << "hub at vertex " << c.hub;
  }
}

// ---- The oracle: incremental evaluation against the straightforward one ----

TEST(Oraculo, EveryAdmissibleMoveHasTheOraclesValue) {
  for (unsigned semente = 1; semente <= 12; semente++) {
    EstadoEmMovimento m(30 + 5 * semente, 0.05 * (semente % 6 + 1), semente, 60);
    const Estado& x = *m.estado;
    ASSERT_GT(x.e.FoSolucao(), 1000) << "the colouring should have conflicts";
    BaseOraculo base = RecontaBaseOraculo(x.g, x.Solucao());
    ASSERT_EQ(x.e.FoSolucao(), base.fo);
    for (int v = 0; v < x.e.NumVertice(); v++) {
      for (int c = 0; c < x.e.MaiorCor(); c++) {
        if (c == x.Solucao()[v] || x.tabu.GetE(v, c) > m.iter) continue;
        int reduz, reduzOraculo;
        int fo = x.e.CalculaFOTroca(v, c, reduz);
        ASSERT_EQ(fo, CalculaFOTrocaOraculo(x.g, base, x.Solucao(), v, c, reduzOraculo))
            << "semente " << semente << " move " << v << "->" << c;
        ASSERT_EQ(reduz, reduzOraculo) << "semente " << semente << " move " << v << "->" << c;
      }
    }
  }
}

// Each scan, and so the cache of best moves behind it, chooses the oracle's move, along a
// search of chosen moves that leaves some rows tabu, on every kind of graph, with the rows
// scanned in one pass and in the two passes that a hub of thousands of neighbours takes.
TEST(Oraculo, ScanChoosesTheOraclesMove) {
  for (unsigned semente = 1; semente <= 30; semente++) {
    for (const Tipo& tipo : Tipos(semente)) {
      EstadoEmMovimento m(tipo.n, tipo.arestas, semente, 40);
      Estado& x = *m.estado;
      const bool duasPassadas = semente % 2 == 0;
      ASSERT_TRUE(PortaDeTeste::UmaPassada(x.e))
          << "no vertex of these graphs has thousands of neighbours";
      if (duasPassadas) PortaDeTeste::ForcaDuasPassadas(x.e);
      ASSERT_EQ(PortaDeTeste::UmaPassada(x.e), !duasPassadas);
      for (int passo = 0; passo < 60; passo++, m.iter++) {
        Movimento rapido = x.e.MelhorMovimento(m.iter);
        ASSERT_EQ(Tupla(rapido), Tupla(x.Oraculo(m.iter)))
            << tipo.nome << ", semente " << semente << " passo " << passo
            << (duasPassadas ? ", two passes" : "");
        if (rapido.vertice >= 0)
          x.e.FazMovimento(rapido.vertice, rapido.cor, m.iter, (semente + passo) % 50);
      }
    }
  }
}

// States in which every admissible move creates a conflict: a complete graph coloured
// properly, so that each vertex is the sole holder of its colour and any other colour is a
// neighbour's; and colourings with conflicts at every vertex.
TEST(Oraculo, ScanChoosesTheOraclesMoveWhenEveryMoveConflicts) {
  const Arestas k6 = GrafoAleatorio(6, 1.0, 1);
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
    std::vector<int> cor;
  } casos[] = {
      {"K6 properly coloured", 6, k6, {0, 1, 2, 3, 4, 5}},
      {"K6 reversed", 6, k6, {5, 4, 3, 2, 1, 0}},
      {"K6 in two colours", 6, k6, {0, 1, 0, 1, 0, 1}},
      {"K5 minus an edge",
       5,
       {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {3, 4}, {3, 5}, {4, 5}},
       {0, 1, 2, 3, 1}},
      {"one colour everywhere", 7, GrafoAleatorio(7, 1.0, 2), std::vector<int>(7, 0)},
  };
  for (const Caso& c : casos) {
    Estado x(c.n, c.arestas, c.cor);
    for (int iter = 1; iter <= 12; iter++) {
      Movimento rapido = x.e.MelhorMovimento(iter);
      ASSERT_EQ(Tupla(rapido), Tupla(x.Oraculo(iter))) << c.nome << ", iteration " << iter;
      if (rapido.vertice >= 0) x.e.FazMovimento(rapido.vertice, rapido.cor, iter, iter % 4);
    }
  }
  // In K6 properly coloured every move creates one conflict and empties a colour, with no -1
  // for it: 6 + 1000.
  Estado propria(6, k6, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(Tupla(propria.e.MelhorMovimento(1)), std::make_tuple(0, 1, 1006));
}

TEST(Oraculo, CountsMatchARecountAfterManyMoves) {
  for (unsigned semente = 1; semente <= 6; semente++) {
    EstadoEmMovimento m(50, 0.1 * semente, semente, 3000);
    EXPECT_EQ(m.estado->e.Verifica(), "") << "semente " << semente;
    for (const Tipo& tipo : Tipos(semente)) {
      EstadoEmMovimento t(tipo.n, tipo.arestas, semente, 3000);
      EXPECT_EQ(t.estado->e.Verifica(), "") << tipo.nome << ", semente " << semente;
    }
  }
}

// After every move of a long search, each row's cached best move equals a fresh scan of the row
// (Verifica rescans every row whose cache is not waiting for a scan), and after every selection
// no row is left waiting. The graphs are dense enough that most moves touch many rows, and the
// colourings have few colours, so that colours often gain their first holder or lose their last.
// The same for every width of the counts' cells.
template <class Celula>
class OraculoDeCelulas : public testing::Test {};
using Celulas = testing::Types<std::uint8_t, std::uint16_t, int>;
TYPED_TEST_SUITE(OraculoDeCelulas, Celulas);

TYPED_TEST(OraculoDeCelulas, CachedBestOfEveryRowEqualsAFreshScanAfterEveryMove) {
  for (unsigned semente = 1; semente <= 16; semente++) {
    int n = 40 + 10 * semente;
    Arestas arestas;
    if (semente <= 8) {  // random graphs of probability 0.08 to 0.64
      arestas = GrafoAleatorio(n, 0.08 * semente, semente);
    } else {  // the other kinds of graph, in turn
      Tipo tipo = Tipos(semente)[1 + semente % 3];
      n = tipo.n;
      arestas = tipo.arestas;
    }
    Sorteio s(semente);
    Grafo medida = GrafoDeArestas(n, arestas);
    EstadoDe<TypeParam> x(n, arestas, PoucasCores(n, medida.Vista().maiorCor, s));
    if (semente % 4 == 0) PortaDeTeste::ForcaDuasPassadas(x.e);
    for (int iter = 1; iter <= 600; iter++) {
      Movimento m = x.e.MelhorMovimento(iter);
      ASSERT_EQ(x.e.Verifica(), "") << "semente " << semente << " iteration " << iter;
      // Mostly the best move, sometimes a random one, which empties and opens colours.
      if (!FazMelhorOuSorteado(x, s, m, iter, 3, 50)) continue;
      ASSERT_EQ(x.e.Verifica(), "") << "semente " << semente << " after iteration " << iter;
    }
  }
}

// A graph of many vertices of one or two neighbours beside a clique, coloured with many colours,
// has rows outside the table, whose counts are their neighbours' colours counted: the search
// chooses the oracle's move at every iteration, and the recount agrees after every move, whatever
// the width of the cells.
TYPED_TEST(OraculoDeCelulas, RowsOutsideTheTableChooseTheOraclesMove) {
  for (unsigned semente = 1; semente <= 6; semente++) {
    Sorteio s(semente);
    const int n = 150;
    Arestas arestas = GrafoAleatorio(12, 1.0, semente);
    for (int v = 13; v <= n; v++) {
      arestas.emplace_back(1 + s.Ate(v - 1), v);
      if (s.Ate(3) == 0) arestas.emplace_back(1 + s.Ate(v - 1), v);
    }
    Grafo medida = GrafoDeArestas(n, arestas);
    const int cores = std::min(20, medida.Vista().maiorCor);
    std::vector<int> inicial(n);
    for (int v = 0; v < n; v++) inicial[v] = v < 12 ? v : s.Ate(cores);
    EstadoDe<TypeParam> x(n, arestas, inicial);
    int semLinha = 0;
    for (int v = 0; v < n; v++) semLinha += !PortaDeTeste::TemLinha(x.e, v);
    ASSERT_GT(semLinha, n / 3) << "semente " << semente;
    for (int iter = 1; iter <= 300; iter++) {
      const Movimento m = x.e.MelhorMovimento(iter);
      ASSERT_EQ(Tupla(m), Tupla(x.Oraculo(iter))) << "semente " << semente << " iteration " << iter;
      if (!FazMelhorOuSorteado(x, s, m, iter, 4, 20)) continue;
      ASSERT_EQ(x.e.Verifica(), "") << "semente " << semente << " after iteration " << iter;
    }
  }
}

// A state whose cells cannot hold a degree of its graph would wrap a count: it stops with one
// line, in every build. A hub of 256 neighbours passes a byte; one of 255 fits it.
TEST(EstadoBusca, CellsTooNarrowForADegreeStopTheRun) {
  std::vector<int> inicial(257, 1);
  inicial[0] = 0;
  EstadoDe<std::uint8_t> cabe(256, Estrela(256),
                              std::vector<int>(inicial.begin(), inicial.end() - 1));
  EXPECT_EQ(cabe.e.Verifica(), "");
  // The line must come on standard output (SaidaPadraoNoLugarDoErro).
  EXPECT_DEATH(
      {
        SaidaPadraoNoLugarDoErro();
        EstadoDe<std::uint8_t> larga(257, Estrela(257), inicial);
      },
      "^quilvar: células de 1 bytes para um vértice de 256 vizinhos\n$");
}

// ---- Colours entering and leaving use ----

// Forced moves, each followed by the recount and by a selection that must be the oracle's: the
// value of every row without a tabu entry follows its level and the colours in use, and the
// moves below make whole levels of rows change class at once.
TEST(Oraculo, ColoursEnteringAndLeavingUseMoveWholeLevels) {
  struct Passo {
    int vertice, cor, tenure;
  };
  Arestas bipartido;  // K_{6,6}: vertices 1..6 against 7..12
  for (int v = 1; v <= 6; v++) {
    for (int w = 7; w <= 12; w++) bipartido.emplace_back(v, w);
  }
  Arestas k4{{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
    std::vector<int> inicial;
    std::vector<Passo> passos;
  } casos[] = {
      // Every leaf has the hub's colour among its neighbours and nothing else: all at the top
      // level. A leaf taking colour 2 brings the other leaves into Z, and its return takes them
      // back, colour 2 having been the best of all of them; the hub's tenure of 30 on colour 0
      // is in force when a leaf brings colour 0 back into use.
      {"star",
       12,
       Estrela(12),
       {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
       {{3, 2, 5},
        {5, 3, 0},
        {3, 1, 1},
        {5, 1, 7},
        {0, 4, 30},
        {7, 0, 2},
        {8, 5, 3},
        {7, 1, 0},
        {8, 1, 4},
        {9, 2, 0},
        {9, 1, 0}}},
      // Both sides at the top level, each seeing the other's one colour: colours that enter on
      // one side leave the rows of the other at the top and those of the same side in Z.
      {"K6,6",
       12,
       bipartido,
       {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1},
       {{0, 2, 3}, {6, 3, 3}, {1, 2, 0}, {0, 0, 6}, {1, 0, 1}, {6, 1, 2}, {7, 0, 0}, {7, 1, 9}}},
      // The colour bound is 4: with every colour in use the rows at the top level are in
      // class L, their best a colour that a neighbour holds, until a colour leaves use.
      {"K4 into every colour",
       4,
       k4,
       {0, 1, 2, 2},
       {{3, 3, 2}, {0, 2, 0}, {2, 0, 5}, {0, 0, 1}, {1, 3, 0}, {3, 1, 3}}},
      {"path into every colour", 3, {{1, 2}, {2, 3}}, {0, 1, 0}, {{2, 2, 0}, {0, 2, 4}, {2, 0, 0}}},
  };
  for (const Caso& c : casos) {
    for (bool duasPassadas : {false, true}) {
      Estado x(c.n, c.arestas, c.inicial);
      if (duasPassadas) PortaDeTeste::ForcaDuasPassadas(x.e);
      int iter = 1;
      ASSERT_EQ(Tupla(x.e.MelhorMovimento(iter)), Tupla(x.Oraculo(iter))) << c.nome;
      for (std::size_t k = 0; k < c.passos.size(); k++) {
        const Passo& p = c.passos[k];
        const std::string onde = std::string(c.nome) + ", move " + std::to_string(k) +
                                 (duasPassadas ? ", two passes" : "");
        x.e.FazMovimento(p.vertice, p.cor, iter, p.tenure);
        ASSERT_EQ(x.e.Verifica(), "") << onde;
        iter++;
        ASSERT_EQ(Tupla(x.e.MelhorMovimento(iter)), Tupla(x.Oraculo(iter))) << onde;
        ASSERT_EQ(x.e.Verifica(), "") << onde;
      }
    }
  }
}

// The first scan of a star whose table is wide enough, 4 columns of 4 bytes, that its leaves have
// no row in it: their levels, their values at the top level and their blocks' least values are
// those of the recount, whether the hub is vertex 1 or the last, and with leaves of two hubs.
TEST(Oraculo, TheFirstScanOfLeavesOutsideTheTableAgreesWithTheRecount) {
  const int n = 5000;
  Arestas duasEstrelas = Estrela(n / 2);
  for (int v = n / 2 + 1; v < n; v++) duasEstrelas.emplace_back(n, v);
  Arestas naUltima;
  for (int v = 1; v < n; v++) naUltima.emplace_back(n, v);
  const struct {
    const char* nome;
    Arestas arestas;
  } casos[] = {{"hub 1", Estrela(n)}, {"hub n", naUltima}, {"hubs n/2 and n", duasEstrelas}};
  for (const auto& c : casos) {
    std::vector<int> duasCores(n, 1);  // the hubs, each edge's first end, in colour 0
    for (auto [hub, folha] : c.arestas) duasCores[hub - 1] = 0;
    Estado x(n, c.arestas, duasCores, 4);
    x.e.MelhorMovimento(1);
    EXPECT_EQ(x.e.Verifica(), "") << c.nome;
  }
}

// A star of 5000 vertices, over several groups of rows, its hub in colour 0 and its leaves
// in colour 1: colours entering and leaving use move the class of every leaf at once, and the
// recount rescans every row after each move. Worked by hand: the objective counts the colours.
TEST(Oraculo, AColourThatEntersUseReachesEveryBlock) {
  const int n = 5000;
  std::vector<int> duasCores(n, 1);
  duasCores[0] = 0;
  Estado x(n, Estrela(n), duasCores);
  // The hub, sole holder of its colour, into colour 2 at no cost; the leaves would add it.
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(1)), std::make_tuple(0, 2, 2));
  x.e.FazMovimento(4500, 2, 1, 0);  // colour 2 enters use: every leaf may take it at no cost
  EXPECT_EQ(x.e.Verifica(), "");
  // Leaf 4500, sole holder of colour 2, back into colour 1 empties colour 2; leaf 1 into colour
  // 2 would keep the value 3, as would the hub into colour 3.
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(2)), std::make_tuple(4500, 1, 2));
  x.e.FazMovimento(0, 3, 2, 10);  // colour 0 leaves use and colour 3 enters; 0 tabu for the hub
  EXPECT_EQ(x.e.Verifica(), "");
  // The same move: the leaves' best is colour 2 at no cost, the hub's colour 4.
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(3)), std::make_tuple(4500, 1, 2));
  x.e.FazMovimento(4500, 1, 3, 0);  // colour 2, the best of every other leaf, leaves use
  EXPECT_EQ(x.e.Verifica(), "");
  // The hub into colour 2, colour 0 being tabu for it; a leaf would add a colour.
  EXPECT_EQ(Tupla(x.e.MelhorMovimento(4)), std::make_tuple(0, 2, 2));
  EXPECT_EQ(x.e.Verifica(), "");
}
