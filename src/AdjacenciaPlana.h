#ifndef QUILVAR_ADJACENCIAPLANA_H
#define QUILVAR_ADJACENCIAPLANA_H

// The flat adjacency, as the search walks it, and its building from the edge lines: one array
// of rows, each ascending and without repeats.

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "ArestasLidas.h"
#include "ArranjoGrande.h"

// The rows' sizes as AcrescentaArestas counts them while it builds the rows, so that the largest
// degree and the vertices of few neighbours need no pass over every row. Rows made by other
// means have none.
struct GrausDasLinhas {
  static constexpr std::size_t pequenos = 64;   // the degrees counted one by one
  bool contados = false;                        // the figures are those of the rows
  std::size_t maior = 0;                        // the largest degree
  std::array<std::size_t, pequenos> comGrau{};  // vertices of degree d [0,pequenos)

  // The vertices of at most `limite` neighbours, limite < pequenos.
  std::size_t AteGrau(std::size_t limite) const {
    std::size_t soma = 0;
    for (std::size_t d = 0; d <= limite; d++) soma += comGrau[d];
    return soma;
  }
};

// The rows of a large graph are read anywhere, so they lie in large pages.
struct AdjacenciaPlana {
  // Zeroed when made, without a pass: the counting sort writes every cell, and only shrinks.
  ArranjoGrande<std::size_t> inicio;  // row v is vizinhos[inicio[v]..inicio[v+1]) [0,n]
  ArranjoGrande<int> vizinhos;        // the rows one after the other [0,members)
  GrausDasLinhas graus;               // counted by AcrescentaArestas

  // The most neighbours of any vertex.
  std::size_t MaisVizinhos() const {
    if (graus.contados) return graus.maior;
    std::size_t mais = 0;
    for (std::size_t v = 0; v + 1 < inicio.size(); v++)
      mais = std::max(mais, inicio[v + 1] - inicio[v]);
    return mais;
  }
};

// Puts the rows `linhas`, row v at [inicio[v],inicio[v+1]), in ascending order by a second
// counting sort, as the rows hold every edge at both ends: walking the rows by ascending vertex
// w, each member u of row w receives w at the end of its own row. Done when a quarter of the
// members or more lie in rows out of order of more than 16 members, which a sort would take
// longer over, and when the second array and the rows' next places can be had: else the rows
// are left as they are, and false returned.
inline bool Transpoe(const ArranjoGrande<std::size_t>& inicio, ArranjoGrande<int>& linhas) {
  const std::size_t n = inicio.size() - 1;
  std::size_t foraDeOrdem = 0;
  for (std::size_t v = 0; v < n; v++) {
    const std::size_t de = inicio[v], ate = inicio[v + 1];
    if (ate - de > 16 && !std::is_sorted(linhas.begin() + static_cast<std::ptrdiff_t>(de),
                                         linhas.begin() + static_cast<std::ptrdiff_t>(ate))) {
      foraDeOrdem += ate - de;
    }
  }
  if (foraDeOrdem < linhas.size() / 4 || foraDeOrdem == 0) return false;
  ArranjoGrande<int> ordenadas;  // every cell written by the sort
  ArranjoGrande<std::size_t> proximo;
  try {
    ordenadas = ArranjoGrande<int>(linhas.size(), linhas.Conta());
    proximo = ArranjoGrande<std::size_t>(inicio.begin(), inicio.end() - 1, inicio.Conta());
  } catch (const std::bad_alloc&) {
    return false;  // no room for a second array: each row is sorted where it is
  }
  // The rows are walked in order and their members name rows anywhere: each member's next
  // place is fetched some members ahead, and the place itself nearer.
  constexpr std::size_t adiante = 16, lugarAdiante = 8;
  const std::size_t membros = linhas.size();
  for (std::size_t w = 0; w < n; w++) {
    for (std::size_t i = inicio[w]; i < inicio[w + 1]; i++) {
      if (i + adiante < membros) __builtin_prefetch(&proximo[linhas[i + adiante]], 1);
      if (i + lugarAdiante < membros) {
        __builtin_prefetch(&ordenadas[proximo[linhas[i + lugarAdiante]]], 1);
      }
      ordenadas[proximo[static_cast<std::size_t>(linhas[i])]++] = static_cast<int>(w);
    }
  }
  linhas.swap(ordenadas);
  return true;
}

// What the rows of n vertices and `membros` members map at most.
inline std::size_t BytesDasLinhas(std::size_t n, std::size_t membros) {
  return SomaSaturada(ArranjoGrande<std::size_t>::Bytes(n + 2), ArranjoGrande<int>::Bytes(membros));
}

// What AcrescentaArestas maps at its peak, beyond the degrees, for `linhas` edge lines added to
// rows of `membros` members (0 for none yet): the lines, the new rows with both ends of each
// line, and the old rows, when there are some (`temLinhas`), until they are copied. Its second
// sort of the rows is taken only where it fits beside them (Transpoe).
inline std::size_t BytesDaOrdenacao(std::size_t n, std::size_t linhas, std::size_t membros,
                                    bool temLinhas) {
  const std::size_t novos = SomaSaturada(ProdutoSaturado(linhas, 2), membros);
  return SomaSaturada(SomaSaturada(ArestasLidas::Bytes(linhas), BytesDasLinhas(n, novos)),
                      temLinhas ? BytesDasLinhas(n, membros) : 0);
}

