// Tests of the class step: a step used again for another colouring keeps nothing of the last.

#include "PassoDeClasse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "Grafo.h"
#include "apoio.h"

namespace {

// Every vertex coloured class by class, every class drawn in the second `segundo`.
std::vector<int> Colore(PassoDeClasse& passo, const AdjacenciaPlana& plana, int n,
                        std::time_t segundo) {
  SorteioPorSegundo sorteio;
  VetorGrande<int> cor(static_cast<std::size_t>(n), -1);
  passo.Inicia(n);
  for (int classe = 0, coloridos = 0; coloridos < n && classe < n; classe++) {
    coloridos += passo.Preenche(classe, segundo, sorteio, plana, cor);
  }
  return Inteiros(cor);
}

}  // namespace

// The list of the uncoloured is made again in the same second, and the marks of the last
// colouring are gone in another (the leaves of a star marked by its hub in class 0 would be kept
// out of class 0).
TEST(PassoDeClasse, AStepUsedAgainColoursAsAFreshOne) {
  const int n = 40;
  struct Caso {
    const char* nome;
    Arestas arestas;
    std::time_t antes, depois;
  } casos[] = {
      {"G(40, 0.2), the same second twice", GrafoAleatorio(n, 0.2, 3), 7, 7},
      {"a star, seconds 7 then 8", Estrela(n), 7, 8},
  };
  for (const Caso& c : casos) {
    const Grafo g = GrafoDeArestas(n, c.arestas);
    const AdjacenciaPlana& plana = g.Vista().plana;
    PassoDeClasse usado, novo;
    Colore(usado, plana, n, c.antes);
    const std::vector<int> outra = Colore(usado, plana, n, c.depois);
    EXPECT_EQ(outra, Colore(novo, plana, n, c.depois)) << c.nome;
    EXPECT_EQ(std::count(outra.begin(), outra.end(), -1), 0) << c.nome;
  }
}
