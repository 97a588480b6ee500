// The graph: building, the initial colouring, the whole search against its oracle, the report.

#include "Grafo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "InstanciaColoracaoGrafo.h"
#include "apoio.h"
#include "oraculo.h"
#include "porta_de_teste.h"

namespace {

// A neighbour set as it reads, in order: ascending and each once, or the test sees otherwise.
std::vector<int> Conjunto(const VizinhosGrafo& s) { return {s.begin(), s.end()}; }

// The tenure that a search draws when the clock stands at `segundo`: 0 to 49.
int TenureNoSegundo(std::time_t segundo) {
  std::srand(static_cast<unsigned>(segundo));
  return std::rand() % 50;
}

// The shuffle of a second as the design draws it: seeded with the second, tam/2 exchanges of
// two positions drawn with rand.
std::vector<int> EmbaralhamentoDireto(std::time_t segundo, int tam) {
  std::srand(static_cast<unsigned>(segundo));
  std::vector<int> v(tam);
  for (int i = 0; i < tam; i++) v[i] = i;
  for (int k = 0; k < tam / 2; k++) {
    int a = std::rand() % tam;
    int b = std::rand() % tam;
    std::swap(v[a], v[b]);
  }
  return v;
}

std::vector<int> Embaralhado(Grafo& g, int tam) {
  std::vector<int> v(tam);
  g.EmbaralhaVetor(v.data(), tam);
  return v;
}

// Colours of a colouring and its conflicting edges, counted from the edge list alone.
struct Recontagem {
  int cores = 0;
  int conflitos = 0;
  int semCor = 0;
};

Recontagem RecontaDasArestas(int n, const Arestas& arestas, std::span<const int> cor) {
  Recontagem r;
  std::set<std::pair<int, int>> distintas;
  for (auto [v, w] : arestas) distintas.insert({std::min(v, w), std::max(v, w)});
  for (auto [v, w] : distintas) r.conflitos += (cor[v - 1] >= 0 && cor[v - 1] == cor[w - 1]);
  std::set<int> usadas;
  for (int v = 0; v < n; v++) {
    if (cor[v] < 0)
      r.semCor++;
    else
      usadas.insert(cor[v]);
  }
  r.cores = static_cast<int>(usadas.size());
  return r;
}

}  // namespace

// ---- The graph as read ----

TEST(Grafo, NewGraphHasNoColourAndNoEdge) {
  Grafo g(4, ContextoDeTeste());
  const VistaGrafo vista = g.Vista();
  EXPECT_EQ(Inteiros(vista.cor), std::vector<int>({-1, -1, -1, -1}));
  EXPECT_EQ(Inteiros(vista.grau), std::vector<int>(4, 0));
  EXPECT_EQ(Inteiros(vista.corUtilizada), std::vector<int>(4, 0));
  EXPECT_EQ(Inteiros(vista.ordem), std::vector<int>({0, 1, 2, 3}));
  EXPECT_EQ(vista.kcoloracao, 0);
  EXPECT_EQ(vista.foStar, 0);
  EXPECT_TRUE(vista.grafo.empty());
  EXPECT_TRUE(vista.fVerticeSemCor.empty());
}

// A step called before the steps that it needs stops the process with one line, in every build:
// a colouring of a graph whose colour bound is not fixed, or that has edges added since, would
// read tables that are not there; an edge added to a coloured graph would leave its search
// behind; a move valued outside a search has no state to read; a search moved with its graph
// would draw on the old graph's budget.
TEST(GrafoDeathTest, AStepOutOfOrderStopsWithOneLine) {
  struct Caso {
    const char* nome;
    void (*passo)();
    const char* linha;
  } casos[] = {
      {"search before the bound", [] { Grafo(3).ColoreGrafoBuscaTabu(); },
       "quilvar: ColoreGrafoBuscaTabu chamado antes de AtualizaMaiorCor"},
      {"classes before the bound", [] { Grafo(3).ColoreGrafoClasse(); },
       "quilvar: ColoreGrafoClasse chamado antes de AtualizaMaiorCor"},
      {"search after an edge added since the bound",
       [] {
         Grafo g = GrafoDeArestas(3, {{1, 2}});
         g.AdicionaAresta(2, 3);
         g.ColoreGrafoBuscaTabu();
       },
       "quilvar: ColoreGrafoBuscaTabu chamado antes de AtualizaMaiorCor"},
      {"tabu matrix before the bound", [] { Grafo(3).CriaListaTabu(3); },
       "quilvar: CriaListaTabu chamado antes de AtualizaMaiorCor"},
      {"edge after the colouring",
       [] {
         SegundoFixo relogio(3);
         Grafo g = GrafoDeArestas(3, {{1, 2}});
         g.ColoreGrafoClasse();
         g.AdicionaAresta(2, 3);
       },
       "quilvar: AdicionaAresta chamado depois da coloração"},
      {"a move valued outside a search",
       [] {
         int reduz = 0;
         (void)GrafoDeArestas(3, {{1, 2}}).CalculaFOTroca(0, 1, reduz);
       },
       "quilvar: CalculaFOTroca chamado fora da busca"},
      {"a graph moved after its search was made",
       [] {
         SegundoFixo relogio(3);
         Grafo g = GrafoDeArestas(3, {{1, 2}});
         g.ColoreGrafoBuscaTabu();
         Grafo movido(std::move(g));
       },
       "quilvar: Grafo\\(Grafo&&\\) chamado com a busca criada"},
  };
  for (const Caso& c : casos) {
    // The line must come on standard output (SaidaPadraoNoLugarDoErro).
    EXPECT_DEATH(
        {
          SaidaPadraoNoLugarDoErro();
          c.passo();
        },
        std::string("^") + c.linha + "\n$")
        << c.nome;
  }
}

