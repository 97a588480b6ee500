#ifndef QUILVAR_CACHELINHA_H
#define QUILVAR_CACHELINHA_H

// The search's cache of every row: what a move reads of each of its exact neighbours' rows and
// what a selection reads of every row of a block, the bits of the rows kept exact, and the rows
// waiting for a scan.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "PaginasGrandes.h"

// What a move reads of each of its neighbours' rows, and what a selection reads of every row
// of a block, kept together in 8 bytes, which every vertex pays for and the first scan writes:
// one line of memory for each row costs far less than one for each field, as in arrays of their
// own, which the rows of counts that a move also touches push out of the nearest cache. The
// vertex's own colour is read from the working colouring, and the flags share a word with the
// count. A row's state before its first scan is all 0 bytes: no tabu entry, no flag.
struct CacheLinha {
  int tabuAte;  // >= every entry of the row of the tabu matrix; 0 while it has none
  // The neighbours holding the vertex's colour, at the last scan: no more than the distinct
  // neighbours that a vertex may have, 2^29 - 1.
  unsigned proprios : 29;
  unsigned solo : 1;     // Solo(v) when the row was last scanned: it changes only with a change
                         // that marks the row for a scan
  unsigned suja : 1;     // 1 when v is in sujas
  unsigned listada : 1;  // 1 when v is in the rows with a tabu entry in force
};
static_assert(sizeof(CacheLinha) == 8);
static_assert(std::is_trivial_v<CacheLinha>, "the cache comes zeroed, without a pass to write it");

// The best move of a row kept exact: read and written only while the row is, which its scan
// decides and then writes. Apart from CacheLinha, in zero pages of 4 KiB: most rows are never
// kept exact (only those with a tabu entry in force, or every row in class L), and their pages
// are never written, where the first scan would write them all beside the rest of the cache.
struct MelhorDaLinha {
  int melhorCor;  // the cached best move's colour, -1 for no admissible move
  int chave;      // the key of that move, INT_MAX for none
};

class CacheLinhas {
 private:
  // In large pages, as the arrays of a large graph: a move reads its neighbours' rows anywhere.
  // Zeroed: the first scan, which reaches every row, is the first to write them.
  VetorGrandeZerado<CacheLinha> linhas;  // [0,n)
  VetorEsparsoZerado<MelhorDaLinha>
      melhores;  // the best move of row v, while it is kept exact [0,n)
  // Bit v set when the move in linhas[v] is kept exact: the row has a tabu entry in force, or
  // is in class L. Apart from the rest of the cache, so that the walk over a hub's many
  // neighbours, most of them not exact, reads one bit and the colour of each.
  std::vector<std::uint64_t> exatas;  // [0,ceil(n/64))
  std::vector<int> sujas;             // rows whose cache must be scanned again before a selection
  bool tudoSujo = true;               // no row has been scanned yet

 public:
  explicit CacheLinhas(int n)
      : linhas(static_cast<std::size_t>(n)),
        melhores(static_cast<std::size_t>(n)),
        exatas((static_cast<std::size_t>(n) + 63) / 64, 0) {}

  CacheLinha& operator[](int v) { return linhas[v]; }
  const CacheLinha& operator[](int v) const { return linhas[v]; }
  MelhorDaLinha& Melhor(int v) {
    assert(Exata(v));
    return melhores[v];
  }
  const MelhorDaLinha& Melhor(int v) const {
    assert(Exata(v));
    return melhores[v];
  }

  bool Exata(int v) const { return (exatas[static_cast<std::size_t>(v) / 64] >> (v % 64)) & 1; }
  void FazExata(int v, bool exata) {
    const std::uint64_t bit = std::uint64_t{1} << (v % 64);
    std::uint64_t& palavra = exatas[static_cast<std::size_t>(v) / 64];
    palavra = exata ? palavra | bit : palavra & ~bit;
  }

  // Row v waits for a scan; false when it already did.
  bool MarcaSuja(int v) {
    if (linhas[v].suja) return false;
    linhas[v].suja = 1;
    sujas.push_back(v);
    return true;
  }

  // Room for `mais` rows more waiting for a scan, so that marking them allocates nothing; taken
  // as a growing vector takes it.
  void Reserva(std::size_t mais) {
    const std::size_t precisa = std::min(linhas.size(), sujas.size() + mais);
    if (precisa > sujas.capacity()) sujas.reserve(std::max(precisa, 2 * sujas.capacity()));
  }

  bool TudoSujo() const { return tudoSujo; }
  const std::vector<int>& Sujas() const { return sujas; }

  // Every row waiting for a scan has been scanned.
  void Escaneadas() {
    tudoSujo = false;
    for (int v : sujas) linhas[v].suja = 0;
    sujas.clear();
  }
};

#endif
