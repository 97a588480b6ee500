#ifndef QUILVAR_MEMORIAGRAFO_H
#define QUILVAR_MEMORIAGRAFO_H

// What a graph and its search take in memory, as libstdc++ lays them out on 64 bits: the
// figures that the memory guard weighs before each stage of a run.

#include <cstddef>

#include "EstadoBusca.h"
#include "Memoria.h"

// The arrays sized by the vertex count, at the most that they hold at once in a run:
// - of the graph, 38: the colouring, the degrees, the identity, the colours used and the
//   shuffle (4 each), the 64-bit offsets of the rows (8), the marks of the entries and the class
//   stamps (1 each), and the uncoloured vertices (4, up to 8 as they grow by doubling);
// - of the search, 44: the working colouring (4), the cache of each row (24), the row values
//   (8), and the rows waiting for a scan (4, up to 8 as they grow by doubling);
// - of the colours, 40: at most n + 1 entries of 20 bytes (the holders, their sums, the slot
//   of each colour, the colour of each slot), but the first three grow by doubling when the
//   search brings a colour into use, to 2n entries, and each doubling holds the old array with
//   the new one for a moment;
// and a byte for the blocks of 64 rows and the bits of the colours without holder.
inline constexpr std::size_t bytesPorVertice = 123;
// A member of a neighbour set: its int in the rows.
inline constexpr std::size_t bytesPorMembro = sizeof(int);
// An edge line while reading goes on: its two ends.
inline constexpr std::size_t bytesPorLinhaDeAresta = 8;

// What a graph of n vertices takes before its first edge.
inline std::size_t BytesPorVertices(int n) {
  return ProdutoSaturado(static_cast<std::size_t>(n), bytesPorVertice);
}

// What reading has added to a graph of n vertices when there is room for `linhasDeAresta` edge
// lines.
inline std::size_t BytesDaLeitura(int n, std::size_t linhasDeAresta) {
  (void)n;
  return ProdutoSaturado(linhasDeAresta, bytesPorLinhaDeAresta);
}

// What sorting `linhas` edge lines into rows takes at its peak, beside what reading has taken
// (BytesDaLeitura with the room for `linhasComEspaco` lines): both ends of every line in the new
// rows, and two arrays of n + 1 offsets.
inline std::size_t BytesDaConsolidacao(int n, std::size_t linhasComEspaco, std::size_t linhas) {
  const std::size_t offsets =
      ProdutoSaturado(static_cast<std::size_t>(n) + 1, 2 * sizeof(std::size_t));
  return SomaSaturada(
      SomaSaturada(BytesDaLeitura(n, linhasComEspaco), ProdutoSaturado(linhas, 2 * sizeof(int))),
      offsets);
}

// What a consolidated graph of n vertices, `membros` distinct members and colour bound
// maiorCor adds, with its colouring, to the graph as constructed: every member, and the
// search's tables at the least width that any colouring gives them. Their true
// width is known, and weighed, once the initial colouring has counted its colours, and again
// whenever the search widens them.
inline std::size_t BytesNecessarios(int n, std::size_t membros, int maiorCor) {
  const std::size_t adjacencia = ProdutoSaturado(membros, bytesPorMembro);
  const int largura = EstadoBusca::LarguraInicial(1, maiorCor);
  return SomaSaturada(adjacencia, EstadoBusca::BytesDasTabelas(n, largura));
}

#endif
