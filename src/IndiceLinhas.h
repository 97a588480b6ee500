#ifndef QUILVAR_INDICELINHAS_H
#define QUILVAR_INDICELINHAS_H

// Which vertices have a row in a table that holds the rows of some vertices only, and where
// each row lies: a bit per vertex, and per word of 64 bits the rows of the vertices below it.
// A row's place is the rows before its word plus the bits set below it in the word.
//
// 12 bytes per 64 vertices, against 4 bytes a vertex for an array of places: small enough to
// stay in cache on a large graph, where a move reads it for neighbours anywhere.

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ArranjoGrande.h"

class IndiceLinhas {
 private:
  ArranjoGrande<std::uint64_t> bits;  // bit v % 64 of word v / 64: v has a row [0,(n+63)/64)
  ArranjoGrande<int> antes;           // the rows of the vertices below 64 w [0,(n+63)/64)

 public:
  // What the index of n vertices takes.
  static std::size_t Bytes(int n) {
    const std::size_t palavras = (static_cast<std::size_t>(n) + 63) / 64;
    return SomaSaturada(ArranjoGrande<std::uint64_t>::Bytes(palavras),
                        ArranjoGrande<int>::Bytes(palavras));
  }

  // The index of n vertices, v having a row when temLinha(v), charged to `conta`; returns the
  // rows.
  template <class TemLinha>
  int Monta(int n, TemLinha temLinha, OrcamentoMemoria* conta = nullptr) {
    const std::size_t palavras = (static_cast<std::size_t>(n) + 63) / 64;
    bits = ArranjoGrande<std::uint64_t>(palavras, conta);
    antes = ArranjoGrande<int>(palavras, conta);
    int linhas = 0;
    for (std::size_t p = 0; p < palavras; p++) {
      antes[p] = linhas;
      const int de = static_cast<int>(p * 64);
      const int ate = n - de < 64 ? n : de + 64;
      std::uint64_t palavra = 0;
      for (int v = de; v < ate; v++) palavra |= std::uint64_t{temLinha(v)} << (v - de);
      bits[p] = palavra;
      linhas += std::popcount(palavra);
    }
    return linhas;
  }

  // Whether there is no index: the index of no vertex, which a table of every row has.
  bool Vazio() const { return bits.empty(); }

  bool Tem(int v) const { return (bits[static_cast<std::size_t>(v) / 64] >> (v % 64)) & 1; }

  // The place of v's row, which it has: the rows of the vertices below v.
  int Posicao(int v) const {
    assert(Tem(v));
    const std::size_t p = static_cast<std::size_t>(v) / 64;
    const std::uint64_t abaixo = bits[p] & ((std::uint64_t{1} << (v % 64)) - 1);
    return antes[p] + std::popcount(abaixo);
  }
};

#endif
