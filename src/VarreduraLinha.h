#ifndef QUILVAR_VARREDURALINHA_H
#define QUILVAR_VARREDURALINHA_H

// The vectorised scans of one row of the search's neighbour colour counts.
//
// They are compiled for AVX2 and for the baseline and chosen when the program starts, where the
// compiler can do so.
//
// A row holds one count per slot; a slot holds a colour in use, or none (-1). The key of a
// colour in a row is 4 x (neighbours holding it) + 1 - (1 when the row's vertex is a sole
// holder without a conflict and no neighbour holds the colour); a colour without holder, which
// has no slot, has the key 2 - that same 1 (ChaveCor with parteSemPortador).

#include <algorithm>
#include <climits>
#include <cstdint>

// The part of a key for a colour in use, and for a colour without holder.
inline constexpr int parteEmUso = 1;
inline constexpr int parteSemPortador = 2;

// The key of a colour: `vizinhos` of the row's neighbours hold it, `parte` is parteSemPortador
// for a colour without holder and parteEmUso for one in use, solo is 1 when the row's vertex is
// a sole holder without a conflict. Written in masks, as the scans below need it.
inline int ChaveCor(int vizinhos, int parte, int solo) {
  return 4 * vizinhos + parte - (solo & -static_cast<int>(vizinhos == 0));
}

#if defined(QUILVAR_SEM_VARIANTES)
#define QUILVAR_VARIANTES
#elif defined(QUILVAR_VARIANTES_CLONADAS)
#define QUILVAR_VARIANTES __attribute__((target_clones("avx2", "default")))
#else
#define QUILVAR_VARIANTES
#endif

// The loops below are written without branches or conditional expressions, in masks, so that
// the compiler turns them into vector code.

// All ones when colour `cor` is left out of a scan (a free slot, -1, or a tabu colour), else 0.
inline int ForaDaVarredura(int cor, const int* tabu, int iter) {
  const int livre = cor >> 31;
  if (tabu == nullptr) return livre;
  return livre | -static_cast<int>(tabu[cor & ~livre] > iter);
}

// The least key over the slots [0,usados) of a row whose counts are contagem and whose colours
// are corDoSlot, leaving out slot `proprio` (the row's own colour) and free slots; with tabu
// (the row of the tabu matrix, by colour), also the colours whose entry exceeds iter. Returns
// the key, INT_MAX when nothing is left, and in `cor` the lowest colour of that key.
//
// Each scan is written once for every width of the counts' cells, inlined into one function of
// that width per variant: Clang makes variants of plain functions only, not of templates.
template <class Celula>
__attribute__((always_inline)) inline int MelhorDosSlotsDe(const Celula* contagem,
                                                           const int* corDoSlot, int usados,
                                                           int proprio, int solo, const int* tabu,
                                                           int iter, int& cor) {
  int menor = INT_MAX;
  if (tabu == nullptr) {
    for (int j = 0; j < usados; j++) {
      const int fora = (corDoSlot[j] >> 31) | -static_cast<int>(j == proprio);
      menor = std::min(menor, ChaveCor(contagem[j], 1, solo) | (fora & INT_MAX));
    }
  } else {
    for (int j = 0; j < usados; j++) {
      const int fora = ForaDaVarredura(corDoSlot[j], tabu, iter) | -static_cast<int>(j == proprio);
      menor = std::min(menor, ChaveCor(contagem[j], 1, solo) | (fora & INT_MAX));
    }
  }
  int menorCor = INT_MAX;
  if (menor != INT_MAX) {
    // Only the slots of that key are left, so neither the own slot nor a tabu colour can be
    // among them unless it has the key too: those are left out again.
    for (int j = 0; j < usados; j++) {
      const int c = corDoSlot[j];
      const int fora = ForaDaVarredura(c, tabu, iter) | -static_cast<int>(j == proprio);
      const int escolhe = -static_cast<int>(ChaveCor(contagem[j], 1, solo) == menor) & ~fora;
      menorCor = std::min(menorCor, (c & escolhe) | (INT_MAX & ~escolhe));
    }
  }
  cor = menorCor;
  return menor;
}

