// The building of the flat rows from edge lines in any order: each row ascending and without
// repeats, against sets of the same edges, whichever way the rows are put in order, and when the
// room for the second array is refused.

#include "AdjacenciaPlana.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// n vertices and edge lines in random order, either end first, with repeats: rows out of order.
struct Linhas {
  int n;
  std::vector<std::pair<int, int>> arestas;
};

Linhas Desordenadas(int n, int quantas, unsigned semente) {
  std::mt19937 gerador(semente);
  std::uniform_int_distribution<int> vertice(0, n - 1);
  Linhas l{n, {}};
  while (static_cast<int>(l.arestas.size()) < quantas) {
    const int a = vertice(gerador), b = vertice(gerador);
    if (a != b) l.arestas.emplace_back(a, b);
  }
  return l;
}

// Adds the lines [de,ate) of `l` to `plana` and `grau`.
void Acrescenta(const Linhas& l, std::size_t de, std::size_t ate, AdjacenciaPlana& plana,
                ArranjoGrande<int>& grau) {
  ArestasLidas pendentes;
  for (std::size_t i = de; i < ate; i++)
    pendentes.Acrescenta(l.arestas[i].first, l.arestas[i].second);
  ASSERT_EQ(AcrescentaArestas(plana, pendentes, grau), -1);
}

// "" when the rows of `plana` are those of the lines [0,ate) of `l`, each a set in ascending
// order, else the first row that differs.
std::string Compara(const Linhas& l, std::size_t ate, const AdjacenciaPlana& plana) {
  std::vector<std::set<int>> conjuntos(static_cast<std::size_t>(l.n));
  for (std::size_t i = 0; i < ate; i++) {
    conjuntos[l.arestas[i].first].insert(l.arestas[i].second);
    conjuntos[l.arestas[i].second].insert(l.arestas[i].first);
  }
  if (plana.inicio.size() != conjuntos.size() + 1) return "offsets";
  for (int v = 0; v < l.n; v++) {
    const std::vector<int> linha(
        plana.vizinhos.begin() + static_cast<std::ptrdiff_t>(plana.inicio[v]),
        plana.vizinhos.begin() + static_cast<std::ptrdiff_t>(plana.inicio[v + 1]));
    if (linha != std::vector<int>(conjuntos[v].begin(), conjuntos[v].end())) {
      return "row " + std::to_string(v);
    }
  }
  // The rows' sizes as the sets give them: the largest, and how many of each below 64.
  std::size_t maior = 0;
  std::vector<std::size_t> comGrau(64, 0);
  for (const std::set<int>& c : conjuntos) {
    maior = std::max(maior, c.size());
    if (c.size() < 64) comGrau[c.size()]++;
  }
  if (!plana.graus.contados || plana.graus.maior != maior || plana.MaisVizinhos() != maior ||
      !std::equal(comGrau.begin(), comGrau.end(), plana.graus.comGrau.begin())) {
    return "degrees";
  }
  return "";
}

}  // namespace

// Few vertices and many lines, so that most rows pass 16 members out of order and are put in
// order by the second counting sort; many vertices and few lines, so that they are sorted each
// where it is; and each again in two batches, the second merged with the rows of the first.
TEST(AcrescentaArestas, RowsAreTheSetsOfTheLinesInAscendingOrder) {
  const struct {
    const char* nome;
    Linhas linhas;
  } casos[] = {
      {"rows long and out of order", Desordenadas(60, 3000, 1)},
      {"rows short", Desordenadas(3000, 2000, 2)},
      {"one hub among short rows",
       [] {
         Linhas l = Desordenadas(500, 400, 3);
         for (int v = 499; v > 0; v -= 2) l.arestas.emplace_back(v, 0);
         return l;
       }()},
  };
  for (const auto& c : casos) {
    for (const std::size_t lote : {c.linhas.arestas.size(), c.linhas.arestas.size() / 3}) {
      AdjacenciaPlana plana;
      ArranjoGrande<int> grau(static_cast<std::size_t>(c.linhas.n), 0);
      Acrescenta(c.linhas, 0, lote, plana, grau);
      EXPECT_EQ(Compara(c.linhas, lote, plana), "") << c.nome << ", first batch of " << lote;
      if (lote == c.linhas.arestas.size()) continue;
      Acrescenta(c.linhas, lote, c.linhas.arestas.size(), plana, grau);
      EXPECT_EQ(Compara(c.linhas, c.linhas.arestas.size(), plana), "") << c.nome << ", merged";
      EXPECT_EQ(grau[0], static_cast<int>(std::count_if(
                             c.linhas.arestas.begin(), c.linhas.arestas.end(),
                             [](const auto& a) { return a.first == 0 || a.second == 0; })))
          << c.nome << ": the degree counts repeats";
    }
  }
}

