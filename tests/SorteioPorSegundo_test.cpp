// The shuffles drawn once per second: one given away is drawn again when it is asked for next.

#include "SorteioPorSegundo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "ArranjoGrande.h"
#include "OrcamentoMemoria.h"

namespace {

// The shuffle as the C library draws it: the identity of size tam, then tam/2 exchanges of two
// positions, each rand() % tam, after srand(segundo).
std::vector<int> Embaralhada(std::time_t segundo, int tam) {
  std::vector<int> v(static_cast<std::size_t>(tam));
  for (int i = 0; i < tam; i++) v[i] = i;
  std::srand(static_cast<unsigned>(segundo));
  for (int k = 0; k < tam / 2; k++) {
    const int a = std::rand() % tam;
    const int b = std::rand() % tam;
    std::swap(v[a], v[b]);
  }
  return v;
}

std::vector<int> Inteiros(const ArranjoGrande<int>& a) { return {a.begin(), a.end()}; }

}  // namespace

// After a shuffle is taken, each later call for the same second and size gives it whole, drawn
// again, and charged again to the account: the taken one keeps its own charge.
TEST(SorteioPorSegundo, AShuffleTakenIsDrawnAgain) {
  const std::time_t segundo = 1700000000;
  const int tam = 20;
  const std::vector<int> esperada = Embaralhada(segundo, tam);
  ASSERT_NE(esperada, Embaralhada(segundo + 1, tam)) << "two seconds with one shuffle";
  struct Caso {
    const char* nome;
    bool antesVista;    // the shuffle is drawn by Permutacao before it is taken
    bool depoisTomada;  // the second call takes it too, rather than looking at it
  } casos[] = {
      {"taken, then looked at", false, false},
      {"looked at, taken, looked at", true, false},
      {"taken twice", false, true},
      {"looked at, taken twice", true, true},
  };
  for (const Caso& c : casos) {
    OrcamentoMemoria orcamento;
    SorteioPorSegundo sorteio(&orcamento);
    if (c.antesVista) {
      ASSERT_EQ(Inteiros(sorteio.Permutacao(segundo, tam)), esperada) << c.nome;
    }
    const ArranjoGrande<int> tomada = sorteio.TomaPermutacao(segundo, tam);
    EXPECT_EQ(Inteiros(tomada), esperada) << c.nome;
    if (c.depoisTomada) {
      const ArranjoGrande<int> outra = sorteio.TomaPermutacao(segundo, tam);
      EXPECT_EQ(Inteiros(outra), esperada) << c.nome;
      EXPECT_EQ(orcamento.Mapeado(), 2 * SorteioPorSegundo::Bytes(tam)) << c.nome;
    } else {
      EXPECT_EQ(Inteiros(sorteio.Permutacao(segundo, tam)), esperada) << c.nome;
      EXPECT_EQ(orcamento.Mapeado(), 2 * SorteioPorSegundo::Bytes(tam)) << c.nome;
      EXPECT_EQ(Inteiros(sorteio.Permutacao(segundo, tam)), esperada) << c.nome << ", once more";
    }
  }
}