// The sets and degrees are brought up to date when reading is over; a graph may be read further
// after that.
TEST(Grafo, EdgesAreStoredBothWaysAndRepeatsRaiseOnlyTheDegree) {
  Grafo g(5, ContextoDeTeste());
  g.AdicionaAresta(3, 5);
  g.AtualizaMaiorCor();
  EXPECT_EQ(Inteiros(g.Vista().grau), std::vector<int>({0, 0, 1, 0, 1}));
  EXPECT_EQ(g.Vista().grafo.size(), 2u);
  EXPECT_EQ(Conjunto(g.Vista().grafo.at(2)), std::vector<int>({4}));
  EXPECT_EQ(Conjunto(g.Vista().grafo.at(4)), std::vector<int>({2}));
  EXPECT_EQ(Inteiros(g.Vista().grau), std::vector<int>({0, 0, 1, 0, 1}));
  g.AdicionaAresta(5, 3);
  g.AdicionaAresta(2, 3);
  g.AtualizaMaiorCor();
  EXPECT_EQ(Conjunto(g.Vista().grafo.at(2)), std::vector<int>({1, 4}));
  EXPECT_EQ(Conjunto(g.Vista().grafo.at(4)), std::vector<int>({2}));
  EXPECT_EQ(Inteiros(g.Vista().grau), std::vector<int>({0, 1, 3, 0, 2}));
  EXPECT_EQ(g.Vista().grafo.size(), 3u) << "vertices 3 and 5 have had their entries since before";
  EXPECT_EQ(g.Vista().plana.vizinhos.size(), 4u);
  EXPECT_EQ(g.VerificaBusca(), "") << "the flat rows agree with the sets";
}

// A degree is an int: edge lines that would raise one past 2147483647 are refused whole, and
// the graph keeps its degrees and gets no rows. Vertex 2 starts near the limit and takes two
// more edge lines.
TEST(Grafo, DegreePastTheLargestIntIsRefusedAndChangesNothing) {
  struct Caso {
    int grauInicial;
    int recusado;  // the vertex (from 0) that ConsolidaArestas names, -1 for none
    std::vector<int> grau;
  } casos[] = {
      {2147483645, -1, {1, 2147483647, 1}},
      {2147483646, 1, {0, 2147483646, 0}},
      {2147483647, 1, {0, 2147483647, 0}},
  };
  for (const Caso& c : casos) {
    Grafo g(3, ContextoDeTeste());
    PortaDeTeste::DefineGrau(g, 1, c.grauInicial);
    g.AdicionaAresta(1, 2);
    g.AdicionaAresta(2, 3);
    EXPECT_EQ(g.ConsolidaArestas(), c.recusado) << c.grauInicial;
    EXPECT_EQ(Inteiros(g.Vista().grau), c.grau) << c.grauInicial;
    EXPECT_EQ(g.Vista().plana.vizinhos.size(), c.recusado < 0 ? 4u : 0u) << c.grauInicial;
    // Closing the graph without the reader refuses it alike.
    Grafo fechado(3, ContextoDeTeste());
    PortaDeTeste::DefineGrau(fechado, 1, c.grauInicial);
    fechado.AdicionaAresta(1, 2);
    fechado.AdicionaAresta(2, 3);
    if (c.recusado < 0) {
      EXPECT_NO_THROW(fechado.AtualizaMaiorCor()) << c.grauInicial;
    } else {
      try {
        fechado.AtualizaMaiorCor();
        ADD_FAILURE() << c.grauInicial << " accepted";
      } catch (const std::overflow_error& recusa) {
        EXPECT_STREQ(recusa.what(), "vértice 2 com mais de 2147483647 arestas");
      }
      EXPECT_EQ(fechado.Vista().plana.vizinhos.size(), 0u) << c.grauInicial;
    }
  }
}