// Repeated edges, so that rows move down over the repeats dropped before them, and a last vertex
// without edges, whose empty row starts at the end of the members: the file p edge 3 2 / e 1 2 /
// e 1 2, and p edge 4 3 / e 1 3 / e 3 1 / e 1 2. Rows, offsets and degrees worked by hand.
TEST(AcrescentaArestas, RepeatsBeforeAnEmptyLastRow) {
  const struct {
    const char* nome;
    int n;
    std::vector<std::pair<int, int>> arestas;  // ends from 0
    std::vector<std::size_t> inicio;
    std::vector<int> vizinhos;
    std::vector<int> grau;  // repeats included
    std::size_t maior;
  } casos[] = {
      {"one edge twice", 3, {{0, 1}, {0, 1}}, {0, 1, 2, 2}, {1, 0}, {2, 2, 0}, 1},
      {"an edge both ways and another",
       4,
       {{0, 2}, {2, 0}, {0, 1}},
       {0, 2, 3, 4, 4},
       {1, 2, 0, 0},
       {3, 1, 2, 0},
       2},
  };
  for (const auto& c : casos) {
    AdjacenciaPlana plana;
    ArranjoGrande<int> grau(static_cast<std::size_t>(c.n), 0);
    ArestasLidas pendentes;
    for (const auto& [a, b] : c.arestas) pendentes.Acrescenta(a, b);
    ASSERT_EQ(AcrescentaArestas(plana, pendentes, grau), -1) << c.nome;
    EXPECT_EQ(std::vector<std::size_t>(plana.inicio.begin(), plana.inicio.end()), c.inicio)
        << c.nome;
    EXPECT_EQ(std::vector<int>(plana.vizinhos.begin(), plana.vizinhos.end()), c.vizinhos) << c.nome;
    EXPECT_EQ(std::vector<int>(grau.begin(), grau.end()), c.grau) << c.nome;
    EXPECT_EQ(plana.MaisVizinhos(), c.maior) << c.nome;
  }
}

// The building in rooms from none to all that it takes: a room too small for the rows is
// refused, and one too small for the second sort's array and its rows' next places, but not
// for the rows, has the rows sorted each where it is, as the second sort would sort them. The
// lines repeat no edge, so that no row is moved down and the rows' array is not shrunk.
TEST(AcrescentaArestas, RowsWithoutRoomForTheSecondArrayAreSortedWhereTheyAre) {
  Linhas l{60, {}};
  std::mt19937 gerador(4);
  std::set<std::pair<int, int>> vistas;
  while (l.arestas.size() < 1200) {
    const int a = static_cast<int>(gerador() % 60), b = static_cast<int>(gerador() % 60);
    if (a != b && vistas.insert({std::min(a, b), std::max(a, b)}).second)
      l.arestas.emplace_back(a, b);
  }
  std::set<std::size_t> picos;  // of the buildings that were not refused
  int recusas = 0;
  for (std::size_t sala = 0; sala <= 64 * 1024; sala += 64) {
    OrcamentoMemoria conta(sala + OrcamentoMemoria::folga);
    AdjacenciaPlana plana;
    try {
      ArranjoGrande<int> grau(60, 0, &conta);
      ArestasLidas pendentes;
      for (const auto& [a, b] : l.arestas) pendentes.Acrescenta(a, b);
      ASSERT_EQ(AcrescentaArestas(plana, pendentes, grau), -1);
    } catch (const MemoriaInsuficiente&) {
      recusas++;
      EXPECT_TRUE(picos.empty()) << "a room of " << sala << " refused after a larger one took it";
      continue;
    }
    EXPECT_EQ(Compara(l, l.arestas.size(), plana), "") << "room " << sala;
    picos.insert(conta.Pico());
  }
  EXPECT_GT(recusas, 0);
  // Built without the second sort, with it, or with only its first array had: the peaks differ.
  EXPECT_GE(picos.size(), 2u) << "the rows were not built both with and without the second sort";
}
