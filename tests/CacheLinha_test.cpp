// The row cache: the bits of the rows kept exact, across the words, and the rows marked for a
// scan, each once.

#include "CacheLinha.h"

#include <gtest/gtest.h>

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