TEST(Grafo, ColourBoundIsMostDistinctNeighboursPlusOne) {
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
    int maiorCor;
  } casos[] = {
      {"no edges", 3, {}, 1},
      {"one vertex", 1, {}, 1},
      {"star at the last vertex", 4, {{4, 1}, {4, 2}, {4, 3}}, 4},
      {"star at vertex 0", 4, {{1, 2}, {1, 3}, {1, 4}}, 4},
      {"repeated edge", 3, {{1, 2}, {2, 1}, {1, 2}, {2, 3}}, 3},
      {"K4", 4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}, 4},
  };
  for (const Caso& c : casos) {
    Grafo g = GrafoDeArestas(c.n, c.arestas);
    EXPECT_EQ(g.CalculaLimiteSuperiorColoracao(), c.maiorCor) << c.nome;
    EXPECT_EQ(g.Vista().maiorCor, c.maiorCor) << c.nome;
  }
}

// Byte counts saturate instead of wrapping, however large the graph.
TEST(Grafo, ByteCountsSaturate) {
  // 2000 x 2000 x 4 for the counts: 3906.25 pages of 4 KiB, 3907 mapped.
  EXPECT_EQ(ColunasCor::BytesDasTabelas(2000, 2000, 4), 16003072u);
  // 4 x (2^31 - 1)^2 = 2^64 - 2^34 + 4 just fits, and its pages reach 2^64 - 2^34 + 4096; with
  // cells of 8 bytes the product saturates, and its pages with it, rather than wrap, which would
  // pass the guard.
  EXPECT_EQ(ColunasCor::BytesDasTabelas(INT_MAX, INT_MAX, 4), SIZE_MAX - (1ull << 34) + 4097);
  EXPECT_EQ(ColunasCor::BytesDasTabelas(INT_MAX, INT_MAX, 8), SIZE_MAX - 4095);
  EXPECT_EQ(ColunasCor::BytesDasTabelas(INT_MAX, 1 << 20, 4),
            9007199250546688ull);  // 4 x (2^31-1) x 2^20 = 2^53 - 2^22, whole pages
  EXPECT_EQ(ProdutoSaturado(SIZE_MAX / 3 + 1, 3), SIZE_MAX);
  EXPECT_EQ(ProdutoSaturado(SIZE_MAX / 3, 3), SIZE_MAX / 3 * 3);
  EXPECT_EQ(SomaSaturada(SIZE_MAX - 1, 1), SIZE_MAX);
  EXPECT_EQ(SomaSaturada(SIZE_MAX, 1), SIZE_MAX);
  EXPECT_EQ(SomaSaturada(SIZE_MAX - 2, 1), SIZE_MAX - 1);
}

// The search's arrays are weighed, all at once, when the initial colouring has counted its
// colours, against the room that the graph found: K100 among 100000 vertices, which takes 100
// colours. Pages of 4 KiB, and blocks of the heap with their header of 16 in units of 16:
// - held then, 1747648 bytes: the colouring and the degrees, 400000 bytes each in 98 pages
//   (401408), the marks, 100000 in 25 (102400), the offsets, 100001 x 8 in 196 (802816), and
//   the 9900 members, 39600 bytes in a block of 39616;
// - the search, 1132416 bytes: its colouring (401408) and its copy in bytes (102400), the levels
//   (401408), the counts of the clique's 100 rows alone at 100 columns of 1 byte (10016) with
//   their index, 1563 words and 1563 counts (12528 + 6272), the summaries of 6250 blocks of 24
//   bytes, their marks and their list (151552 + 6272 + 25024) and of 98 groups (2368 + 128 +
//   416), and the bits of the rows kept exact (12528) and of the pages of the cache and of the
//   best moves, 4 words each (48 + 48).
// With a byte less than the 2880064 of both in the room the search is refused; a graph that
// needs exactly the room fits.
TEST(Grafo, TablesOfTheColoursInUseAreWeighedBeforeTheSearch) {
  MemoriaFixa memoria(std::size_t{0});
  SegundoFixo relogio(3);
  const Arestas k100 = GrafoAleatorio(100, 1.0, 1);
  memoria.Muda(2880063 + OrcamentoMemoria::folga);
  Grafo apertado = GrafoDeArestas(100000, k100);
  SaidaCapturada silencio;
  try {
    apertado.ColoreGrafoBuscaTabu();
    ADD_FAILURE() << "coloured with a byte too few";
  } catch (const MemoriaInsuficiente& falta) {
    EXPECT_STREQ(falta.what(),
                 "a busca em 100000 vértices e 100 cores precisa de 3 MiB em tudo e "
                 "há 2 MiB disponíveis");
  }
  memoria.Muda(2880064 + OrcamentoMemoria::folga);
  Grafo justo = GrafoDeArestas(100000, k100);
  justo.ColoreGrafoClasse();
  EXPECT_EQ(justo.Vista().kcoloracao, 100);
}

