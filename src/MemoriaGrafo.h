#ifndef QUILVAR_MEMORIAGRAFO_H
#define QUILVAR_MEMORIAGRAFO_H

// What the stages of a run map, each worked out by the rooms that will map it, from their
// sizes and by the account's own rounding (OrcamentoMemoria::Mapeados): a reader compares them
// with the room before a stage starts, so that a run that cannot go on is refused at once, with
// its whole need, rather than stopped by an array halfway through.
//
// Beyond the graph as built (the colouring, the degrees and the marks of the entries), a run
// maps in turn:
// - the edge lines as they are read, then the rows that they are sorted into, beside the lines
//   and the rows that were there before (BytesDaOrdenacao);
// - the rows, and beside them the class step's arrays and its shuffles (PassoDeClasse::Bytes),
//   given back before the search makes its own (BytesDaBusca).
// The peak is the largest of the two; a stage's own arrays are charged as they are made, so
// that the account's figure is what the run maps.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

#include "AdjacenciaPlana.h"
#include "ColunasCor.h"
#include "EntradasGrafo.h"
#include "EstadoBusca.h"
#include "IndiceLinhas.h"
#include "Memoria.h"
#include "PassoDeClasse.h"

// What the graph of n vertices maps as it is built: its colouring and degrees, and the marks of
// its entries. The colours used, in zero pages, write the pages of the colours in use alone.
inline std::size_t BytesDaBase(int n) {
  const std::size_t vertices = static_cast<std::size_t>(n);
  return SomaSaturada(ProdutoSaturado(ArranjoGrande<int>::Bytes(vertices), 2),
                      EntradasGrafo::Bytes(n));
}

// What the search of n vertices maps at the least that any colouring and any rows give it: no
// vertex with a row of counts, only the index of the rows.
inline std::size_t BytesDaMenorBusca(int n) {
  return BytesDaBusca(n, ColunasCor::Forma{0, 1}, 1, 1);
}

// What the colouring of n vertices maps at its least beside the rows: the class step, or the
// search at the least that any colouring gives it, whichever is more. The search's true tables
// are weighed when the initial colouring has counted its colours.
inline std::size_t BytesDaColoracao(int n) {
  return std::max(PassoDeClasse::Bytes(n), BytesDaMenorBusca(n));
}

// What the rest of a run maps at its peak beyond the graph as built, with `linhas` edge lines
// in all to sort into rows of `membros` members (and whether there are rows, `temLinhas`): the
// sort, or the rows with the colouring at its least, whichever is more.
inline std::size_t BytesDoResto(int n, std::size_t linhas, std::size_t membros, bool temLinhas) {
  const std::size_t vertices = static_cast<std::size_t>(n);
  const std::size_t linhasFeitas =
      BytesDasLinhas(vertices, SomaSaturada(ProdutoSaturado(linhas, 2), membros));
  return std::max(BytesDaOrdenacao(vertices, linhas, membros, temLinhas),
                  SomaSaturada(linhasFeitas, BytesDaColoracao(n)));
}

// What any run on n vertices maps at its least: the graph as built, the offsets of its rows,
// and its colouring at its least beside them.
inline std::size_t MenorNecessidade(int n) {
  return SomaSaturada(BytesDaBase(n), BytesDoResto(n, 0, 0, false));
}

// What a run on a graph whose problem line gives n vertices and `linhas` edge lines maps at its
// peak, the graph as built included, for a scheduler that starts runs side by side only while
// their needs fit together. The lines are taken as all distinct and of two different ends, the
// most that they can take; the search's counts, whose width the colouring decides, at the
// most that m edges allow: k colours of the class step are joined two by two, so k(k-1)/2 <= m,
// and a vertex has a row of them only beyond an eighth of the width, which 16m / width
// vertices at most pass; and the arrays that a search charges as it first writes them, at the
// most that they may take. A search that widens its counts past that weighs them then, against
// the room that the run found.
inline std::size_t NecessidadeDoCabecalho(int n, std::size_t linhas) {
  const double arestas = static_cast<double>(linhas);
  const auto cores = static_cast<std::size_t>((1 + std::sqrt(1 + 8 * arestas)) / 2);
  const int maiorCor =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), SomaSaturada(linhas, 1)));
  const int largura = ColunasCor::LarguraInicial(
      static_cast<int>(std::min<std::size_t>(cores, static_cast<std::size_t>(maiorCor))), maiorCor);
  const std::size_t celulas =
      std::min(ProdutoSaturado(static_cast<std::size_t>(n), static_cast<std::size_t>(largura)),
               ProdutoSaturado(linhas, 16));
  const std::size_t contagens = SomaSaturada(
      ColunasCor::BytesDasTabelas(1, static_cast<int>(std::min<std::size_t>(celulas, INT_MAX)),
                                  ColunasCor::BytesPorCelula(maiorCor)),
      IndiceLinhas::Bytes(n));
  const std::size_t aoEscrever =
      SomaSaturada(CacheLinhas::BytesAoMaximo(n) - CacheLinhas::Bytes(n),
                   NiveisLinhas::BytesLigadas(n) - NiveisLinhas::Bytes(n));
  return SomaSaturada(SomaSaturada(BytesDaBase(n), BytesDoResto(n, linhas, 0, false)),
                      SomaSaturada(contagens, aoEscrever));
}

#endif
