#ifndef QUILVAR_VARREDURALINHA_H
#define QUILVAR_VARREDURALINHA_H

// The scans of one row of the search's neighbour colour counts, compiled for AVX2 and for the
// baseline and chosen when the program starts, where the compiler can do so.
//
// A row holds one count per slot; a slot holds a colour in use, or none (-1). The key of a
// colour in a row is 4 x (neighbours holding it) + 1 - (1 when the row's vertex is a sole
// holder without a conflict and no neighbour holds the colour); a colour without holder, which
// has no slot, has the key 2 - that same 1 (ChaveCor with novaCor 2).

#include <algorithm>
#include <climits>

// The key of a colour: `vizinhos` of the row's neighbours hold it, novaCor is 2 for a colour
// without holder and 1 for one in use, solo is 1 when the row's vertex is a sole holder
// without a conflict.
inline int ChaveCor(int vizinhos, int novaCor, int solo) {
  return 4 * vizinhos + novaCor - (solo & (vizinhos == 0 ? 1 : 0));
}

#if defined(QUILVAR_SEM_VARIANTES)
#define QUILVAR_VARIANTES
#elif defined(__x86_64__) && !defined(__clang__)
#define QUILVAR_VARIANTES __attribute__((target_clones("avx2", "default")))
#else
#define QUILVAR_VARIANTES
#endif

// The least key over the slots [de,ate) of a row whose counts are contagem and whose colours
// are corDoSlot; a free slot is left out. With tabu (the row of the tabu matrix, by colour),
// colours whose entry exceeds iter are left out too. INT_MAX when nothing is left.
QUILVAR_VARIANTES [[maybe_unused]] static int MenorChaveSlots(const int* contagem,
                                                              const int* corDoSlot, int de, int ate,
                                                              int solo, const int* tabu, int iter) {
  int menor = INT_MAX;
  if (tabu == nullptr) {
    for (int j = de; j < ate; j++) {
      const int chave = ChaveCor(contagem[j], 1, solo);
      menor = std::min(menor, corDoSlot[j] < 0 ? INT_MAX : chave);
    }
  } else {
    for (int j = de; j < ate; j++) {
      const int cor = corDoSlot[j];
      const int chave = ChaveCor(contagem[j], 1, solo);
      const bool fora = cor < 0 || tabu[cor < 0 ? 0 : cor] > iter;
      menor = std::min(menor, fora ? INT_MAX : chave);
    }
  }
  return menor;
}

// The lowest colour over the slots [de,ate) whose key is `chave`, as MenorChaveSlots leaves
// colours out; INT_MAX when there is none.
QUILVAR_VARIANTES [[maybe_unused]] static int CorDaChaveSlots(const int* contagem,
                                                              const int* corDoSlot, int de, int ate,
                                                              int solo, const int* tabu, int iter,
                                                              int chave) {
  int menor = INT_MAX;
  for (int j = de; j < ate; j++) {
    const int cor = corDoSlot[j];
    const bool fora = cor < 0 || (tabu != nullptr && tabu[cor < 0 ? 0 : cor] > iter);
    const bool igual = !fora && ChaveCor(contagem[j], 1, solo) == chave;
    menor = std::min(menor, igual ? cor : INT_MAX);
  }
  return menor;
}

// The first position of the least value, or -1 for an empty range. Ties go to the lowest.
QUILVAR_VARIANTES [[maybe_unused]] static int PosicaoDoMenor(const long long* valores, int tamanho,
                                                             long long& menor) {
  menor = LLONG_MAX;
  for (int i = 0; i < tamanho; i++) menor = std::min(menor, valores[i]);
  for (int i = 0; i < tamanho; i++) {
    if (valores[i] == menor) return i;
  }
  return -1;
}

#undef QUILVAR_VARIANTES

#endif
