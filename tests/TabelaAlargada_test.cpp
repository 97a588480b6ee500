// A wider table prepared beside an old one: what it takes from the account while it is held,
// and that a refusal or a failed allocation leaves the account as it was.

#include "TabelaAlargada.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

#include "ArranjoGrande.h"
#include "OrcamentoMemoria.h"
#include "alocacoes.h"

namespace {

// Cells from the heap through operator new, whose allocations a test can fail.
using Celulas = std::vector<int>;

}  // namespace

// The bytes are taken once the cells are made, kept when the cells are handed over, and given
// back when the widening is dropped unused.
TEST(TabelaAlargada, BytesTakenWhileHeldKeptWhenHandedOver) {
  for (const bool entregue : {false, true}) {
    OrcamentoMemoria orcamento;
    {
      TabelaAlargada<Celulas> alargada;
      EXPECT_FALSE(alargada.Pronta());
      EXPECT_EQ(alargada.Colunas(), 0);
      alargada.Prepara(orcamento, 4096, "a tabela", 6, [] { return Celulas(12, 7); });
      EXPECT_TRUE(alargada.Pronta());
      EXPECT_EQ(alargada.Colunas(), 6);
      EXPECT_EQ(alargada.Novas(), Celulas(12, 7));
      EXPECT_EQ(orcamento.Mapeado(), 4096u);
      if (entregue) alargada.Entregue();
    }
    EXPECT_EQ(orcamento.Mapeado(), entregue ? 4096u : 0u) << (entregue ? "handed over" : "dropped");
  }
}

// An allocation of the cells that fails, or a need beyond the room, leaves nothing taken: the
// bytes of the widening, and those that the cells charged themselves before the failure.
TEST(TabelaAlargada, AFailureLeavesTheAccountAsItWas) {
  const std::size_t sala = 8192;  // the room beside the account's folga
  struct Caso {
    const char* nome;
    std::size_t bytes;
    bool cobraAntes;  // the cells charge an array of 10 ints (64 bytes) before they fail
    long falhaNa;     // the allocation that fails, from 1; 0 for none
  } casos[] = {
      {"the cells' only allocation fails", 4096, false, 1},
      {"the cells' allocation fails after they charged an array", 4096, true, 1},
      {"the need passes the room", 8193, false, 0},
      {"the need with the cells' own charge passes the room", 8160, true, 0},
  };
  for (const Caso& c : casos) {
    OrcamentoMemoria orcamento(sala + OrcamentoMemoria::folga);
    ArranjoGrande<int> antes(1, &orcamento);  // 32 bytes charged before, which stay charged
    ASSERT_EQ(orcamento.Mapeado(), 32u) << c.nome;
    TabelaAlargada<Celulas> alargada;
    bool falhou = false;
    {
      ContagemAlocacoes contagem;
      contagem.FalhaNa(c.falhaNa);
      try {
        alargada.Prepara(orcamento, c.bytes, "a tabela", 6, [&] {
          ArranjoGrande<int> propria;
          if (c.cobraAntes) propria = ArranjoGrande<int>(10, &orcamento);
          return Celulas(12, 7);
        });
      } catch (const std::bad_alloc&) {
        falhou = true;
      }
    }
    EXPECT_TRUE(falhou) << c.nome;
    EXPECT_FALSE(alargada.Pronta()) << c.nome;
    EXPECT_EQ(alargada.Colunas(), 0) << c.nome;
    EXPECT_EQ(orcamento.Mapeado(), 32u) << c.nome;
  }
}
