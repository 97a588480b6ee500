#ifndef QUILVAR_ENTRADASGRAFO_H
#define QUILVAR_ENTRADASGRAFO_H

// The adjacency of the graph as the record knows it: for each vertex that has an entry, its
// neighbours in ascending order, each once. It is the flat rows themselves and one mark per
// vertex for "has an entry", read as an ordered map from vertex to neighbour set would be: the
// graph is held once, in the rows that the search walks, with no node per neighbour.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "AdjacenciaPlana.h"

// A vertex's neighbours, a range of its row: ascending, each once.
class VizinhosGrafo {
 public:
  VizinhosGrafo() = default;
  VizinhosGrafo(const int* de, const int* ate) : inicio(de), fim(ate) {}
  const int* begin() const { return inicio; }
  const int* end() const { return fim; }
  std::size_t size() const { return static_cast<std::size_t>(fim - inicio); }
  bool empty() const { return inicio == fim; }

 private:
  const int* inicio = nullptr;
  const int* fim = nullptr;
};

class EntradasGrafo {
 public:
  // An entry: the vertex and its neighbours, as a map's element is its key and value.
  using Entrada = std::pair<int, VizinhosGrafo>;

  // Walks the entries in ascending vertex order; holds the entry it stands on.
  class Iterador {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entrada;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entrada*;
    using reference = const Entrada&;

    Iterador() = default;
    Iterador(const EntradasGrafo* de, int v) : entradas(de) { Vai(v); }
    const Entrada& operator*() const { return atual; }
    const Entrada* operator->() const { return &atual; }
    Iterador& operator++() {
      Vai(entradas->ProximaEntrada(atual.first + 1));
      return *this;
    }
    bool operator==(const Iterador& outro) const { return atual.first == outro.atual.first; }

   private:
    void Vai(int v) {
      atual.first = v;
      atual.second =
          v < static_cast<int>(entradas->marca.size()) ? entradas->Vizinhos(v) : VizinhosGrafo();
    }
    const EntradasGrafo* entradas = nullptr;
    Entrada atual;
  };

  // The marks are charged to `conta`; the rows, to the account of the degrees they are built
  // with (AcrescentaArestas).
  explicit EntradasGrafo(int numVertices, OrcamentoMemoria* conta = nullptr)
      : linhas(std::make_unique<AdjacenciaPlana>()),
        marca(static_cast<std::size_t>(numVertices), conta) {}

  // What the marks of n vertices map.
  static std::size_t Bytes(int n) {
    return ArranjoGrande<unsigned char>::Bytes(static_cast<std::size_t>(n));
  }

  // The rows; held through a pointer so that a search's reference to them stays good when the
  // graph is moved.
  AdjacenciaPlana& Linhas() { return *linhas; }
  const AdjacenciaPlana& Linhas() const { return *linhas; }

  // Gives v an entry, with the neighbours its row holds; a vertex keeps its entry for good.
  void DaEntrada(int v) {
    assert(v >= 0 && static_cast<std::size_t>(v) < marca.size());
    entradas += marca[static_cast<std::size_t>(v)] == 0;
    marca[static_cast<std::size_t>(v)] = 1;
  }
  bool TemEntrada(int v) const { return marca[static_cast<std::size_t>(v)] != 0; }
  // Gives an entry to every vertex whose row has a neighbour, in one pass over the offsets.
  void DaEntradaAosComVizinhos() {
    if (linhas->inicio.empty()) return;
    // Held in locals: a store of a byte may alias anything, and would have the offsets' address
    // and the count loaded again at every vertex.
    const std::size_t* const inicio = linhas->inicio.data();
    unsigned char* const marcas = marca.data();
    const std::size_t n = marca.size();
    std::size_t novas = 0;
    for (std::size_t v = 0; v < n; v++) {
      const unsigned char tem = inicio[v + 1] != inicio[v];
      novas += tem & (marcas[v] ^ 1);
      marcas[v] |= tem;
    }
    entradas += novas;
  }
  // Gives every vertex an entry.
  void DaEntradaATodos() {
    std::fill(marca.begin(), marca.end(), 1);
    entradas = marca.size();
  }

  // v's neighbours: its row, empty before the rows are built or for a vertex without edges.
  VizinhosGrafo Vizinhos(int v) const {
    if (linhas->inicio.empty()) return {};
    const int* base = linhas->vizinhos.data();
    return {base + linhas->inicio[static_cast<std::size_t>(v)],
            base + linhas->inicio[static_cast<std::size_t>(v) + 1]};
  }

  // ---- Read as an ordered map from vertex to neighbour set ----

  std::size_t size() const { return entradas; }
  bool empty() const { return entradas == 0; }
  Iterador begin() const { return {this, ProximaEntrada(0)}; }
  Iterador end() const { return {this, static_cast<int>(marca.size())}; }
  Iterador find(int v) const {
    return v >= 0 && static_cast<std::size_t>(v) < marca.size() && TemEntrada(v) ? Iterador(this, v)
                                                                                 : end();
  }
  VizinhosGrafo at(int v) const {
    if (find(v) == end()) throw std::out_of_range("vértice " + std::to_string(v) + " sem entrada");
    return Vizinhos(v);
  }

 private:
  // The first vertex from v on with an entry, or the vertex count.
  int ProximaEntrada(int v) const {
    const std::size_t n = marca.size();
    std::size_t w = static_cast<std::size_t>(v);
    while (w < n && marca[w] == 0) w++;
    return static_cast<int>(w);
  }

  std::unique_ptr<AdjacenciaPlana> linhas;  // the neighbours of every vertex, as rows
  ArranjoGrande<unsigned char> marca;       // 1 when v has an entry [0,n)
  std::size_t entradas = 0;                 // vertices with an entry
};

#endif
