// The identity order: the vertices from 0 up, without an array behind them.

#include "OrdemIdentidade.h"

#include <gtest/gtest.h>

#include <vector>

TEST(OrdemIdentidade, WalksAndIndexesTheVerticesFromZero) {
  struct Caso {
    int n;
    std::vector<int> esperada;
  } casos[] = {{0, {}}, {1, {0}}, {4, {0, 1, 2, 3}}};
  for (const Caso& c : casos) {
    const OrdemIdentidade ordem(c.n);
    EXPECT_EQ(std::vector<int>(ordem.begin(), ordem.end()), c.esperada) << c.n;
    EXPECT_EQ(ordem.size(), c.esperada.size()) << c.n;
    for (int v = 0; v < c.n; v++) EXPECT_EQ(ordem[v], c.esperada[v]) << c.n;
  }
}
