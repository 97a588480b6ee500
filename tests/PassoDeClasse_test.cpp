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
  ArranjoGrande<int> cor(static_cast<std::size_t>(n), -1);
  passo.Inicia(plana);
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

namespace {

// The class algorithm done plainly: class by class, in the shuffle of that class's second,
// every uncoloured vertex without a neighbour in the class joins it.
std::vector<int> ClassesDiretas(const Arestas& arestas, int n,
                                const std::vector<std::time_t>& segundos) {
  std::vector<std::vector<int>> vizinhos(n);
  for (auto [v, w] : arestas) {
    vizinhos[v - 1].push_back(w - 1);
    vizinhos[w - 1].push_back(v - 1);
  }
  std::vector<int> cor(n, -1);
  SorteioPorSegundo sorteio;
  for (int classe = 0; std::count(cor.begin(), cor.end(), -1) > 0; classe++) {
    for (int v : sorteio.Permutacao(segundos[classe % segundos.size()], n)) {
      if (cor[v] >= 0) continue;
      bool livre = true;
      for (int w : vizinhos[v]) livre = livre && cor[w] != classe;
      if (livre) cor[v] = classe;
    }
  }
  return cor;
}

// Stars about vertices 1, 5 and 9 of 30 leaves in all, beside G(10, 0.3) on vertices 40..49.
Arestas EstrelasComResto() {
  Arestas arestas;
  for (int folha = 10; folha < 40; folha++) arestas.emplace_back(1 + 4 * (folha % 3), folha);
  for (auto [v, w] : GrafoAleatorio(10, 0.3, 5)) arestas.emplace_back(v + 39, w + 39);
  arestas.emplace_back(1, 5);
  return arestas;
}

// Edges 1-2, 3-4, ...: every vertex a leaf whose neighbour is a leaf too.
Arestas Emparelhamento(int n) {
  Arestas arestas;
  for (int v = 1; v < n; v += 2) arestas.emplace_back(v, v + 1);
  return arestas;
}

}  // namespace

// Where leaves are half the uncoloured vertices or more, the classes are the plain algorithm's,
// whether the hub comes first and keeps its leaves out or a leaf keeps it out, for leaves of two
// hubs, for edges of two leaves, for paths, and with the second the same for every class or new
// at each.
TEST(PassoDeClasse, ClassesOfLeavesAreThoseOfThePlainWalk) {
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
  } casos[] = {
      {"a star of 8", 8, Estrela(8)},
      {"a star of 40", 40, Estrela(40)},
      {"three stars beside G(10, 0.3), 5 without an edge", 54, EstrelasComResto()},
      {"a matching and a vertex alone", 21, Emparelhamento(20)},
      {"paths of 3", 30,
       [] {
         Arestas a;
         for (int v = 1; v <= 30; v += 3) a.insert(a.end(), {{v, v + 1}, {v + 1, v + 2}});
         return a;
       }()},
  };
  int hubPrimeiro = 0;  // runs in which the star of 8's hub took class 0 and kept its leaves out
  for (const Caso& c : casos) {
    const Grafo g = GrafoDeArestas(c.n, c.arestas);
    const AdjacenciaPlana& plana = g.Vista().plana;
    for (std::time_t segundo = 1; segundo <= 40; segundo++) {
      for (const bool umSegundo : {true, false}) {
        std::vector<std::time_t> segundos{segundo};
        if (!umSegundo) {
          for (std::time_t s = 1; s < c.n; s++) segundos.push_back(segundo + 100 * s);
        }
        SorteioPorSegundo sorteio;
        ArranjoGrande<int> cor(static_cast<std::size_t>(c.n), -1);
        PassoDeClasse passo;
        passo.Inicia(plana);
        for (int classe = 0, coloridos = 0; coloridos < c.n && classe < c.n; classe++) {
          coloridos +=
              passo.Preenche(classe, segundos[classe % segundos.size()], sorteio, plana, cor);
        }
        const std::vector<int> esperado = ClassesDiretas(c.arestas, c.n, segundos);
        ASSERT_EQ(Inteiros(cor), esperado)
            << c.nome << ", second " << segundo << (umSegundo ? "" : " and on");
        hubPrimeiro += c.n == 8 && esperado[0] == 0;
      }
    }
  }
  EXPECT_GT(hubPrimeiro, 0) << "no run of the star of 8 had its hub in class 0";
}

// A class step outside a colouring, before Inicia or after Encerra, has no marks nor leaves.
TEST(PassoDeClasseDeathTest, AClassOutsideAColouringStopsWithOneLine) {
  const Grafo g = GrafoDeArestas(3, {{1, 2}});
  const AdjacenciaPlana& plana = g.Vista().plana;
  for (const bool encerrado : {false, true}) {
    EXPECT_DEATH(
        {
          SaidaPadraoNoLugarDoErro();
          SorteioPorSegundo sorteio;
          ArranjoGrande<int> cor(3, -1);
          PassoDeClasse passo;
          if (encerrado) {
            passo.Inicia(plana);
            passo.Encerra();
          }
          passo.Preenche(0, 1, sorteio, plana, cor);
        },
        "^quilvar: Preenche chamado fora de uma coloração\n$")
        << (encerrado ? "after Encerra" : "before Inicia");
  }
}
