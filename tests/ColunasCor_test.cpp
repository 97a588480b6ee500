// The neighbour colour counts by slot: the counts of a path worked out by hand, the slots that
// colours take and give back, the widening of the rows with its memory figures, and the widths
// of cell.

#include "ColunasCor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "AdjacenciaPlana.h"
#include "OrcamentoMemoria.h"

namespace {

// The path 0 - 1 - 2 - 3 as flat rows.
AdjacenciaPlana Caminho() {
  AdjacenciaPlana plana;
  plana.inicio = {0, 1, 3, 5, 6};
  plana.vizinhos = {1, 0, 2, 1, 3, 2};
  return plana;
}

}  // namespace

// Every width of cell that a run may take.
template <class Celula>
class ColunasDeCelulas : public testing::Test {};
using Celulas = testing::Types<std::uint8_t, std::uint16_t, int>;
TYPED_TEST_SUITE(ColunasDeCelulas, Celulas);

// Colours 0, 0, 1, 1 along the path: one conflict at each end, and the counts by colour.
TYPED_TEST(ColunasDeCelulas, CountTheNeighboursOfEachColour) {
  OrcamentoMemoria orcamento(SIZE_MAX);
  const std::vector<int> cores = {0, 0, 1, 1};
  ColunasCorDe<TypeParam> colunas(orcamento, 4, 4, 2);
  colunas.AumentaCores(3);
  EXPECT_EQ(colunas.ContaVizinhos(Caminho(), cores, 2), 2);
  const int esperadas[4][2] = {{1, 0}, {1, 1}, {1, 1}, {0, 1}};
  for (int v = 0; v < 4; v++) {
    EXPECT_EQ(colunas.Linha(v)[0], esperadas[v][0]) << "vertex " << v;
    EXPECT_EQ(colunas.Linha(v)[1], esperadas[v][1]) << "vertex " << v;
  }
}

// A hub whose degree is the most that the cell holds: 255 neighbours of colour 1 in a cell of
// one byte, 65535 in two, and 70000 in four.
TYPED_TEST(ColunasDeCelulas, HoldTheLargestDegreeOfTheirWidth) {
  const int folhas = std::is_same_v<TypeParam, int> ? 70000 : std::numeric_limits<TypeParam>::max();
  std::vector<std::size_t> inicio = {0, static_cast<std::size_t>(folhas)};
  std::vector<int> vizinhos;
  for (int f = 1; f <= folhas; f++) {
    vizinhos.push_back(f);
    inicio.push_back(inicio.back() + 1);
  }
  for (int f = 1; f <= folhas; f++) vizinhos.push_back(0);
  AdjacenciaPlana estrela;
  estrela.inicio = ArranjoGrande<std::size_t>(inicio.data(), inicio.data() + inicio.size());
  estrela.vizinhos = ArranjoGrande<int>(vizinhos.data(), vizinhos.data() + vizinhos.size());
  std::vector<int> cores(static_cast<std::size_t>(folhas) + 1, 1);
  cores[0] = 0;
  OrcamentoMemoria orcamento(SIZE_MAX);
  ColunasCorDe<TypeParam> colunas(orcamento, folhas + 1, 2, 2);
  colunas.AumentaCores(3);
  EXPECT_EQ(colunas.ContaVizinhos(estrela, cores, 2), 0);
  EXPECT_EQ(static_cast<int>(colunas.Linha(0)[1]), folhas);
  EXPECT_EQ(static_cast<int>(colunas.Linha(folhas)[0]), 1);
}

// A colour without holder in the initial colouring leaves its slot free; the next colour to
// come into use takes it, and one more widens the rows by half again and 2, keeping the counts.
TEST(ColunasCor, SlotsAreTakenGivenBackAndWidened) {
  OrcamentoMemoria orcamento;
  const std::vector<int> cores = {0, 0, 2, 2};
  ColunasCorDe<std::uint16_t> colunas(orcamento, 4, 10, 3);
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
  // 4 rows x 6 columns x 2 bytes, a block of the heap of 48 bytes and its header of 16, held;
  // the 4 x 3 x 2 = 24 bytes of before, 48 with the header in units of 16, beside them while
  // the counts were copied, and given back.
  EXPECT_EQ(orcamento.Mapeado(), 64u);
  EXPECT_EQ(orcamento.Pico(), 64u + 48u);
  colunas.LiberaSlot(3);
  EXPECT_EQ(colunas.SlotDe(3), -1);
  EXPECT_EQ(colunas.CorDoSlot(1), -1);
  EXPECT_EQ(colunas.SlotDe(50), -1) << "beyond the colours ever held";
}

// The table's bytes at a width, the width made for a colouring, and the cell that holds every
// degree: a colour bound of 256 is a largest degree of 255.
TEST(ColunasCor, FiguresOfTheTable) {
  // 120 and 30 bytes of the heap, with the header of 16 in units of 16; 40000 x 2 bytes in 20
  // pages of 4 KiB.
  EXPECT_EQ(ColunasCor::BytesDasTabelas(10, 3, 4), 144u);
  EXPECT_EQ(ColunasCor::BytesDasTabelas(10, 3, 1), 48u);
  EXPECT_EQ(ColunasCor::BytesDasTabelas(40000, 1, 2), 81920u);
  EXPECT_EQ(ColunasCor::BytesPorCelula(1), 1u);
  EXPECT_EQ(ColunasCor::BytesPorCelula(256), 1u);
  EXPECT_EQ(ColunasCor::BytesPorCelula(257), 2u);
  EXPECT_EQ(ColunasCor::BytesPorCelula(65536), 2u);
  EXPECT_EQ(ColunasCor::BytesPorCelula(65537), 4u);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 100), 20);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 17), 17);
  EXPECT_EQ(ColunasCor::LarguraInicial(16, 16), 16);
}

// The vertices without a row are counted from the rows' sizes that their building counted, or
// over the rows when those are not there: the same shape either way, at every width, for the
// leaves of a hub beside rows of 2 to 70 members.
TEST(ColunasCor, TheShapeIsTheSameFromTheCountedDegrees) {
  AdjacenciaPlana plana;
  ArestasLidas linhas;
  const int n = 400;
  for (int v = 1; v < 300; v++) linhas.Acrescenta(0, v);
  for (int v = 300; v < n; v++) {
    for (int w = 1; w <= (v - 300) % 70 + 1; w++) linhas.Acrescenta(v, w);
  }
  ArranjoGrande<int> grau(n, 0);
  ASSERT_EQ(AcrescentaArestas(plana, linhas, grau), -1);
  ASSERT_TRUE(plana.graus.contados);
  AdjacenciaPlana semGraus;
  semGraus.inicio = ArranjoGrande<std::size_t>(plana.inicio.begin(), plana.inicio.end());
  semGraus.vizinhos = ArranjoGrande<int>(plana.vizinhos.begin(), plana.vizinhos.end());
  for (const int colunas : {2, 8, 16, 100, 500, 700}) {
    const ColunasCor::Forma a = ColunasCor::FormaDe(plana, colunas, 1);
    const ColunasCor::Forma b = ColunasCor::FormaDe(semGraus, colunas, 1);
    EXPECT_EQ(a.linhas, b.linhas) << colunas << " columns";
    EXPECT_EQ(a.limiar, b.limiar) << colunas << " columns";
  }
  EXPECT_EQ(plana.MaisVizinhos(), semGraus.MaisVizinhos());
}
