// The neighbour colour counts by slot: the counts of a path worked out by hand, the slots that
// colours take and give back, and the widening of the rows with its memory figures.

#include "ColunasCor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "AdjacenciaPlana.h"
#include "OrcamentoMemoria.h"
#include "apoio.h"

namespace {

// The path 0 - 1 - 2 - 3 as flat rows.
AdjacenciaPlana Caminho() {
  AdjacenciaPlana plana;
  plana.inicio = {0, 1, 3, 5, 6};
  plana.vizinhos = {1, 0, 2, 1, 3, 2};
  return plana;
}

}  // namespace

// Colours 0, 0, 1, 1 along the path: one conflict at each end, and the counts by colour.
TEST(ColunasCor, CountsTheNeighboursOfEachColour) {
  OrcamentoMemoria orcamento(SIZE_MAX);
  const std::vector<int> cores = {0, 0, 1, 1};
  ColunasCor colunas(orcamento, 4, 4, 2, cores.data(), {});
  colunas.AumentaCores(3);
  EXPECT_EQ(colunas.ContaVizinhos(Caminho(), cores, 2), 2);
  const int esperadas[4][2] = {{1, 0}, {1, 1}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; v++) {
    EXPECT_EQ(colunas.Linha(v)[0], esperadas[v][0]) << "vertex " << v;
    EXPECT_EQ(colunas.Linha(v)[1], esperadas[v][1]) << "vertex " << v;
  }
}

// A colour without holder in the initial colouring leaves its slot free; the next colour to
// come into use takes it, and one more widens the rows by half again and 2, keeping the counts.
TEST(ColunasCor, SlotsAreTakenGivenBackAndWidened) {
  OrcamentoMemoria orcamento(10000);
  const std::vector<int> cores = {0, 0, 2, 2};
  ColunasCor colunas(orcamento, 4, 10, 3, cores.data(), {});
  colunas.AumentaCores(4);
  colunas.ContaVizinhos(Caminho(), cores, 3);
  colunas.DaSlotsIniciais(3, {2, 0, 2, 0});
  EXPECT_EQ(colunas.SlotDaCor(1), -1);
  EXPECT_EQ(colunas.SlotsLivres(), (std::vector<int>{1}));
  EXPECT_FALSE(colunas.DaSlot(3));
  EXPECT_EQ(colunas.SlotDaCor(3), 1);
  EXPECT_EQ(colunas.CorDoSlot(1), 3);
  EXPECT_TRUE(colunas.DaSlot(1));  // every slot taken: 3 + 1 + 2 = 6 columns
  EXPECT_EQ(colunas.Largura(), 6);
  EXPECT_EQ(colunas.SlotDaCor(1), 3);
  EXPECT_EQ(colunas.Linha(1)[2], 1) << "vertex 1 keeps its neighbour of colour 2";
  // 4 rows x 6 columns x 4 bytes and (6 + 50) x 64 for the arrays by colour taken, 4 x 3 x 4
  // and (3 + 50) x 64 given back.
  EXPECT_EQ(orcamento.Resto(), 10000u - 96u - 3584u + 48u + 3392u);
  colunas.LiberaSlot(3);
  EXPECT_EQ(colunas.SlotDe(3), -1);
  EXPECT_EQ(colunas.CorDoSlot(1), -1);
  EXPECT_EQ(colunas.SlotDe(50), -1) << "beyond the colours ever held";
}

// The table's bytes at a width, saturating, and the width made for a colouring.
TEST(ColunasCor, FiguresOfTheTable) {
  EXPECT_EQ(ColunasCor::BytesDasTabelas(10, 3), 120u + 53u * 64u);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 100), 20);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 17), 17);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 16), 16);
}

// The cells that the initial colouring hands over become the counts as they stand, the 1 of
// each vertex's own colour cleared; cells of another shape stop the run with one line.
TEST(ColunasCor, TakesTheCellsOfTheInitialColouringOfItsShape) {
  OrcamentoMemoria orcamento(SIZE_MAX);
  const std::vector<int> cores{0, 1, 0};
  CelulasZeradas decisoes{1, 0, 0, 1, 1, 0};  // 3 vertices x 2 columns
  const int* entregue = decisoes.data();
  ColunasCor colunas(orcamento, 3, 3, 2, cores.data(), CelulasDaColoracao(std::move(decisoes), 2));
  EXPECT_EQ(colunas.Linha(0), entregue) << "the cells were copied rather than taken";
  for (int v = 0; v < 3; v++) {
    EXPECT_EQ(colunas.Linha(v)[0], 0) << v;
    EXPECT_EQ(colunas.Linha(v)[1], 0) << v;
  }
  // The line must come on standard output (SaidaPadraoNoLugarDoErro).
  EXPECT_DEATH(
      {
        SaidaPadraoNoLugarDoErro();
        ColunasCor(orcamento, 3, 3, 3, cores.data(), CelulasDaColoracao(CelulasZeradas(6, 0), 2));
      },
      "^quilvar: células da coloração de 2 colunas para 3\n$");
}