// The most neighbours holding a colour, and the most colours, that MelhorDosSlotsCompacto
// takes: a key then fits in 15 bits and a colour in 16, and the two in one int.
inline constexpr int maisVizinhosCompacto = 8190;
inline constexpr int maisCoresCompacto = 1 << 16;
// A packed pair is the key shifted above 16 bits of colour, and must stay a positive int below
// INT_MAX, which marks a slot left out: the key of maisVizinhosCompacto neighbours, plus its
// part, fits in 15 bits, and every colour below maisCoresCompacto in 16.
static_assert(4 * maisVizinhosCompacto + parteSemPortador < (1 << 15));
static_assert(maisCoresCompacto - 1 <= 0xFFFF);

// MelhorDosSlots in one pass, for a row whose counts are at most maisVizinhosCompacto and whose
// colours are below maisCoresCompacto: each slot's key and colour are packed in one int, the
// key above, so that the least of them is the least key with the lowest colour of that key.
template <class Celula>
__attribute__((always_inline)) inline int MelhorDosSlotsCompactoDe(const Celula* contagem,
                                                                   const int* corDoSlot, int usados,
                                                                   int proprio, int solo,
                                                                   const int* tabu, int iter,
                                                                   int& cor) {
  int menor = INT_MAX;
  if (tabu == nullptr) {
    for (int j = 0; j < usados; j++) {
      const int fora = (corDoSlot[j] >> 31) | -static_cast<int>(j == proprio);
      const int par = (ChaveCor(contagem[j], 1, solo) << 16) | (corDoSlot[j] & 0xFFFF);
      menor = std::min(menor, par | (fora & INT_MAX));
    }
  } else {
    for (int j = 0; j < usados; j++) {
      const int fora = ForaDaVarredura(corDoSlot[j], tabu, iter) | -static_cast<int>(j == proprio);
      const int par = (ChaveCor(contagem[j], 1, solo) << 16) | (corDoSlot[j] & 0xFFFF);
      menor = std::min(menor, par | (fora & INT_MAX));
    }
  }
  if (menor == INT_MAX) {
    cor = INT_MAX;
    return INT_MAX;
  }
  cor = menor & 0xFFFF;
  return menor >> 16;
}

// The lowest colour of the slots [0,usados) that is in use, is not `propria` and has no
// neighbour in the row `contagem`: the colour of a row's best move in class Z. INT_MAX for none.
template <class Celula>
__attribute__((always_inline)) inline int MenorCorLivreDosVizinhosDe(const Celula* contagem,
                                                                     const int* corDoSlot,
                                                                     int usados, int propria) {
  int menor = INT_MAX;
  for (int j = 0; j < usados; j++) {
    const int c = corDoSlot[j];
    const int escolhe = -static_cast<int>(c >= 0 && c != propria && contagem[j] == 0);
    menor = std::min(menor, (c & escolhe) | (INT_MAX & ~escolhe));
  }
  return menor;
}

// The scans of one width of cells.
#define QUILVAR_VARREDURAS_DE(Celula)                                                             \
  QUILVAR_VARIANTES static int MelhorDosSlots(const Celula* contagem, const int* corDoSlot,       \
                                              int usados, int proprio, int solo, const int* tabu, \
                                              int iter, int& cor) {                               \
    return MelhorDosSlotsDe(contagem, corDoSlot, usados, proprio, solo, tabu, iter, cor);         \
  }                                                                                               \
  QUILVAR_VARIANTES static int MelhorDosSlotsCompacto(                                            \
      const Celula* contagem, const int* corDoSlot, int usados, int proprio, int solo,            \
      const int* tabu, int iter, int& cor) {                                                      \
    return MelhorDosSlotsCompactoDe(contagem, corDoSlot, usados, proprio, solo, tabu, iter, cor); \
  }                                                                                               \
  QUILVAR_VARIANTES static int MenorCorLivreDosVizinhos(                                          \
      const Celula* contagem, const int* corDoSlot, int usados, int propria) {                    \
    return MenorCorLivreDosVizinhosDe(contagem, corDoSlot, usados, propria);                      \
  }

// A unit that makes no state of some width leaves that width's scans unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
QUILVAR_VARREDURAS_DE(std::uint8_t)
QUILVAR_VARREDURAS_DE(std::uint16_t)
QUILVAR_VARREDURAS_DE(int)
#pragma GCC diagnostic pop

#undef QUILVAR_VARREDURAS_DE
#undef QUILVAR_VARIANTES

#endif
