// The row scans, in one pass and in two, against their definition slot by slot.

#include "VarreduraLinha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

// The best slot of a row as the scans define it, slot by slot: the least key over the slots in
// use, not the row's own and not tabu, and the lowest colour of that key; INT_MAX for none.
int MelhorDireto(const std::vector<int>& contagem, const std::vector<int>& corDoSlot, int proprio,
                 int solo, const std::vector<int>* tabu, int iter, int& cor) {
  int melhor = INT_MAX;
  cor = INT_MAX;
  for (std::size_t j = 0; j < contagem.size(); j++) {
    const int c = corDoSlot[j];
    if (c < 0 || static_cast<int>(j) == proprio) continue;
    if (tabu != nullptr && (*tabu)[static_cast<std::size_t>(c)] > iter) continue;
    const int chave = 4 * contagem[j] + 1 - (contagem[j] == 0 ? solo : 0);
    if (chave < melhor || (chave == melhor && c < cor)) {
      melhor = chave;
      cor = c;
    }
  }
  return melhor;
}

}  // namespace

// A row worked by hand: slots 0..4 hold colours 3, free, 0, 5, 1 with 2, 0, 1, 0, 0
// neighbours; the row's own colour is in slot 2. Colours 5 and 1 have no neighbour (key 1, or
// 0 for a sole holder); the lowest of them, 1, wins unless it is tabu.
TEST(VarreduraLinha, AHandWorkedRow) {
  const int contagem[] = {2, 0, 1, 0, 0};
  const int corDoSlot[] = {3, -1, 0, 5, 1};
  int tabu[6] = {0, 0, 0, 0, 0, 0};
  struct Caso {
    int solo, tabuDe1, chave, cor;
  } casos[] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 9, 1, 5}, {1, 9, 0, 5}};
  for (const Caso& c : casos) {
    tabu[1] = c.tabuDe1;
    for (bool compacto : {false, true}) {
      int cor = -7;
      const int chave =
          compacto ? MelhorDosSlotsCompacto(contagem, corDoSlot, 5, 2, c.solo, tabu, 4, cor)
                   : MelhorDosSlots(contagem, corDoSlot, 5, 2, c.solo, tabu, 4, cor);
      EXPECT_EQ(chave, c.chave) << compacto << " solo " << c.solo << " tabu " << c.tabuDe1;
      EXPECT_EQ(cor, c.cor) << compacto << " solo " << c.solo << " tabu " << c.tabuDe1;
    }
  }
}

// Both scans against the slot-by-slot definition on random rows: counts and colours up to the
// compact scan's limits, free slots, the own slot, sole holders, tabu rows and none, and rows with
// nothing admissible.
TEST(VarreduraLinha, BothScansEqualTheDefinitionOnRandomRows) {
  std::mt19937 sorteio(11);
  for (int vez = 0; vez < 3000; vez++) {
    const int usados = static_cast<int>(sorteio() % 40);
    // Every fourth row spreads its colours up to the compact scan's limit.
    const int cores = vez % 4 == 1 ? maisCoresCompacto : usados + 5;
    std::vector<int> contagem(static_cast<std::size_t>(usados)), corDoSlot(contagem.size());
    std::vector<int> livres(static_cast<std::size_t>(cores));
    for (int c = 0; c < cores; c++) livres[static_cast<std::size_t>(c)] = c;
    std::shuffle(livres.begin(), livres.end(), sorteio);
    const bool grandes = vez % 3 == 0;
    for (std::size_t j = 0; j < contagem.size(); j++) {
      contagem[j] = grandes ? static_cast<int>(sorteio() % (maisVizinhosCompacto + 1))
                            : static_cast<int>(sorteio() % 4);
      corDoSlot[j] = sorteio() % 5 == 0 ? -1 : livres[j];
      if (corDoSlot[j] < 0) contagem[j] = 0;
    }
    std::vector<int> tabu(static_cast<std::size_t>(cores));
    for (int& t : tabu) t = static_cast<int>(sorteio() % 12);
    const bool comTabu = sorteio() % 2 == 0;
    const int proprio = usados == 0 ? -1 : static_cast<int>(sorteio() % usados);
    const int solo = static_cast<int>(sorteio() % 2);
    const int iter = 6;
    int corEsperada;
    const int esperada = MelhorDireto(contagem, corDoSlot, proprio, solo, comTabu ? &tabu : nullptr,
                                      iter, corEsperada);
    for (bool compacto : {false, true}) {
      int cor = -7;
      const int* const linhaTabu = comTabu ? tabu.data() : nullptr;
      const int chave = compacto ? MelhorDosSlotsCompacto(contagem.data(), corDoSlot.data(), usados,
                                                          proprio, solo, linhaTabu, iter, cor)
                                 : MelhorDosSlots(contagem.data(), corDoSlot.data(), usados,
                                                  proprio, solo, linhaTabu, iter, cor);
      ASSERT_EQ(chave, esperada) << "row " << vez << (compacto ? ", compact" : "");
      ASSERT_EQ(cor, corEsperada) << "row " << vez << (compacto ? ", compact" : "");
    }
  }
}

// The lowest colour in use that no neighbour holds, the row's own left out: a row worked by
// hand, slots 0..5 holding colours 4, free, 2, 6, 1, 3 with 0, 0, 1, 0, 0, 2 neighbours.
TEST(VarreduraLinha, LowestColourFreeOfTheNeighbours) {
  const int contagem[] = {0, 0, 1, 0, 0, 2};
  const int corDoSlot[] = {4, -1, 2, 6, 1, 3};
  struct Caso {
    int usados, propria, cor;
  } casos[] = {
      {6, 2, 1},        // colours 4, 6 and 1 are free of the neighbours
      {6, 1, 4},        // the row's own colour 1 is left out
      {4, 3, 4},        // the slots past `usados` are not read
      {1, 4, INT_MAX},  // the one free colour is the row's own
      {0, 0, INT_MAX},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(MenorCorLivreDosVizinhos(contagem, corDoSlot, c.usados, c.propria), c.cor)
        << c.usados << " slots, own colour " << c.propria;
  }
}
