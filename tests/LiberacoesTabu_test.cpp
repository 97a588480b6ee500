// The tabu releases: the order in which entries come due, the pages that a row costs, and the
// widening of the matrix that keeps the rows holding an entry.

#include "LiberacoesTabu.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Matriz.h"
#include "OrcamentoMemoria.h"

// A row's bytes rounded up to pages of 4096, and one page more.
TEST(LiberacoesTabu, RowCostsItsPagesAndOneMore) {
  struct Caso {
    int colunas;
    std::size_t bytes;
  };
  for (const Caso& c : {Caso{0, 4096}, Caso{1, 8192}, Caso{1024, 8192}, Caso{1025, 12288}}) {
    EXPECT_EQ(LiberacoesTabu::BytesDaLinhaTabu(c.colunas), c.bytes) << c.colunas << " columns";
  }
}

// Entries come due in the order of their iterations, whatever the order they were made in.
TEST(LiberacoesTabu, ReleasesComeDueInOrder) {
  OrcamentoMemoria orcamento(SIZE_MAX);
  Matriz tabu(3, 2);
  LiberacoesTabu l(orcamento, tabu, 3, 10);
  // Each release follows the entry that it ends, written first.
  for (const LiberacoesTabu::Liberacao& e :
       {LiberacoesTabu::Liberacao{7, 0, 1}, {4, 2, 0}, {9, 1, 1}}) {
    tabu.SetE(e.vertice, e.cor, e.iter);
    l.Agenda(e);
  }
  EXPECT_FALSE(l.HaVencida(3));
  ASSERT_TRUE(l.HaVencida(7));
  EXPECT_EQ(l.Proxima().iter, 4);
  EXPECT_EQ(l.Proxima().vertice, 0);
  EXPECT_FALSE(l.HaVencida(8));
}

// The matrix widens by half again and 2, keeping the rows that hold an entry, and draws on the
// budget for the rows written.
TEST(LiberacoesTabu, WideningKeepsTheWrittenRows) {
  OrcamentoMemoria orcamento(SIZE_MAX);
  Matriz tabu(2, 4);
  LiberacoesTabu l(orcamento, tabu, 2, 100);
  l.PrimeiraEntrada(1);
  tabu.SetE(1, 3, 12);
  l.Alarga(4);
  EXPECT_EQ(tabu.Colunas(), 4) << "wide enough already";
  l.Alarga(5);
  EXPECT_EQ(tabu.Colunas(), 8);
  EXPECT_EQ(tabu.GetE(1, 3), 12);
  EXPECT_EQ(tabu.GetE(1, 7), 0);
}