// ---- Initial colouring ----

TEST(EmbaralhaVetor, SameSecondSamePermutation) {
  Grafo g(1, ContextoDeTeste());
  for (std::time_t segundo : {0, 1, 77, 1700000000}) {
    SegundoFixo relogio(segundo);
    std::vector<int> a = Embaralhado(g, 50);
    EXPECT_EQ(Embaralhado(g, 50), a);
    std::vector<int> ordenado = a;
    std::sort(ordenado.begin(), ordenado.end());
    for (int i = 0; i < 50; i++) ASSERT_EQ(ordenado[i], i);
  }
}

// tam/2 exchanges of two drawn positions: one exchange for 2 and for 3 entries.
TEST(EmbaralhaVetor, SmallSizesMakeOneExchange) {
  Grafo g(1, ContextoDeTeste());
  std::set<std::vector<int>> de2, de3;
  for (std::time_t segundo = 0; segundo < 200; segundo++) {
    SegundoFixo relogio(segundo);
    de2.insert(Embaralhado(g, 2));
    de3.insert(Embaralhado(g, 3));
    EXPECT_EQ(Embaralhado(g, 1), std::vector<int>({0}));
  }
  EXPECT_EQ(de2, (std::set<std::vector<int>>{{0, 1}, {1, 0}}));
  EXPECT_EQ(de3.count({1, 2, 0}), 0u);
  EXPECT_EQ(de3.count({2, 0, 1}), 0u);
  EXPECT_EQ(de3.size(), 4u);
}

// The shuffle is drawn once per second and size and copied after that; every call must still
// give what seeding with the second and drawing afresh gives, also when the second or the size
// changes between calls.
TEST(EmbaralhaVetor, EqualsTheDirectDrawsWhateverTheOrderOfSecondsAndSizes) {
  // 4099 draws its exchanges in more than one block.
  const int tamanhos[] = {1, 2, 3, 7, 50, 51, 4099, 1000};
  SegundoFixo relogio(0);
  Grafo g(1, ContextoDeTeste());
  for (int k = 0; k < 400; k++) {
    const std::time_t segundo = 1700000000 + k / 3 + (k % 7 == 0 ? 1000 : 0);
    const int tam = tamanhos[(k / 2) % 8];
    relogio.Muda(segundo);
    ASSERT_EQ(Embaralhado(g, tam), EmbaralhamentoDireto(segundo, tam)) << "call " << k;
  }
}

