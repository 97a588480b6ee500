// The rows grouped by level: the lists against the levels given, by hand and against a plain
// array of levels.

#include "NiveisLinhas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The rows of level l, ascending.
std::vector<int> Linhas(NiveisLinhas& niveis, int l) {
  std::vector<int> linhas;
  niveis.ParaCada(l, [&linhas](int v) { linhas.push_back(v); });
  std::sort(linhas.begin(), linhas.end());
  return linhas;
}

}  // namespace

// Five rows given levels, then moved from the head, the middle and the end of their lists.
TEST(NiveisLinhas, RowsMoveBetweenTheListsOfTheirLevels) {
  NiveisLinhas niveis(5, 4);
  const int iniciais[] = {2, 2, 0, 2, 1};
  for (int v = 0; v < 5; v++) niveis.Inicia(v, iniciais[v]);
  EXPECT_EQ(Linhas(niveis, 2), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(niveis.Verifica({2, 2, 0, 2, 1}), "");
  struct Caso {
    int linha, nivel;
    std::vector<int> zero, um, dois, tres;
  } casos[] = {
      {1, 0, {1, 2}, {4}, {0, 3}, {}},
      {3, 3, {1, 2}, {4}, {0}, {3}},
      {0, 1, {1, 2}, {0, 4}, {}, {3}},
      {0, 1, {1, 2}, {0, 4}, {}, {3}},  // the same level again changes nothing
      {2, 3, {1}, {0, 4}, {}, {2, 3}},
  };
  std::vector<int> nivel(iniciais, iniciais + 5);
  for (const Caso& c : casos) {
    niveis.Muda(c.linha, c.nivel);
    nivel[c.linha] = c.nivel;
    EXPECT_EQ(niveis.Nivel(c.linha), c.nivel);
    EXPECT_EQ(Linhas(niveis, 0), c.zero) << "row " << c.linha << " to " << c.nivel;
    EXPECT_EQ(Linhas(niveis, 1), c.um) << "row " << c.linha << " to " << c.nivel;
    EXPECT_EQ(Linhas(niveis, 2), c.dois) << "row " << c.linha << " to " << c.nivel;
    EXPECT_EQ(Linhas(niveis, 3), c.tres) << "row " << c.linha << " to " << c.nivel;
    EXPECT_EQ(niveis.Verifica(nivel), "");
  }
  EXPECT_TRUE(Linhas(niveis, 4).empty()) << "a level past the room has no rows";
  EXPECT_TRUE(Linhas(niveis, -1).empty());
}

// The lists are linked when a level's rows are first asked for: a row moved before that is
// listed at the level it moved to, and moves after it keep the lists.
TEST(NiveisLinhas, RowsMovedBeforeTheFirstListingAreListedWhereTheyAre) {
  NiveisLinhas niveis(4, 3);
  for (int v = 0; v < 4; v++) niveis.Inicia(v, 1);
  niveis.Muda(2, 0);
  niveis.Muda(0, 2);
  EXPECT_EQ(niveis.Verifica({2, 1, 0, 1}), "");
  EXPECT_EQ(Linhas(niveis, 0), (std::vector<int>{2}));
  EXPECT_EQ(Linhas(niveis, 1), (std::vector<int>{1, 3}));
  EXPECT_EQ(Linhas(niveis, 2), (std::vector<int>{0}));
  niveis.Muda(1, 0);
  EXPECT_EQ(Linhas(niveis, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(Linhas(niveis, 1), (std::vector<int>{3}));
  EXPECT_EQ(niveis.Verifica({2, 0, 0, 1}), "");
}

// The recount finds a level that differs, and a row that was never given one.
TEST(NiveisLinhas, TheRecountFindsWhatDiffers) {
  NiveisLinhas niveis(3, 2);
  niveis.Inicia(0, 1);
  niveis.Inicia(1, 0);
  EXPECT_EQ(niveis.Verifica({1, 0, 0}), "linhas sem nível");
  niveis.Inicia(2, 1);
  EXPECT_EQ(niveis.Verifica({1, 0, 1}), "");
  EXPECT_EQ(niveis.Verifica({1, 1, 1}), "nível da linha 1: 0, recontado 1");
}

// Random moves of 300 rows among 40 levels, the room widened on the way, against an array of
// levels: each level's list holds exactly its rows.
TEST(NiveisLinhas, ListsFollowRandomMoves) {
  std::mt19937 sorteio(7);
  const int n = 300;
  int room = 20;
  NiveisLinhas niveis(n, room);
  std::vector<int> nivel(n);
  for (int v = 0; v < n; v++) {
    nivel[v] = static_cast<int>(sorteio() % room);
    niveis.Inicia(v, nivel[v]);
  }
  for (int passo = 0; passo < 5000; passo++) {
    if (passo == 2500) {
      room = 40;
      niveis.Alarga(room);
    }
    const int v = static_cast<int>(sorteio() % n);
    nivel[v] = static_cast<int>(sorteio() % room);
    niveis.Muda(v, nivel[v]);
    if (passo % 500 != 0) continue;
    ASSERT_EQ(niveis.Verifica(nivel), "") << "step " << passo;
    for (int l = 0; l < room; l++) {
      std::vector<int> esperadas;
      for (int w = 0; w < n; w++) {
        if (nivel[w] == l) esperadas.push_back(w);
      }
      ASSERT_EQ(Linhas(niveis, l), esperadas) << "level " << l << ", step " << passo;
    }
  }
}
