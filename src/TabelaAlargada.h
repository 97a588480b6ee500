#ifndef QUILVAR_TABELAALARGADA_H
#define QUILVAR_TABELAALARGADA_H

// A wider table made and weighed to take an old one's place, and not yet in it.
//
// A widening of the search's tables is made whole before the move that needs it changes
// anything: until the new cells take the old ones' place, the old table and the budget are as
// they were, and dropping the widening gives back what it took. So a move whose allocation
// fails, or whose widening the budget refuses, leaves the state as it was.

#include <cstddef>
#include <optional>
#include <string>

#include "ArranjoGrande.h"
#include "OrcamentoMemoria.h"

// Its cells are an array of type Celulas: the tabu matrix's, or the neighbour colour counts'.
template <class Celulas = ArranjoGrande<int, Mapa::pequenas>>
class TabelaAlargada {
 public:
  TabelaAlargada() = default;
  TabelaAlargada(const TabelaAlargada&) = delete;
  TabelaAlargada& operator=(const TabelaAlargada&) = delete;
  ~TabelaAlargada() {
    if (orcamento != nullptr) orcamento->Devolve(tomado);
  }

  // Takes `bytes` from `doGrafo` for `oque`, beyond what the cells charge when they are made,
  // then the cells that `faz` makes, `colunasNovas` wide; a refusal or a failed allocation leaves
  // nothing taken.
  template <class Faz>
  void Prepara(OrcamentoMemoria& doGrafo, std::size_t bytes, const std::string& oque,
               int colunasNovas, Faz faz) {
    doGrafo.Toma(bytes, oque);
    try {
      // Constructed in place from what `faz` returns, so the cells keep the allocator that it
      // gave them, the old table's own.
      celulas.emplace(faz());
    } catch (...) {
      doGrafo.Devolve(bytes);
      throw;
    }
    orcamento = &doGrafo;
    tomado = bytes;
    colunas = colunasNovas;
  }

  // Whether there are cells to put in place.
  bool Pronta() const { return orcamento != nullptr; }
  // Their width, 0 when there are none.
  int Colunas() const { return Pronta() ? colunas : 0; }

  // The new cells, which the table swaps with its own: the allocators are equal.
  Celulas& Novas() { return *celulas; }
  // The table has swapped them in: its old cells, which it left here, are given back, and what
  // was taken stays taken. Cannot fail.
  void Entregue() noexcept {
    celulas.reset();
    orcamento = nullptr;
  }

 private:
  OrcamentoMemoria* orcamento = nullptr;  // null when there is nothing to put in place
  std::optional<Celulas> celulas;
  int colunas = 0;
  std::size_t tomado = 0;  // what the new cells took from the budget
};

#endif