TEST(ColoreGrafoClasse, CompleteConflictFreeAndColoursAreZeroToKMinusOne) {
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
  } casos[] = {
      {"one vertex", 1, {}},
      {"no edges", 6, {}},
      {"K5", 5, GrafoAleatorio(5, 1.0, 1)},
      {"sparse", 60, GrafoAleatorio(60, 0.1, 2)},
      {"dense", 40, GrafoAleatorio(40, 0.7, 3)},
      {"isolated vertices", 30, GrafoAleatorio(15, 0.3, 4)},
      {"K300, more classes than a byte counts", 300, GrafoAleatorio(300, 1.0, 6)},
  };
  for (const Caso& c : casos) {
    SegundoFixo relogio(1234);
    Grafo g = GrafoDeArestas(c.n, c.arestas);
    g.ColoreGrafoClasse();
    const VistaGrafo vista = g.Vista();
    Recontagem r = RecontaDasArestas(c.n, c.arestas, vista.cor);
    EXPECT_EQ(r.semCor, 0) << c.nome;
    EXPECT_EQ(r.conflitos, 0) << c.nome;
    EXPECT_EQ(r.cores, vista.kcoloracao) << c.nome;
    EXPECT_EQ(vista.foStar, vista.kcoloracao) << c.nome;
    EXPECT_LE(vista.kcoloracao, vista.maiorCor) << c.nome;
    EXPECT_EQ(*std::max_element(vista.cor.begin(), vista.cor.end()), vista.kcoloracao - 1)
        << c.nome;
    for (int k = 0; k < c.n; k++) EXPECT_EQ(vista.corUtilizada[k], k < vista.kcoloracao) << c.nome;
    EXPECT_EQ(vista.grafo.size(), static_cast<std::size_t>(c.n)) << c.nome;
    // One column for each colour used, and a few more for the search; every class is decided,
    // 1 for the vertex's own and 0 for all the others below the bound.
    EXPECT_GE(vista.larguraInicial, vista.kcoloracao) << c.nome;
    EXPECT_LE(vista.larguraInicial, vista.kcoloracao + vista.kcoloracao / 8 + 2) << c.nome;
    for (int v = 0; v < c.n; v++) {
      for (int k = 0; k < vista.maiorCor; k++) {
        ASSERT_EQ(vista.Decisao(v, k), vista.cor[v] == k ? 1 : 0) << c.nome << " " << v << "," << k;
      }
      EXPECT_EQ(vista.Decisao(v, vista.maiorCor), -1) << c.nome;
    }
  }
  SegundoFixo relogio(99);
  Grafo completo = GrafoDeArestas(7, GrafoAleatorio(7, 1.0, 5));
  completo.ColoreGrafoClasse();
  EXPECT_EQ(completo.Vista().kcoloracao, 7);
  Grafo vazio = GrafoDeArestas(4, {});
  vazio.ColoreGrafoClasse();
  EXPECT_EQ(Inteiros(vazio.Vista().cor), std::vector<int>(4, 0));
}

// With every class shuffled alike, each class is the greedy pick of the uncoloured vertices:
// the whole colouring is first-fit in that one order.
TEST(ColoreGrafoClasse, EqualsFirstFitInTheShuffledOrderWithinOneSecond) {
  for (unsigned semente = 1; semente <= 8; semente++) {
    const int n = 80;
    Arestas arestas = GrafoAleatorio(n, 0.15 * (semente % 4 + 1), semente);
    SegundoFixo relogio(1000 + semente);
    Grafo g = GrafoDeArestas(n, arestas);
    std::vector<int> ordemSorteada = Embaralhado(g, n);
    g.ColoreGrafoClasse();
    std::vector<std::set<int>> vizinhos(n);
    for (auto [v, w] : arestas) {
      vizinhos[v - 1].insert(w - 1);
      vizinhos[w - 1].insert(v - 1);
    }
    std::vector<int> primeiraLivre(n, -1);
    for (int v : ordemSorteada) {
      std::set<int> tomadas;
      for (int w : vizinhos[v]) tomadas.insert(primeiraLivre[w]);
      int c = 0;
      while (tomadas.count(c)) c++;
      primeiraLivre[v] = c;
    }
    EXPECT_EQ(Inteiros(g.Vista().cor), primeiraLivre) << "semente " << semente;
  }
}

// With the clock moving on between classes, each class has a shuffle of its own; the colouring
// is still the class algorithm's, here done plainly: each class takes, in its own order, every
// uncoloured vertex without a neighbour in it.
TEST(ColoreGrafoClasse, EachClassFollowsTheShuffleOfItsOwnSecond) {
  static std::time_t proximo = 0;
  for (unsigned semente = 1; semente <= 6; semente++) {
    const int n = 70;
    Arestas arestas = GrafoAleatorio(n, 0.1 * semente, semente);
    Grafo g = GrafoDeArestas(n, arestas);
    const std::time_t primeiro = 5000 + 100 * semente;
    proximo = primeiro;
    {
      RelogioTrocado relogio([] { return proximo++ / 2; });  // a new second every second class
      g.ColoreGrafoClasse();
    }
    std::vector<std::set<int>> vizinhos(n);
    for (auto [v, w] : arestas) {
      vizinhos[v - 1].insert(w - 1);
      vizinhos[w - 1].insert(v - 1);
    }
    std::vector<int> esperado(n, -1);
    std::time_t relogio = primeiro;
    for (int classe = 0; std::count(esperado.begin(), esperado.end(), -1) > 0; classe++) {
      for (int v : EmbaralhamentoDireto(relogio++ / 2, n)) {
        if (esperado[v] >= 0) continue;
        bool livre = true;
        for (int w : vizinhos[v]) livre = livre && esperado[w] != classe;
        if (livre) esperado[v] = classe;
      }
    }
    EXPECT_EQ(Inteiros(g.Vista().cor), esperado) << "semente " << semente;
  }
}

