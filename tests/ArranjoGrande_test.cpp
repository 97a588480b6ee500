// The run's memory account and the large arrays that charge it.

#include "ArranjoGrande.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apoio.h"

constexpr std::size_t MiB = std::size_t{1} << 20;

// What an array maps, by its size and its kind: a heap block with its header in units of 16
// bytes below 64 KiB, whole pages of 4 KiB from there, and of 2 MiB for large pages from 2 MiB.
TEST(OrcamentoMemoria, WhatAnArrayMapsIsRoundedAsTheKernelAndTheHeapRoundIt) {
  struct Caso {
    std::size_t bytes;
    Mapa mapa;
    std::size_t mapeados;
  } casos[] = {
      {0, Mapa::grandes, 0},
      {1, Mapa::grandes, 32},
      {400, Mapa::grandes, 416},
      {65535, Mapa::grandes, 65552},
      {65536, Mapa::grandes, 65536},
      {65537, Mapa::grandes, 69632},
      {2 * MiB - 1, Mapa::grandes, 2 * MiB},
      {2 * MiB, Mapa::grandes, 2 * MiB},
      {2 * MiB + 1, Mapa::grandes, 4 * MiB},
      {2 * MiB + 1, Mapa::pequenas, 2 * MiB + 4096},
      {2 * MiB + 1, Mapa::povoada, 2 * MiB + 4096},
      {SIZE_MAX, Mapa::grandes, SIZE_MAX & ~(2 * MiB - 1)},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(OrcamentoMemoria::Mapeados(c.bytes, c.mapa), c.mapeados) << c.bytes;
  }
}

// An array charges what it maps when it is made and gives it back when it goes; the account
// keeps the most charged at once.
TEST(ArranjoGrande, ChargesWhatItMapsAndGivesItBack) {
  OrcamentoMemoria conta(100 * MiB + OrcamentoMemoria::folga);
  EXPECT_EQ(conta.Sala(), 100 * MiB);
  {
    ArranjoGrande<int> pequeno(100, &conta);  // 400 bytes of the heap
    EXPECT_EQ(conta.Mapeado(), 416u);
    ArranjoGrande<int> grande(600000, &conta);  // 2400000 bytes, in two large pages
    EXPECT_EQ(conta.Mapeado(), 416u + 4 * MiB);
    ArranjoGrande<int, Mapa::pequenas> esparso(600000, &conta);  // 586 pages of 4 KiB
    EXPECT_EQ(conta.Mapeado(), 416u + 4 * MiB + 586 * 4096);
    ArranjoGrande<int> movido(std::move(grande));
    EXPECT_EQ(conta.Mapeado(), 416u + 4 * MiB + 586 * 4096) << "a move charges nothing";
    EXPECT_TRUE(grande.empty());
  }
  EXPECT_EQ(conta.Mapeado(), 0u);
  EXPECT_EQ(conta.Pico(), 416u + 4 * MiB + 586 * 4096);
}

// An array that does not fit is refused with the whole need and the room, and charges nothing.
TEST(ArranjoGrande, AnArrayThatDoesNotFitIsRefusedWithTheWholeNeed) {
  OrcamentoMemoria conta(5 * MiB + OrcamentoMemoria::folga);
  ArranjoGrande<int> dentro(600000, &conta);  // 4 MiB
  try {
    ArranjoGrande<int> fora(600000, &conta);
    ADD_FAILURE() << "8 MiB fitted in 5";
  } catch (const MemoriaInsuficiente& falta) {
    EXPECT_STREQ(falta.what(), "a execução precisa de 8 MiB em tudo e há 5 MiB disponíveis");
  }
  EXPECT_EQ(conta.Mapeado(), 4 * MiB);
  EXPECT_THROW(ArranjoGrande<int>(SIZE_MAX / 2), std::bad_array_new_length);
}

// A large array lies on a boundary of a large page, all 0 bytes, and every cell can be written.
TEST(ArranjoGrande, ALargeArrayIsAlignedZeroedAndWritable) {
  ArranjoGrande<std::uint64_t> a(300000);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % (2 * MiB), 0u);
  std::size_t naoZero = 0;
  for (std::uint64_t x : a) naoZero += x != 0;
  EXPECT_EQ(naoZero, 0u);
  for (std::size_t i = 0; i < a.size(); i++) a[i] = i;
  EXPECT_EQ(a[299999], 299999u);
  const ArranjoGrande<int> cheio(5, 7);
  EXPECT_EQ(std::vector<int>(cheio.begin(), cheio.end()), std::vector<int>(5, 7));
}

// Shrinking keeps the cells below the new size and gives back the whole pages past them.
TEST(ArranjoGrande, ShrinkingKeepsTheCellsAndGivesBackWholePages) {
  OrcamentoMemoria conta;
  ArranjoGrande<int> a(1200000, &conta);  // 4800000 bytes: 3 large pages
  for (std::size_t i = 0; i < a.size(); i++) a[i] = static_cast<int>(i);
  EXPECT_EQ(conta.Mapeado(), 6 * MiB);
  a.Encolhe(600000);  // 2400000 bytes: 2 large pages stay
  EXPECT_EQ(a.size(), 600000u);
  EXPECT_EQ(conta.Mapeado(), 4 * MiB);
  EXPECT_EQ(a[599999], 599999);
  ArranjoGrande<int, Mapa::pequenas> b(20000, &conta);  // 80000 bytes: 20 pages of 4 KiB
  b.Encolhe(1025);                                      // 4100 bytes: 2 pages
  EXPECT_EQ(conta.Mapeado(), 4 * MiB + 8192);
  b.Encolhe(0);
  EXPECT_EQ(conta.Mapeado(), 4 * MiB);
  ArranjoGrande<int> c(10, &conta);  // a heap block is kept whole
  c.Encolhe(1);
  EXPECT_EQ(conta.Mapeado(), 4 * MiB + 64);
}

// A charge held by an object is given back when it goes; one that does not fit is refused.
TEST(CobrancaMemoria, AChargeLastsAsLongAsItsObject) {
  OrcamentoMemoria conta(2 * MiB + OrcamentoMemoria::folga);
  {
    const CobrancaMemoria bloco(&conta, MiB, "a leitura");
    EXPECT_EQ(conta.Mapeado(), MiB);
    EXPECT_THROW(CobrancaMemoria(&conta, 2 * MiB, "a leitura"), MemoriaInsuficiente);
  }
  EXPECT_EQ(conta.Mapeado(), 0u);
}

// An array whose pages are all mapped at once maps the array's pages, and no more, not even for
// a moment: 25 pages for 100000 bytes, not a large page's worth beside them. The process's
// peak is reset first, so that its growth is the array's.
TEST(ArranjoGrande, APopulatedArrayMapsItsOwnPagesAlone) {
  const bool zerado = ZeraPicoDoProcesso();
  const std::size_t antes = StatusDoProcesso("VmRSS");
  if (!zerado || antes == 0) GTEST_SKIP() << "the peak resident memory cannot be reset or read";
  const ArranjoGrande<char, Mapa::povoada> a(100000);
  const std::size_t pico = StatusDoProcesso("VmHWM");
  EXPECT_GE(pico, antes + 100000);
  EXPECT_LT(pico, antes + 100000 + 512 * 1024);
}
