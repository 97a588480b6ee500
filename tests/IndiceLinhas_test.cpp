// The index of the rows: which vertices have one and where, against a count by hand, across
// the ends of the words.

#include "IndiceLinhas.h"

#include <gtest/gtest.h>

#include <vector>

// The rows of 150 vertices, every third and the runs 60..70 and 127..129, cross three words; each
// place is the count of the vertices with a row below it.
TEST(IndiceLinhas, PlacesAreTheRowsBelow) {
  const int n = 150;
  std::vector<bool> tem(n);
  for (int v = 0; v < n; v++) tem[v] = v % 3 == 0 || (v >= 60 && v <= 70) || (v >= 127 && v <= 129);
  IndiceLinhas indice;
  int esperadas = 0;
  for (int v = 0; v < n; v++) esperadas += tem[v];
  EXPECT_EQ(indice.Monta(n, [&](int v) { return tem[v]; }), esperadas);
  EXPECT_FALSE(indice.Vazio());
  int abaixo = 0;
  for (int v = 0; v < n; v++) {
    ASSERT_EQ(indice.Tem(v), tem[v]) << "vertex " << v;
    if (tem[v]) {
      EXPECT_EQ(indice.Posicao(v), abaixo++) << "vertex " << v;
    }
  }
}

// The last vertex of a word and the first of the next, alone with a row.
TEST(IndiceLinhas, TheEndsOfAWord) {
  IndiceLinhas indice;
  EXPECT_EQ(indice.Monta(65, [](int v) { return v == 63 || v == 64; }), 2);
  EXPECT_EQ(indice.Posicao(63), 0);
  EXPECT_EQ(indice.Posicao(64), 1);
  EXPECT_FALSE(indice.Tem(62));
  EXPECT_TRUE(IndiceLinhas().Vazio());
}

// A word of 8 bytes and a count of 4 per 64 vertices, or part of 64.
// A word of 8 bytes and a count of 4 per 64 vertices, each array a block of the heap with its
// header of 16 in units of 16, or from 64 KiB on, pages of 4 KiB: 125000 bytes of words for
// 10^6 vertices in 31 pages, and 62500 bytes of counts in a block of 62528.
TEST(IndiceLinhas, BytesPerWord) {
  EXPECT_EQ(IndiceLinhas::Bytes(1), 32u + 32u);
  EXPECT_EQ(IndiceLinhas::Bytes(64), 32u + 32u);
  EXPECT_EQ(IndiceLinhas::Bytes(65), 32u + 32u);
  EXPECT_EQ(IndiceLinhas::Bytes(129), 48u + 32u);
  EXPECT_EQ(IndiceLinhas::Bytes(1000000), 31u * 4096 + 62528);
}
