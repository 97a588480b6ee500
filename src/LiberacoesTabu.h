#ifndef QUILVAR_LIBERACOESTABU_H
#define QUILVAR_LIBERACOESTABU_H

// The tabu side of the search: the matrix of tabu bounds, as wide as the colours held so far,
// the releases of its entries in order of iteration, the rows with an entry in force, and what
// the rows written cost in the run's memory budget.
//
// The matrix comes from zero pages: a row costs memory only once its vertex has moved, and it
// is weighed then (BytesDaLinhaTabu). An entry is written only for a colour that a vertex
// leaves, and at most 48 are in force.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Matriz.h"
#include "Memoria.h"
#include "OrcamentoMemoria.h"
#include "TabelaAlargada.h"

// The kernel's page, the least that a first write to zeroed memory costs.

class LiberacoesTabu {
 public:
  // A tabu entry's colour becomes admissible again in the entry's iteration; each entry made is
  // kept until then, when it is weighed against its row's cached best.
  struct Liberacao {
    int iter;
    int vertice;
    int cor;
    bool operator>(const Liberacao& outra) const { return iter > outra.iter; }
  };

 private:
  OrcamentoMemoria* orcamento;  // what the rows and the widenings draw on
  Matriz* tabu;  // first iteration in which v may take colour c again, at (v, c); -1 (outside)
                 // for a colour never held
  int numVertice;
  int maiorCor;
  std::vector<int> linhasEscritas;    // rows of the tabu matrix that hold an entry, each once,
                                      // as counted in the budget
  std::vector<Liberacao> liberacoes;  // the entries made and not yet released, a heap of the
                                      // earliest iteration first (std::greater)
  std::vector<int> linhasTabu;        // the rows with a tabu entry in force

  // Room for one more element without allocating, taken as a growing vector takes it.
  template <class T>
  static void UmaVaga(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(16, 2 * v.capacity()));
  }

 public:
  // What a row of the tabu matrix of `colunas` columns may cost once written: the pages that it
  // lies across, at most one more than its bytes fill.
  static std::size_t BytesDaLinhaTabu(int colunas) {
    const std::size_t bytes = static_cast<std::size_t>(colunas) * sizeof(int);
    return (bytes + paginaPequena - 1) / paginaPequena * paginaPequena + paginaPequena;
  }

  LiberacoesTabu(OrcamentoMemoria& doGrafo, Matriz& listaTabu, int n, int cores)
      : orcamento(&doGrafo), tabu(&listaTabu), numVertice(n), maiorCor(cores) {}

  Matriz& Tabu() { return *tabu; }
  const Matriz& Tabu() const { return *tabu; }

  // The matrix has a column for every colour below `inedita`. It widens by half again, copying
  // only the rows that hold an entry.
  void Alarga(int inedita) {
    TabelaAlargada<> alargada;
    PreparaAlargamento(inedita, alargada);
    Alarga(alargada);
  }

  // The widening that Alarga(inedita) makes, made and weighed into `alargada` without changing
  // the matrix; nothing when the matrix is wide enough. The new matrix is taken while the old
  // one is held, and only the rows that hold an entry are copied, and so written: a widening
  // costs the vertices that have moved, whatever the graph's size.
  void PreparaAlargamento(int inedita, TabelaAlargada<>& alargada) const {
    if (tabu->Colunas() >= inedita) return;
    const int colunas =
        std::min(maiorCor, std::max(inedita, tabu->Colunas() + tabu->Colunas() / 2 + 2));
    alargada.Prepara(*orcamento, ProdutoSaturado(BytesDaLinhaTabu(colunas), linhasEscritas.size()),
                     "a lista tabu de " + std::to_string(numVertice) + " vértices e " +
                         std::to_string(colunas) + " cores",
                     colunas, [&] { return tabu->Alargadas(colunas, linhasEscritas); });
  }

  // Puts a prepared widening in place, and gives the old matrix back; cannot fail.
  void Alarga(TabelaAlargada<>& alargada) noexcept {
    if (!alargada.Pronta()) return;
    const std::size_t antes =
        ProdutoSaturado(BytesDaLinhaTabu(tabu->Colunas()), linhasEscritas.size());
    tabu->TomaCelulas(alargada.Novas(), alargada.Colunas());
    alargada.Entregue();
    orcamento->Devolve(antes);
  }

  // The first entry of row `vertice`: its pages are weighed before it is written. A failure
  // leaves nothing taken.
  void PrimeiraEntrada(int vertice) {
    UmaVaga(linhasEscritas);
    orcamento->Toma(BytesDaLinhaTabu(tabu->Colunas()),
                    "a lista tabu de " + std::to_string(numVertice) + " vértices e " +
                        std::to_string(tabu->Colunas()) + " cores");
    linhasEscritas.push_back(vertice);
  }
  // Undoes the PrimeiraEntrada of a move that failed before its entry was written.
  void DesfazPrimeiraEntrada() noexcept {
    orcamento->Devolve(BytesDaLinhaTabu(tabu->Colunas()));
    linhasEscritas.pop_back();
  }

  // Room for one more release and one more row in force, so that the move that makes them
  // allocates nothing.
  void ReservaUmaEntrada() {
    UmaVaga(liberacoes);
    UmaVaga(linhasTabu);
  }

  // The release of the entry just written in the matrix.
  void Agenda(const Liberacao& liberacao) {
    assert(tabu->GetE(liberacao.vertice, liberacao.cor) == liberacao.iter);
    liberacoes.push_back(liberacao);
    std::push_heap(liberacoes.begin(), liberacoes.end(), std::greater<Liberacao>());
  }
  // Whether an entry is released by iteration `iter`.
  bool HaVencida(int iter) const { return !liberacoes.empty() && liberacoes.front().iter <= iter; }
  Liberacao Proxima() {
    std::pop_heap(liberacoes.begin(), liberacoes.end(), std::greater<Liberacao>());
    const Liberacao l = liberacoes.back();
    liberacoes.pop_back();
    return l;
  }

  // The rows that hold an entry, each once.
  const std::vector<int>& Escritas() const { return linhasEscritas; }

  // The rows with a tabu entry in force, each once.
  const std::vector<int>& Linhas() const { return linhasTabu; }
  // Row v has an entry in force from now, and was not listed: in the room that
  // ReservaUmaEntrada made.
  void EmVigor(int v) {
    assert(linhasTabu.size() < linhasTabu.capacity());
    assert(std::find(linhasTabu.begin(), linhasTabu.end(), v) == linhasTabu.end());
    linhasTabu.push_back(v);
  }
  // Keeps, in their order, the rows listed for which fica(v); calls it once for each.
  template <class Fica>
  void MantemEmVigor(Fica fica) {
    linhasTabu.erase(
        std::remove_if(linhasTabu.begin(), linhasTabu.end(), [&fica](int v) { return !fica(v); }),
        linhasTabu.end());
  }
};

#endif
