#ifndef QUILVAR_CONTAGEMVIZINHOS_H
#define QUILVAR_CONTAGEMVIZINHOS_H

// The first count of the neighbour colour counts, from the initial colouring: a method of
// ColunasCorDe, included by ColunasCor.h after the class.

#include <cstddef>
#include <vector>

#include "ColunasCor.h"

// The neighbour colour counts of the colouring `cores`, colour c in slot c for c below
// `colunas`; returns the conflicting edges.
// The neighbours' colours are read anywhere in `cores`: in a large graph each is fetched a
// few members ahead, across the ends of the rows. A row at least as long as the colours is
// counted in `copias` partial counts, member k into copy k % copias, and summed: one count
// raised again and again would have each increment wait for the one before it. Each
// conflicting edge is counted at both ends.
template <class Celula>
template <class Cores>
inline int ColunasCorDe<Celula>::ContaVizinhos(const AdjacenciaPlana& adjacencia,
                                               const Cores& cores, int colunasUsadas) {
  constexpr std::size_t adiante = 16;
  constexpr std::size_t copias = 4;
  const bool buscaAdiante = cores.size() >= (std::size_t{1} << 18);
  const std::size_t membros = adjacencia.vizinhos.size();
  const int* const vizinhos = adjacencia.vizinhos.data();
  const std::size_t colunas = static_cast<std::size_t>(colunasUsadas);
  std::vector<int> parciais(copias * colunas);
  long long pontasEmConflito = 0;
  for (int v = 0; v < numVertice; v++) {
    const std::size_t de = adjacencia.inicio[v], ate = adjacencia.inicio[v + 1];
    if (!TemLinha(v)) {
      for (std::size_t k = de; k < ate; k++) {
        if (buscaAdiante && k + adiante < membros) {
          __builtin_prefetch(&cores[vizinhos[k + adiante]]);
        }
        pontasEmConflito += cores[vizinhos[k]] == cores[v];
      }
      continue;
    }
    Celula* linha = Linha(v);
    // In a large graph the fetches ahead come first, but a hub's row, as long as many times
    // the colours, is counted in copies all the same: most of its members may hold one colour.
    if (ate - de < colunas || (buscaAdiante && ate - de < 64 * colunas)) {
      for (std::size_t k = de; k < ate; k++) {
        if (buscaAdiante && k + adiante < membros) {
          __builtin_prefetch(&cores[vizinhos[k + adiante]]);
        }
        linha[cores[vizinhos[k]]]++;
      }
    } else {
      std::fill(parciais.begin(), parciais.end(), 0);
      std::size_t k = de;
      for (; k + copias <= ate; k += copias) {
        if (buscaAdiante && k + adiante < membros) {
          __builtin_prefetch(&cores[vizinhos[k + adiante]]);
        }
        for (std::size_t j = 0; j < copias; j++) parciais[j * colunas + cores[vizinhos[k + j]]]++;
      }
      for (; k < ate; k++) linha[cores[vizinhos[k]]]++;
      for (std::size_t c = 0; c < colunas; c++) {
        for (std::size_t j = 0; j < copias; j++) linha[c] += parciais[j * colunas + c];
      }
    }
    pontasEmConflito += linha[cores[v]];
  }
  return static_cast<int>(pontasEmConflito / 2);
}

#endif