// ---- The search ----

namespace {

struct Corrida {
  std::string saida;
  std::vector<int> cor;
  int foStar, kcoloracao, iteracoes;
  std::vector<int> melhorias;  // iterations whose move improved on the best value
};

template <class Vizinhanca>
Corrida Busca(Grafo& g, Vizinhanca melhorVizinho) {
  Corrida r;
  {
    SaidaCapturada saida;
    g.ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
      melhorVizinho(s, v, c, fo, iter);
      if (v >= 0 && fo < g.Vista().foStar) r.melhorias.push_back(iter);
    });
    r.saida = saida.Texto();
  }
  const VistaGrafo vista = g.Vista();
  r.cor = Inteiros(vista.cor);
  r.foStar = vista.foStar;
  r.kcoloracao = vista.kcoloracao;
  r.iteracoes = vista.iteracoes;
  return r;
}

Corrida BuscaRapida(Grafo& g) {
  return Busca(g, [&](const int* s, int& v, int& c, int& fo, int iter) {
    g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
  });
}

Corrida BuscaOraculo(Grafo& g) {
  return Busca(g, [&](const int* s, int& v, int& c, int& fo, int iter) {
    MelhorVizinhoOraculo(g, s, v, c, fo, iter);
  });
}

}  // namespace

TEST(ColoreGrafoBuscaTabu, WithoutAnyMoveStopsAfter101Iterations) {
  SegundoFixo relogio(5);
  Grafo g = GrafoDeArestas(5, {});
  Corrida r = BuscaRapida(g);
  EXPECT_EQ(r.iteracoes, 101);
  EXPECT_EQ(r.saida, "");
  EXPECT_EQ(r.foStar, 1);
  EXPECT_EQ(r.cor, std::vector<int>(5, 0));
}

TEST(ColoreGrafoBuscaTabu, StopsExactly101IterationsAfterTheLastImprovement) {
  bool viuMelhoria = false;
  for (unsigned semente = 1; semente <= 20; semente++) {
    SegundoFixo relogio(semente * 7);
    Grafo g = GrafoDeArestas(40, GrafoAleatorio(40, 0.1 + 0.02 * semente, semente));
    Corrida r = BuscaRapida(g);
    int ultima = r.melhorias.empty() ? 0 : r.melhorias.back();
    EXPECT_EQ(r.iteracoes, ultima + 101) << "semente " << semente;
    viuMelhoria = viuMelhoria || !r.melhorias.empty();
    EXPECT_EQ(r.saida.empty(), r.melhorias.empty()) << "semente " << semente;
  }
  EXPECT_TRUE(viuMelhoria) << "no graph of the table improved; the table tests too little";
}

TEST(ColoreGrafoBuscaTabu, TabuEntryOfEachMoveIsIterPlusTheDrawnTenure) {
  std::set<int> tenures;
  for (std::time_t segundo = 0; segundo < 2000; segundo++) tenures.insert(TenureNoSegundo(segundo));
  ASSERT_EQ(tenures.size(), 50u) << "the seconds below should draw every tenure from 0 to 49";
  for (std::time_t segundo : {0, 3, 11, 42, 1000, 1042, 1500}) {
    SegundoFixo relogio(segundo);
    const int t = TenureNoSegundo(segundo);
    Grafo g = GrafoDeArestas(30, GrafoAleatorio(30, 0.2, 9));
    int vAnterior = -1, corAnterior = -1, iterAnterior = 0;
    Busca(g, [&](const int* s, int& v, int& c, int& fo, int iter) {
      if (vAnterior >= 0) {
        EXPECT_EQ(g.Vista().listaTabu->GetE(vAnterior, corAnterior), iterAnterior + t);
      }
      ASSERT_EQ(g.VerificaBusca(), "") << "iteration " << iter;
      g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
      if (v >= 0) {
        vAnterior = v;
        corAnterior = s[v];
        iterAnterior = iter;
      }
    });
  }
}