// Sorts the edges `pendentes` (ends from 0, repeats included, in file order) into the rows of
// `plana` by a counting sort, each row ascending and free of repeats, merging them with the rows
// already there, and adds each end to its degree in `grau`, repeats included; `pendentes` is
// given back. Returns the first vertex whose degree would pass INT_MAX, and then changes nothing;
// else -1.
[[nodiscard]] inline int AcrescentaArestas(AdjacenciaPlana& plana, ArestasLidas& pendentes,
                                           ArranjoGrande<int>& grau) {
  if (!plana.inicio.empty() && pendentes.empty()) return -1;  // every edge is in the rows
  const std::size_t n = grau.size();
  const bool temLinhas = !plana.inicio.empty();
  // The offsets are their own next places, with no second array: row v's count is kept at
  // inicio[v + 2] and summed into the start of row v at inicio[v + 1], which the fill moves on,
  // one member at a time, to the row's end, the start of row v + 1. The last entry, one past
  // the offsets, is dropped at the end.
  // The edge lines name vertices anywhere in the graph: the counter and the next place of each
  // end are fetched some lines ahead, and its place in the rows nearer, once its counter is in.
  constexpr std::size_t adiante = 16, lugarAdiante = 8;
  const std::size_t linhas = pendentes.size();
  OrcamentoMemoria* const conta = grau.Conta();
  ArranjoGrande<std::size_t> inicio(n + 2, conta);
  for (std::size_t i = 0; i < linhas; i++) {
    if (i + adiante < linhas) {
      __builtin_prefetch(&inicio[static_cast<std::size_t>(pendentes[i + adiante].first) + 2], 1);
      __builtin_prefetch(&inicio[static_cast<std::size_t>(pendentes[i + adiante].second) + 2], 1);
    }
    inicio[static_cast<std::size_t>(pendentes[i].first) + 2]++;
    inicio[static_cast<std::size_t>(pendentes[i].second) + 2]++;
  }
  for (std::size_t v = 0; v < n; v++) {
    if (inicio[v + 2] > static_cast<std::size_t>(INT_MAX - grau[v])) return static_cast<int>(v);
  }
  for (std::size_t v = 0; v < n; v++) {
    grau[v] += static_cast<int>(inicio[v + 2]);
    if (temLinhas) inicio[v + 2] += plana.inicio[v + 1] - plana.inicio[v];
  }
  for (std::size_t k = 2; k <= n + 1; k++) inicio[k] += inicio[k - 1];
  ArranjoGrande<int> vizinhos(inicio[n + 1], conta);
  if (temLinhas) {
    for (std::size_t v = 0; v < n; v++) {
      for (std::size_t k = plana.inicio[v]; k < plana.inicio[v + 1]; k++) {
        vizinhos[inicio[v + 1]++] = plana.vizinhos[k];
      }
    }
  }
  for (std::size_t i = 0; i < linhas; i++) {
    if (i + adiante < linhas) {
      __builtin_prefetch(&inicio[static_cast<std::size_t>(pendentes[i + adiante].first) + 1], 1);
      __builtin_prefetch(&inicio[static_cast<std::size_t>(pendentes[i + adiante].second) + 1], 1);
    }
    if (i + lugarAdiante < linhas) {
      const auto [c, d] = pendentes[i + lugarAdiante];
      __builtin_prefetch(&vizinhos[inicio[static_cast<std::size_t>(c) + 1]], 1);
      __builtin_prefetch(&vizinhos[inicio[static_cast<std::size_t>(d) + 1]], 1);
    }
    const auto [a, b] = pendentes[i];
    vizinhos[inicio[static_cast<std::size_t>(a) + 1]++] = b;
    vizinhos[inicio[static_cast<std::size_t>(b) + 1]++] = a;
  }
  inicio.Encolhe(n + 1);
  pendentes.Libera();
  if (temLinhas) plana.vizinhos = ArranjoGrande<int>();  // copied into the new rows
  const bool ordenadas = Transpoe(inicio, vizinhos);
  std::size_t escrito = 0;
  GrausDasLinhas graus;
  graus.contados = true;
  for (std::size_t v = 0; v < n; v++) {
    auto linha = vizinhos.begin() + static_cast<std::ptrdiff_t>(inicio[v]);
    auto fimLinha = vizinhos.begin() + static_cast<std::ptrdiff_t>(inicio[v + 1]);
    // A file whose lines come in order, as most do, fills each row in order already: the lines
    // that name v second come first, by their first end, then those that name it first.
    if (!ordenadas && !std::is_sorted(linha, fimLinha)) std::sort(linha, fimLinha);
    fimLinha = std::unique(linha, fimLinha);
    const std::size_t tamanho = static_cast<std::size_t>(fimLinha - linha);
    graus.maior = std::max(graus.maior, tamanho);
    if (tamanho < GrausDasLinhas::pequenos) graus.comGrau[tamanho]++;
    // The row moves down over the repeats dropped before it, if any: the two ranges may overlap.
    // Through data(), as an empty last row starts at the end, where no element may be named.
    if (inicio[v] != escrito) {
      std::memmove(vizinhos.data() + escrito, vizinhos.data() + inicio[v], tamanho * sizeof(int));
    }
    inicio[v] = escrito;
    escrito += tamanho;
  }
  inicio[n] = escrito;
  plana.graus = graus;
  vizinhos.Encolhe(escrito);
  plana.inicio = std::move(inicio);
  plana.vizinhos = std::move(vizinhos);
  return -1;
}

#endif
