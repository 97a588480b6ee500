// The least value over the rows by blocks and groups, against a direct scan of the rows, with
// the caller's side of the bargain played as the search plays it.

#include "MenorPorBlocos.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

// Rows whose value is valorZ, and one more when they are out of the class of valorZ (fora).
struct Linhas {
  std::vector<long long> valorZ;
  std::vector<char> fora;
  MenorPorBlocos menores;
  explicit Linhas(int n) : valorZ(n, LLONG_MAX), fora(n, 0), menores(n) {
    for (int v = 0; v < n; v++) menores.Suja(v);
  }
  long long Valor(int v) const { return valorZ[v] == LLONG_MAX ? LLONG_MAX : valorZ[v] + fora[v]; }
  // The lowest row of the least value, by the structure and by a plain scan.
  int Menor(long long& menor) {
    const auto valor = [this](int v) { return Valor(v); };
    menores.Atualiza(valor, [this](int v) { return valorZ[v]; });
    return menores.Menor(valor, menor);
  }
  int Direto(long long& menor) const {
    menor = LLONG_MAX;
    int linha = -1;
    for (int v = 0; v < static_cast<int>(valorZ.size()); v++) {
      if (Valor(v) < menor) {
        menor = Valor(v);
        linha = v;
      }
    }
    return linha;
  }
  std::string Verifica() const {
    return menores.Verifica([this](int v) { return Valor(v); },
                            [this](int v) { return valorZ[v]; });
  }
};

}  // namespace

// The blocks of n rows and the ends of the last two, up to n = INT_MAX = 16 * 134217727 + 15,
// where a sum past n would pass INT_MAX: worked by hand, not through the blocks' own arithmetic.
// The groups of 64 blocks likewise, at the blocks of INT_MAX rows, 134217728 = 64 * 2097152.
TEST(MenorPorBlocos, PartsAndTheirEndsUpToIntMax) {
  const struct {
    int n, tamanho;
    int partes;          // the parts of `tamanho` of n
    int primeiraUltima;  // the start of the last part
  } casos[] = {
      {0, 16, 0, 0},
      {1, 16, 1, 0},
      {15, 16, 1, 0},
      {16, 16, 1, 0},
      {17, 16, 2, 16},
      {100, 16, 7, 96},
      {2147483647, 16, 134217728, 2147483632},  // INT_MAX: its last block of 15 rows
      {2147483646, 16, 134217728, 2147483632},  // INT_MAX - 1
      {2147483633, 16, 134217728, 2147483632},  // INT_MAX - 14: a last block of one row
      {2147483632, 16, 134217727, 2147483616},  // INT_MAX - 15: whole blocks
      {2147483631, 16, 134217727, 2147483616},  // INT_MAX - 16
      {134217728, 64, 2097152, 134217664},      // the groups of INT_MAX rows
      {2147483647, 64, 33554432, 2147483584},   // INT_MAX things by 64
  };
  for (const auto& c : casos) {
    EXPECT_EQ(MenorPorBlocos::Partes(c.n, c.tamanho), c.partes) << c.n << " by " << c.tamanho;
    if (c.n == 0) continue;
    EXPECT_EQ(MenorPorBlocos::FimDaParte(c.primeiraUltima, c.n, c.tamanho), c.n)
        << "the last part of " << c.n << " by " << c.tamanho;
    if (c.primeiraUltima == 0) continue;
    EXPECT_EQ(MenorPorBlocos::FimDaParte(c.primeiraUltima - c.tamanho, c.n, c.tamanho),
              c.primeiraUltima)
        << "the part before the last of " << c.n << " by " << c.tamanho;
  }
}

// Rows 8291, 4100 and 70 in groups of their own, 70 and 9 in two blocks of one group: the least
// value, its lowest row across blocks and groups, and no row when every value is LLONG_MAX.
TEST(MenorPorBlocos, TheLowestRowOfTheLeastValue) {
  const int n = 2 * 64 * 64 + 100;
  Linhas x(n);
  long long menor = 0;
  EXPECT_EQ(x.Menor(menor), -1);
  EXPECT_EQ(menor, LLONG_MAX);
  struct Caso {
    int linha;
    long long valor;
    int esperada;
    long long menor;
  } casos[] = {
      {8291, 5, 8291, 5},  // the last row, in the last block of the last group
      {4100, 5, 4100, 5},  // as low, in a lower group
      {70, 5, 70, 5},      // as low, in a lower block of the first group
      {9, 6, 70, 5},      {4100, -3, 4100, -3}, {4100, LLONG_MAX, 70, 5}, {70, 7, 8291, 5},
  };
  for (const Caso& c : casos) {
    x.valorZ[c.linha] = c.valor;
    x.menores.Suja(c.linha);
    EXPECT_EQ(x.Menor(menor), c.esperada) << "row " << c.linha << " to " << c.valor;
    EXPECT_EQ(menor, c.menor) << "row " << c.linha << " to " << c.valor;
    EXPECT_EQ(x.Verifica(), "");
  }
}

// A value changed without marking its row is found by the recount.
TEST(MenorPorBlocos, TheRecountFindsARowNotMarked) {
  Linhas x(200);
  for (int v = 0; v < 200; v++) x.valorZ[v] = v;
  long long menor;
  ASSERT_EQ(x.Menor(menor), 0);
  x.valorZ[130] = -1;
  EXPECT_EQ(x.Verifica(), "menor valor do bloco 8 difere da recontagem");
}

// Random values with many ties, rows moving in and out of the class of valorZ: a row marked
// when its valorZ changes, when it leaves that class, and when it stays out of it through a
// change of epoch. At a new epoch every row not marked goes back into that class, unmarked,
// as the rows that a colour coming into use takes into class Z.
TEST(MenorPorBlocos, EqualsADirectScanAcrossEpochs) {
  std::mt19937 sorteio(3);
  const int n = 64 * 64 + 64 * 3 + 17;
  Linhas x(n);
  for (int v = 0; v < n; v++) x.valorZ[v] = static_cast<long long>(sorteio() % 50) + 10;
  for (int passo = 0; passo < 400; passo++) {
    if (passo % 10 == 9) {
      x.menores.NovaEpoca();
      for (int v = 0; v < n; v++) x.fora[v] = 0;
      // A few rows stay out, or come out, as they are marked.
      for (int k = 0; k < 3; k++) {
        const int v = static_cast<int>(sorteio() % n);
        x.fora[v] = 1;
        x.menores.Suja(v);
      }
    }
    for (int k = static_cast<int>(sorteio() % 20); k > 0; k--) {
      const int v = static_cast<int>(sorteio() % n);
      if (sorteio() % 2 == 0) {
        x.valorZ[v] = static_cast<long long>(sorteio() % 50) + (sorteio() % 8 == 0 ? -40 : 10);
      } else {
        x.fora[v] = static_cast<char>(1 - x.fora[v]);
      }
      x.menores.Suja(v);
    }
    long long menor, direto;
    const int linha = x.Menor(menor);
    ASSERT_EQ(linha, x.Direto(direto)) << "step " << passo;
    ASSERT_EQ(menor, direto) << "step " << passo;
    ASSERT_EQ(x.Verifica(), "") << "step " << passo;
  }
}