// The tenure is drawn once per second: with the clock moving to another second every few
// iterations, each move's tabu entry is still the iteration plus the second's own draw.
TEST(ColoreGrafoBuscaTabu, TenureFollowsTheClockFromSecondToSecond) {
  SegundoFixo relogio(500);
  Grafo g = GrafoDeArestas(40, GrafoAleatorio(40, 0.2, 9));
  int vAnterior = -1, corAnterior = -1, iterAnterior = 0, tAnterior = 0;
  Busca(g, [&](const int* s, int& v, int& c, int& fo, int iter) {
    if (vAnterior >= 0) {
      ASSERT_EQ(g.Vista().listaTabu->GetE(vAnterior, corAnterior), iterAnterior + tAnterior);
    }
    const std::time_t segundo = 500 + iter / 3;
    relogio.Muda(segundo);
    g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    vAnterior = v;
    corAnterior = v >= 0 ? s[v] : -1;
    iterAnterior = iter;
    tAnterior = TenureNoSegundo(segundo);
  });
  EXPECT_GE(g.Vista().iteracoes, 101);
}

// Runs on the bundled graph under a pinned clock print what the program printed before the
// search kept a cache of best moves (values taken from that program, run with the clock
// pinned): the improving values and both lines of the objective.
TEST(ColoreGrafoBuscaTabu, RunsOnTheBundledGraphPrintWhatTheyPrinted) {
  struct Caso {
    std::time_t segundo;
    const char* saida;
  } casos[] = {
      {1, "K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n"},
      {8, "K-coloracao do Grafo: 9\nFuncao Objetivo: 9\n"},
      {15, "K-coloracao do Grafo: 7\nFuncao Objetivo: 7\n"},
      {17, "K-coloracao do Grafo: 9\nFuncao Objetivo: 9\n"},
      {60, "8K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n"},
      {105, "8K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n"},
      {292, "8K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n"},
  };
  const std::string arquivo = std::string(QUILVAR_DADOS) + "/DSJC125.1.col";
  for (const Caso& c : casos) {
    SegundoFixo relogio(c.segundo);
    SaidaCapturada saida;
    int vertices = 0, arestas = 0;
    ASSERT_TRUE(
        LeCabecalhoInstanciaColoracaoGrafo(arquivo.c_str(), vertices, arestas, ContextoDeTeste()));
    Grafo g(vertices, ContextoDeTeste());
    ASSERT_TRUE(LeArquivoInstanciaColoracaoGrafo(arquivo.c_str(), g));
    g.ColoreGrafoBuscaTabu();
    g.ImprimeFuncaoObjetivo();
    EXPECT_EQ(g.CalculaConflito(), 0) << c.segundo;
    EXPECT_EQ(saida.Texto(), std::string(c.saida) + "0 Vertice(s) sem cor\n") << c.segundo;
    // The used colours follow the colouring reported, also after an improvement emptied one.
    std::vector<int> usada(vertices, 0);
    for (int cor : g.Vista().cor) usada[cor] = 1;
    EXPECT_EQ(Inteiros(g.Vista().corUtilizada), usada) << c.segundo;
  }
}

// More than 256 colours: the counts are made from the colours as ints, not as bytes.
// Complete graphs of as many colours as a byte holds, one more, and many more.
TEST(ColoreGrafoBuscaTabu, MoreColoursThanAByteHolds) {
  SegundoFixo relogio(8);
  for (int n : {256, 257, 300}) {
    Grafo g = GrafoDeArestas(n, GrafoAleatorio(n, 1.0, 6));
    SaidaCapturada silencio;
    g.ColoreGrafoBuscaTabu();
    EXPECT_EQ(g.Vista().kcoloracao, n);
    EXPECT_EQ(g.VerificaBusca(), "") << "K" << n;
  }
}

// A graph is moved only into a new graph: assigned over another, it would free the other's
// pool before the map whose nodes lie in it.
static_assert(std::is_move_constructible_v<Grafo> && !std::is_move_assignable_v<Grafo> &&
              !std::is_copy_constructible_v<Grafo> && !std::is_copy_assignable_v<Grafo>);

