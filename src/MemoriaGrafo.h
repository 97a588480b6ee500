#ifndef QUILVAR_MEMORIAGRAFO_H
#define QUILVAR_MEMORIAGRAFO_H

// What a graph and its search take in memory, as libstdc++ lays them out on 64 bits: the
// figures that the memory guard weighs before each stage of a run.

#include <algorithm>
#include <cstddef>

#include "ColunasCor.h"
#include "Memoria.h"

// The arrays sized by the vertex count, at the most that they hold at once in a run:
// - of the graph, 17: the colouring and the degrees (4 each), the 64-bit offsets of the rows
//   (8), and the marks of the entries (1); the identity is held as its bounds, and the colours
//   used, one int a colour, come from zero pages of which a run writes only those of its
//   colours. The initial colouring's own arrays, the shuffle, the uncoloured vertices in its
//   order and the places of the leaves (4 each), the class stamps (1) and the bits of the
//   leaves, are given back before the search makes its arrays, and are fewer bytes than those;
// - of the search, 32: the working colouring (4), the cache of each row and its best move (8
//   each; the best move in zero pages, written only for the rows kept exact), and the levels
//   of the rows with their lists (12); the rows waiting for a scan are those of one move whose
//   own colour's count it changed, not a share of n;
// and two bytes for the blocks of 16 rows and the bits of the colours without holder and of the
// rows kept exact. The arrays by colour follow the colours, not the vertices: they are weighed
// with the counts, by their width (ColunasCor::BytesDasTabelas).
inline constexpr std::size_t bytesPorVertice = 51;
// A member of a neighbour set: its int in the rows.
inline constexpr std::size_t bytesPorMembro = sizeof(int);
// What the graph as built has written per vertex before its first edge: the colouring and the
// degrees (4 each), and the marks of the entries (1).
inline constexpr std::size_t bytesPorVerticeConstruido = 9;
// An edge line while reading goes on: its two ends.
inline constexpr std::size_t bytesPorLinhaDeAresta = 8;
// An edge line while it is sorted into rows: the line, and its two ends in the new rows.
inline constexpr std::size_t bytesPorLinhaOrdenada = bytesPorLinhaDeAresta + 2 * sizeof(int);

// What a graph of n vertices takes over its whole run, per vertex.
inline std::size_t BytesPorVertices(int n) {
  return ProdutoSaturado(static_cast<std::size_t>(n), bytesPorVertice);
}

// What sorting `linhas` edge lines into rows takes at its peak, the lines included: the lines,
// both ends of every line in the new rows, and the offsets of each row's next place that the
// second sort of rows out of order takes, with the old offsets too when rows are there already
// (`temLinhas`). The new offsets are the rows' own, counted per vertex, and are their own next
// places while the lines are sorted.
inline std::size_t BytesDaConsolidacao(int n, std::size_t linhas, bool temLinhas) {
  const std::size_t offsets =
      ProdutoSaturado(static_cast<std::size_t>(n) + 1, (temLinhas ? 2 : 1) * sizeof(std::size_t));
  return SomaSaturada(ProdutoSaturado(linhas, bytesPorLinhaOrdenada), offsets);
}

// What the search's counts of a graph of n vertices and colour bound maiorCor take at the least
// width that any colouring gives them (the tabu matrix costs nothing until a vertex moves). Their
// true width is known, and weighed, once the initial colouring has counted its colours, and again
// whenever the search widens them. The least is that of a table of a row per vertex, or that of
// the index of the rows alone, with no row in the table (ColunasCor::Forma), whichever is less:
// the least any shape of the table gives, so that no run that fits is refused here.
inline std::size_t BytesNecessarios(int n, int maiorCor) {
  const int largura = ColunasCor::LarguraInicial(1, maiorCor);
  const std::size_t celula = ColunasCor::BytesPorCelula(maiorCor);
  return std::min(ColunasCor::BytesDasTabelas(n, largura, celula),
                  ColunasCor::Forma{0, 1}.Bytes(n, largura, celula));
}

// What a run on a graph whose problem line gives n vertices and `linhas` edge lines needs at its
// peak, for a scheduler that starts runs side by side only while their needs fit together. The
// lines are taken as all distinct and of two different ends, the most that they can take.
inline std::size_t NecessidadeDoCabecalho(int n, std::size_t linhas) {
  const std::size_t membros = ProdutoSaturado(linhas, 2 * bytesPorMembro);
  return SomaSaturada(SomaSaturada(BytesPorVertices(n), membros),
                      BytesDaConsolidacao(n, linhas, false));
}

#endif
