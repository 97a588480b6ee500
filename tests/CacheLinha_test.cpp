// The row cache: the bits of the rows kept exact, across the words, and the rows marked for a
// scan, each once, and what their list is charged.

#include "CacheLinha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Rows 0, 63, 64 and 129 of 130 kept exact, then row 64 no longer; no other row is.
TEST(CacheLinha, ExactBitsAcrossWords) {
  CacheLinhas linhas(130);
  for (int v : {0, 63, 64, 129}) linhas.FazExata(v, true);
  linhas.FazExata(64, false);
  for (int v = 0; v < 130; v++) {
    EXPECT_EQ(linhas.Exata(v), v == 0 || v == 63 || v == 129) << "row " << v;
  }
}

// A row marked twice waits once; after the scan no row waits and the cache is no longer all
// dirty.
TEST(CacheLinha, RowsWaitForAScanOnce) {
  CacheLinhas linhas(5);
  EXPECT_TRUE(linhas.TudoSujo());
  EXPECT_TRUE(linhas.MarcaSuja(3));
  EXPECT_FALSE(linhas.MarcaSuja(3));
  EXPECT_TRUE(linhas.MarcaSuja(1));
  EXPECT_EQ(std::vector<int>(linhas.Sujas().begin(), linhas.Sujas().end()),
            (std::vector<int>{3, 1}));
  EXPECT_EQ(linhas[3].suja, 1);
  linhas.Escaneadas();
  EXPECT_FALSE(linhas.TudoSujo());
  EXPECT_TRUE(linhas.Sujas().empty());
  EXPECT_EQ(linhas[3].suja, 0);
  EXPECT_TRUE(linhas.MarcaSuja(3));
}

// The list of the rows waiting for a scan is charged a page of 4 KiB when its count first
// reaches the page, 1024 rows to a page, and not again when rows wait anew after a scan. The
// rows themselves are written before, so that their own pages are charged already.
TEST(CacheLinha, TheListOfRowsWaitingIsChargedAPageAt1024Rows) {
  OrcamentoMemoria conta(SIZE_MAX);
  CacheLinhas linhas(5000, &conta);
  for (int v = 0; v < 5000; v++) (void)linhas.Escreve(v);
  const std::size_t antes = conta.Mapeado();
  struct Passo {
    int ate;              // rows 0..ate-1 marked
    std::size_t cobrado;  // the list's bytes charged by then
  } passos[] = {{1, 4096}, {1024, 4096}, {1025, 8192}, {2048, 8192}, {2049, 12288}};
  for (const Passo& p : passos) {
    for (int v = 0; v < p.ate; v++) linhas.MarcaSuja(v);
    EXPECT_EQ(conta.Mapeado() - antes, p.cobrado) << p.ate << " rows waiting";
  }
  linhas.Escaneadas();
  for (int v = 0; v < 2049; v++) linhas.MarcaSuja(v);
  EXPECT_EQ(conta.Mapeado() - antes, 12288u) << "waiting again after a scan";
}