// The search driven by the straightforward evaluation makes the same moves: same printed
// values, same iterations, same final colouring, on random graphs, stars, graphs with a few
// hubs of high degree and power-law graphs.
TEST(Oraculo, WholeSearchMatchesTheOracleDrivenSearch) {
  for (unsigned semente = 1; semente <= 10; semente++) {
    const int n = 30 + 4 * semente;
    const struct {
      const char* nome;
      int n;
      Arestas arestas;
    } grafos[] = {
        {"random", n, GrafoAleatorio(n, 0.05 * (semente % 5 + 1), semente)},
        {"star", n, Estrela(n)},
        {"hubs", 60, ComHubs(60, 1 + semente % 3, 0.05, semente)},
        {"power law", 80, PotenciaChungLu(80, 200, 2.1, semente)},
    };
    for (const auto& grafo : grafos) {
      SegundoFixo relogio(semente * 13);
      Grafo rapido = GrafoDeArestas(grafo.n, grafo.arestas);
      Grafo lento = GrafoDeArestas(grafo.n, grafo.arestas);
      Corrida a = BuscaRapida(rapido);
      Corrida b = BuscaOraculo(lento);
      const std::string caso = std::string(grafo.nome) + ", semente " + std::to_string(semente);
      EXPECT_EQ(a.saida, b.saida) << caso;
      EXPECT_EQ(a.iteracoes, b.iteracoes) << caso;
      EXPECT_EQ(a.cor, b.cor) << caso;
      EXPECT_EQ(a.foStar, b.foStar) << caso;
      EXPECT_EQ(rapido.Vista().busca->Trabalho(), lento.Vista().busca->Trabalho()) << caso;
    }
  }
}

// The report checked against counts made from the edge list alone.
TEST(ColoreGrafoBuscaTabu, ReportAgreesWithARecountFromTheEdges) {
  for (unsigned semente = 1; semente <= 15; semente++) {
    const int n = 20 + 6 * semente;
    Arestas arestas = GrafoAleatorio(n, 0.03 * (semente % 7 + 1), 100 + semente);
    SegundoFixo relogio(semente);
    Grafo g = GrafoDeArestas(n, arestas);
    BuscaRapida(g);
    Recontagem r = RecontaDasArestas(n, arestas, g.Vista().cor);
    SaidaCapturada saida;
    g.ImprimeFuncaoObjetivo();
    int conflitos = g.CalculaConflito();
    EXPECT_EQ(conflitos, r.conflitos) << "semente " << semente;
    EXPECT_EQ(saida.Texto(),
              "K-coloracao do Grafo: " + std::to_string(r.cores) +
                  "\nFuncao Objetivo: " + std::to_string(r.cores + 1000 * r.conflitos) + "\n" +
                  std::to_string(r.semCor) + " Vertice(s) sem cor\n")
        << "semente " << semente;
  }
}

// ---- The report ----

TEST(CalculaConflito, CountsEachConflictingEdgeOnce) {
  struct Caso {
    const char* nome;
    int n;
    Arestas arestas;
    std::vector<int> cor;
    int conflitos, semCor;
  } casos[] = {
      {"proper colouring", 3, {{1, 2}, {2, 3}}, {0, 1, 0}, 0, 0},
      {"one edge, both colour 0", 2, {{1, 2}}, {0, 0}, 1, 0},
      {"triangle of one colour", 3, {{1, 2}, {2, 3}, {1, 3}}, {2, 2, 2}, 3, 0},
      {"edge of two uncoloured ends", 3, {{1, 2}}, {-1, -1, 0}, 0, 2},
  };
  for (const Caso& c : casos) {
    Grafo g = GrafoDeArestas(c.n, c.arestas);
    PortaDeTeste::DefineColoracao(g, c.cor);
    for (int vez = 0; vez < 2; vez++) {
      SaidaCapturada saida;
      EXPECT_EQ(g.CalculaConflito(), c.conflitos) << c.nome;
      EXPECT_EQ(saida.Texto(), std::to_string(c.semCor) + " Vertice(s) sem cor\n") << c.nome;
    }
  }
}

// Before the initial colouring a vertex that no edge names has no entry, and does not count.
TEST(CalculaConflito, CountsOnlyVerticesWithAnEntry) {
  Grafo g = GrafoDeArestas(4, {{1, 2}});
  SaidaCapturada saida;
  EXPECT_EQ(g.CalculaConflito(), 0);
  EXPECT_EQ(saida.Texto(), "2 Vertice(s) sem cor\n");
}

TEST(ImprimeFuncaoObjetivo, AfterTheInitialColouringBothLinesAgree) {
  SegundoFixo relogio(8);
  Grafo g = GrafoDeArestas(6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}});
  g.ColoreGrafoClasse();
  SaidaCapturada saida;
  g.ImprimeFuncaoObjetivo();
  EXPECT_EQ(saida.Texto(), "K-coloracao do Grafo: 3\nFuncao Objetivo: 3\n");
}
