// The dense matrix: cells, reads outside, fills and widening.

#include "Matriz.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

TEST(Matriz, ReadsOutsideTheMatrixAnswerMinusOne) {
  Matriz a(2, 3);
  a.GeraMatrizValor(7);
  EXPECT_EQ(a.GetE(1, 2), 7);
  const int fora[][2] = {{2, 0}, {0, 3}, {-1, 0}, {0, -1}};
  for (auto [x, y] : fora) EXPECT_EQ(a.GetE(x, y), -1) << x << "," << y;
}

TEST(Matriz, SetChangesOneCell) {
  Matriz a(2, 3);
  a.GeraMatrizValor(7);
  a.SetE(1, 2, 5);
  for (int x = 0; x < 2; x++) {
    for (int y = 0; y < 3; y++) EXPECT_EQ(a.GetE(x, y), x == 1 && y == 2 ? 5 : 7);
  }
}

TEST(Matriz, FilledWithMinusOneAnswersMinusOneEverywhere) {
  Matriz a(3, 3);
  a.GeraMatrizValor(-1);
  for (int x = -1; x <= 3; x++) {
    for (int y = -1; y <= 3; y++) EXPECT_EQ(a.GetE(x, y), -1);
  }
}

TEST(Matriz, OneColumn) {
  Matriz a(3, 1);
  a.GeraMatrizValor(4);
  EXPECT_EQ(a.matriz.size(), 3u);
  EXPECT_EQ(a.GetE(2, 0), 4);
  EXPECT_EQ(a.GetE(0, 1), -1);
}

// Rows are contiguous: a write to the last column of a row must not show in the next row.
TEST(Matriz, RowsDoNotOverlap) {
  Matriz a(4, 4);
  a.GeraMatrizValor(0);
  a.SetE(1, 3, 9);
  EXPECT_EQ(a.GetE(2, 0), 0);
  EXPECT_EQ(a.GetE(1, 4), -1);
  EXPECT_EQ(a.GetE(4, 0), -1);
}

// A fill with 0 after a write is no fill that can be skipped: the cell written goes back to 0.
TEST(Matriz, FillWithZeroAfterAWriteClearsIt) {
  Matriz a(3, 3);
  a.GeraMatrizValor(0);
  a.SetE(2, 1, 6);
  a.GeraMatrizValor(0);
  EXPECT_EQ(a.GetE(2, 1), 0);
}

// Widening keeps every cell of the rows written and gives the new columns 0; the rows not named
// as written, all 0, are not copied.
TEST(Matriz, WideningKeepsTheCells) {
  Matriz a(3, 2);
  a.GeraMatrizValor(0);
  a.SetE(0, 1, 4);
  a.SetE(2, 0, 8);
  a.Alarga(5, {0, 2});
  EXPECT_EQ(a.Colunas(), 5);
  const int esperado[3][5] = {{0, 4, 0, 0, 0}, {0, 0, 0, 0, 0}, {8, 0, 0, 0, 0}};
  for (int x = 0; x < 3; x++) {
    for (int y = 0; y < 5; y++) EXPECT_EQ(a.GetE(x, y), esperado[x][y]) << x << "," << y;
  }
  EXPECT_EQ(a.GetE(0, 5), -1);
}
