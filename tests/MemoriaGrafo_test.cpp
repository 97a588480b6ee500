// The memory figures of a graph, measured against what the allocator is asked for.

#include "MemoriaGrafo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iostream>

#include "Grafo.h"
#include "alocacoes.h"
#include "apoio.h"

// The memory guard's size of a member is what the rows take for it: the live bytes of a graph
// with 2 x 4950 members (K100 among 1000 vertices), built, less those of the same graph without
// edges.
TEST(MemoriaGrafo, MemberIsWhatTheRowsTake) {
  auto vivosDoGrafo = [](const Arestas& arestas) {
    ContagemAlocacoes contagem;
    Grafo g(1000, ContextoDeTeste());
    contagem.Pausa();
    for (auto [v, w] : arestas) g.AdicionaAresta(v, w);
    contagem.Retoma();
    g.AtualizaMaiorCor();
    return contagem.Vivos();
  };
  const Arestas k100 = GrafoAleatorio(100, 1.0, 1);
  ASSERT_EQ(k100.size(), 4950u);
  const double porMembro = static_cast<double>(vivosDoGrafo(k100) - vivosDoGrafo({})) / (2 * 4950);
  EXPECT_GE(bytesPorMembro, porMembro) << "the guard counts too little";
  EXPECT_LE(bytesPorMembro, porMembro + 0.5) << "the guard counts too much";
}

// Sends what is written to std::cout nowhere, with no buffer to grow, for the life of the object.
class SaidaDescartada {
 public:
  SaidaDescartada() : anterior(std::cout.rdbuf(nullptr)) {}
  ~SaidaDescartada() {
    std::cout.rdbuf(anterior);
    std::cout.clear();
  }
  SaidaDescartada(const SaidaDescartada&) = delete;
  SaidaDescartada& operator=(const SaidaDescartada&) = delete;

 private:
  std::streambuf* anterior;
};

// A whole run on n vertices, the first `clique` of them joined by every edge but 1-2, as far as
// operator new sees it: the most bytes live at once, less the members' ints (4 bytes) in the
// rows. The edge lines, which have a figure of their own, are added while the count is paused.
// The colours of the initial colouring and the colours that the search has held are given in
// `cores` and `inedita`; the search never improves on the initial colouring, which has the
// fewest colours that the graph can take.
std::size_t PicoPorVerticesDaExecucao(int n, int clique, int& cores, int& inedita) {
  SegundoFixo relogio(3);
  SaidaDescartada silencio;
  ContagemAlocacoes contagem;
  Grafo g(n, ContextoDeTeste());
  contagem.Pausa();
  for (int v = 1; v <= clique; v++) {
    for (int w = v + 1; w <= clique; w++) {
      if (v != 1 || w != 2) g.AdicionaAresta(v, w);
    }
  }
  contagem.Retoma();
  EXPECT_EQ(g.ConsolidaArestas(), -1);
  const std::size_t membros = g.Vista().plana.vizinhos.size();
  EXPECT_EQ(membros, static_cast<std::size_t>(clique) * (clique - 1) - 2);
  g.AtualizaMaiorCor();
  g.ColoreGrafoBuscaTabu();
  const std::size_t pico = contagem.Pico();
  cores = g.Vista().kcoloracao;
  inedita = g.Vista().busca == nullptr ? 0 : g.Vista().busca->CorInedita();
  return pico - 4 * membros;
}

// What reading weighs for the counts: the least of a row of 3 cells per vertex and the index of
// the rows alone, a word of 8 bytes and a count of 4 per 64 vertices (16 x 12 = 192 bytes for
// 1000), beside the arrays by colour, (3 + 50) x 64 = 3392 bytes: the index, whatever the
// cells, and the rows only where they take less, as for 3 vertices.
TEST(MemoriaGrafo, ReadingWeighsTheLeastShapeOfTheCounts) {
  EXPECT_EQ(BytesNecessarios(1000, 100), 192u + 3392);     // cells of 1 byte
  EXPECT_EQ(BytesNecessarios(1000, 301), 192u + 3392);     // of 2 bytes: the index
  EXPECT_EQ(BytesNecessarios(1000, 70000), 192u + 3392);   // of 4 bytes: the index
  EXPECT_EQ(BytesNecessarios(1000, 2), 192u + 52 * 64);    // two colours at most
  EXPECT_EQ(BytesNecessarios(3, 100), 3u * 3 * 1 + 3392);  // the rows: 9 bytes, not 12
}

// The memory guard's figure per vertex covers what a run takes per vertex beyond the members
// and the search's two n x width tables, as the allocator is asked for it (the tables come from
// calloc or mmap, AlocadorZerado, and do not pass through operator new), and its figure per
// colour what the arrays by colour take. Two sizes of graph, whose difference leaves out what
// does not grow with them. With n one past a power of 2, the arrays that grow by push_back, the
// uncoloured vertices of the initial colouring and the rows that wait for a scan, end one
// entry past a power of 2 too, just after they have doubled.
//
// Per vertex: 16 vertices joined but for 1-2 beside n - 16 without an edge, 15 colours whatever
// n. Per colour: K_n less the edge 1-2, which makes the most of what grows with n. The initial
// colouring gives 1 and 2 one colour and every other vertex its own, n - 1 colours in all, so
// the arrays by colour reach n; the search then moves 1 or 2 into colour n - 1, the only one
// without a holder, where it meets no conflict, and they take one entry more.
TEST(MemoriaGrafo, PerVertexAndPerColourIsWhatARunTakes) {
#ifdef QUILVAR_VERIFICA
  GTEST_SKIP() << "the recount after every move takes arrays of its own, which no run has";
#endif
  int cores = 0, inedita = 0;
  const std::size_t poucas257 = PicoPorVerticesDaExecucao(257, 16, cores, inedita);
  EXPECT_EQ(cores, 15);
  const std::size_t poucas513 = PicoPorVerticesDaExecucao(513, 16, cores, inedita);
  EXPECT_EQ(cores, 15);
  ASSERT_GT(poucas513, poucas257);
  // Less the index of the rows of the counts, 12 bytes per 64 vertices, which the figure of the
  // counts holds: the vertices without an edge have no row.
  const double porVertice = static_cast<double>(poucas513 - poucas257) / 256 - 12.0 / 64;
  EXPECT_GE(bytesPorVertice, porVertice) << "the guard counts too little per vertex";
  EXPECT_LE(bytesPorVertice, porVertice + 3) << "the guard counts too much per vertex";

  const std::size_t menor = PicoPorVerticesDaExecucao(257, 257, cores, inedita);
  EXPECT_EQ(cores, 256);
  EXPECT_EQ(inedita, 257) << "the search has not held colour 256";
  const std::size_t maior = PicoPorVerticesDaExecucao(513, 513, cores, inedita);
  EXPECT_EQ(cores, 512);
  EXPECT_EQ(inedita, 513) << "the search has not held colour 512";
  ASSERT_GT(maior, menor);
  // 256 vertices and 256 colours more.
  const double porCor = static_cast<double>(maior - menor) / 256 - porVertice;
  EXPECT_GE(ColunasCor::bytesPorCor, porCor) << "the guard counts too little per colour";
  EXPECT_LE(ColunasCor::bytesPorCor, 2 * porCor) << "the guard counts too much per colour";
}
