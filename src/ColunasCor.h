#ifndef QUILVAR_COLUNASCOR_H
#define QUILVAR_COLUNASCOR_H

// The neighbour colour counts of the search, kept by slot: one slot per colour in use.
//
// A colour that loses its last holder leaves a slot whose counts are all 0, which the next
// colour to come into use takes as it stands. The table has a row of largura slots for each
// vertex that has one (Forma), and widens, as a growing vector does, by half again when every
// slot has been taken; the widening draws on the run's memory budget, the new table taken while
// the old one is held. Its cells are as narrow as the graph's largest degree allows.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "AdjacenciaPlana.h"
#include "ArranjoGrande.h"
#include "IndiceLinhas.h"
#include "Memoria.h"
#include "OrcamentoMemoria.h"
#include "TabelaAlargada.h"

// The figures of the table, whatever its cells.
struct ColunasCor {
  // Bytes per cell of the counts of a graph whose colour bound, its largest degree + 1, is
  // `maiorCor`: the narrowest of 1, 2 and 4 that holds every degree. The table is written whole,
  // so its width in cells is most of what a large graph's search costs.
  static std::size_t BytesPorCelula(int maiorCor) {
    return maiorCor <= 256 ? 1 : maiorCor <= 65536 ? 2 : 4;
  }

  // What the counts of n rows, of `bytesPorCelula` a cell, map at `colunas` columns, as the
  // table's cells are mapped (ColunasCorDe::vizinhosNoSlot); saturates rather than wraps.
  static std::size_t BytesDasTabelas(int n, int colunas, std::size_t bytesPorCelula) {
    return OrcamentoMemoria::Mapeados(
        ProdutoSaturado(
            ProdutoSaturado(static_cast<std::size_t>(n), static_cast<std::size_t>(colunas)),
            bytesPorCelula),
        Mapa::povoada);
  }

  // The width that the tables are made with for a colouring of `cores` colours: those, and an
  // eighth more for the colours that the search brings into use.
  static int LarguraInicial(int cores, int maiorCor) {
    return std::max(cores, std::min(maiorCor, cores + cores / 8 + 2));
  }

  // Which vertices have a row in the table. A vertex of few neighbours, at most an eighth of the
  // width (and at least 1), has none when leaving those rows out saves at least 8 bytes a
  // vertex (poupadoPorVertice): its counts are counted from its neighbours' colours when they
  // are read, which costs about what a scan of its row would. So a graph of many vertices of
  // small degree beside a few hubs, whose rows would be nearly all 0, holds the rows of the
  // hubs alone, and an index of the rows (IndiceLinhas).
  static constexpr double poupadoPorVertice = 8;
  struct Forma {
    int linhas = 0;   // the rows of the table
    int limiar = -1;  // a vertex of at most this many neighbours has no row; -1 when every
                      // vertex has one, and there is no index
    // Whether v of `plana` has no row, its neighbours being at most limiar.
    bool SemLinha(const AdjacenciaPlana& plana, int v) const {
      return limiar >= 0 &&
             plana.inicio[v + 1] - plana.inicio[v] <= static_cast<std::size_t>(limiar);
    }
    // What the table at `colunas` columns and the index map, for n vertices.
    std::size_t Bytes(int n, int colunas, std::size_t bytesPorCelula) const {
      return SomaSaturada(BytesDasTabelas(linhas, colunas, bytesPorCelula),
                          limiar < 0 ? 0 : IndiceLinhas::Bytes(n));
    }
  };

  // The rows of the counts of `plana` at the width `colunas`, of `bytesPorCelula` a cell.
  static Forma FormaDe(const AdjacenciaPlana& plana, int colunas, std::size_t bytesPorCelula) {
    const int n = static_cast<int>(plana.inicio.size()) - 1;
    const Forma semIndice{n, -1};
    Forma comIndice{n, std::max(1, colunas / 8)};
    std::size_t poucos = 0;  // vertices of at most limiar neighbours
    if (plana.graus.contados &&
        static_cast<std::size_t>(comIndice.limiar) < GrausDasLinhas::pequenos) {
      poucos = plana.graus.AteGrau(static_cast<std::size_t>(comIndice.limiar));
    } else {
      for (int v = 0; v < n; v++) poucos += comIndice.SemLinha(plana, v);
    }
    const double poupado =
        static_cast<double>(poucos) * colunas * static_cast<double>(bytesPorCelula);
    if (poupado < poupadoPorVertice * n) return semIndice;
    comIndice.linhas = n - static_cast<int>(poucos);
    return comIndice;
  }
};

// The counts themselves, in cells of type Celula, which must hold every degree of the graph.
template <class Celula>
class ColunasCorDe : public ColunasCor {
 private:
  OrcamentoMemoria* orcamento;  // what the table and its widenings are charged to
  int numVertice;
  int maiorCor;
  int largura;          // slots per row of vizinhosNoSlot
  Forma forma;          // the vertices with a row
  IndiceLinhas indice;  // the vertices with a row and its place; empty when every vertex
                        // has one, row v
  ArranjoGrande<Celula, Mapa::povoada>
      vizinhosNoSlot;            // neighbours of v holding the colour of slot s, at
                                 // (v's row)*largura+s; all 0 in a free slot
  std::vector<int> corDoSlot;    // colour of slot s, -1 while free [0,largura)
  std::vector<int> slotsLivres;  // the free slots below slotsUsados
  int slotsUsados = 0;           // slots [slotsUsados,largura) have never held a colour
  std::vector<int> slotDaCor;    // slot of colour c, -1 while c has no holder [0,corInedita]

 public:
  static constexpr std::size_t bytesPorCelula = sizeof(Celula);

  // n rows of `colunas` slots, all 0, whose pages are mapped at once: counting writes them all.
  ColunasCorDe(OrcamentoMemoria& doGrafo, int n, int cores, int colunas)
      : ColunasCorDe(doGrafo, n, cores, colunas, Forma{n, -1}, nullptr) {}

  // The rows of the vertices of `plana` that FormaDe gives a row, `colunas` slots each, all 0.
  ColunasCorDe(OrcamentoMemoria& doGrafo, const AdjacenciaPlana& plana, int cores, int colunas)
      : ColunasCorDe(doGrafo, static_cast<int>(plana.inicio.size()) - 1, cores, colunas,
                     FormaDe(plana, colunas, bytesPorCelula), &plana) {}

  // Whether v has a row in the table; else its counts are its neighbours' colours counted.
  bool TemLinha(int v) const { return indice.Vazio() || indice.Tem(v); }
  // Whether every vertex has a row in the table.
  bool TodasComLinha() const { return indice.Vazio(); }

  // Fetches the start of v's row of `plana` ahead of its use, where some vertex has no row and
  // might be counted from it: every row in the table needs none. The index stays in cache.
  void BuscaAdiante(int v, const AdjacenciaPlana& plana) const {
    if (indice.Vazio()) return;
    __builtin_prefetch(&plana.inicio[v]);
  }

  // The row of v, which has one.
  Celula* Linha(int v) { return &vizinhosNoSlot[Inicio(v)]; }
  const Celula* Linha(int v) const { return &vizinhosNoSlot[Inicio(v)]; }

  int Largura() const { return largura; }
  int SlotsUsados() const { return slotsUsados; }
  const int* CoresDosSlots() const { return corDoSlot.data(); }
  int CorDoSlot(int slot) const { return corDoSlot[slot]; }
  const std::vector<int>& SlotsLivres() const { return slotsLivres; }
  // The slot of colour `cor`, in [0,corInedita]: -1 for a colour without holder.
  int SlotDaCor(int cor) const { return slotDaCor[cor]; }

  // The slot of colour `cor`, -1 for a colour without holder.
  int SlotDe(int cor) const {
    return cor < static_cast<int>(slotDaCor.size()) ? slotDaCor[cor] : -1;
  }

  // Colours [0,cores) may have a slot.
  void AumentaCores(std::size_t cores) { slotDaCor.resize(cores, -1); }
  // Room for colours [0,cores), so that AumentaCores(cores) allocates nothing.
  void ReservaCores(std::size_t cores) { slotDaCor.reserve(cores); }

  // The slots of the initial colouring, colour c in slot c, for the colours below `inedita`
  // that `portadores` says are held; the others are free.
  void DaSlotsIniciais(int inedita, const std::vector<int>& portadores) {
    corDoSlot.assign(largura, -1);
    // The free slots number at most the slots, and so a colour that leaves use allocates nothing.
    slotsLivres.reserve(static_cast<std::size_t>(largura));
    slotsUsados = inedita;
    for (int c = inedita - 1; c >= 0; c--) {
      if (portadores[c] > 0) {
        slotDaCor[c] = c;
        corDoSlot[c] = c;
      } else {
        slotsLivres.push_back(c);
      }
    }
  }

  // Whether a colour coming into use finds every slot taken, so that the rows must widen.
  bool Cheia() const { return slotsLivres.empty() && slotsUsados == largura; }

  // The widening of the rows by half again, made and weighed into `alargada` while the old
  // table is held, without changing the table.
  void PreparaAlargamento(TabelaAlargada<ArranjoGrande<Celula, Mapa::povoada>>& alargada) {
    const int nova = std::min(maiorCor, largura + largura / 2 + 2);
    corDoSlot.reserve(static_cast<std::size_t>(nova));
    slotsLivres.reserve(static_cast<std::size_t>(nova));
    // The new cells charge the account themselves, when they are made; refused here, they are
    // named.
    if (const std::size_t bytes = BytesDasTabelas(forma.linhas, nova, bytesPorCelula);
        !orcamento->Cabe(bytes)) {
      throw MemoriaInsuficiente(
          orcamento->Falta(bytes, "as contagens de " + std::to_string(numVertice) + " vértices e " +
                                      std::to_string(nova) + " cores precisam de"));
    }
    alargada.Prepara(*orcamento, 0, "", nova, [&] {
      const std::size_t linhas = static_cast<std::size_t>(forma.linhas);
      ArranjoGrande<Celula, Mapa::povoada> contagem(linhas * nova, orcamento);
      for (std::size_t linha = 0; linha < linhas; linha++) {
        const Celula* velha = &vizinhosNoSlot[linha * largura];
        std::copy(velha, velha + largura, &contagem[linha * nova]);
      }
      return contagem;
    });
  }

  // Puts a prepared widening in place, and gives the old table back; allocates nothing, for the
  // per-slot arrays have room already.
  void Alarga(TabelaAlargada<ArranjoGrande<Celula, Mapa::povoada>>& alargada) noexcept {
    if (!alargada.Pronta()) return;
    const int nova = alargada.Colunas();
    vizinhosNoSlot.swap(alargada.Novas());
    alargada.Entregue();  // the old cells are given back, and credited
    corDoSlot.resize(static_cast<std::size_t>(nova), -1);
    largura = nova;
  }

  // A slot for `cor`, which is coming into use: a free one, whose counts are all 0, or a new
  // one, widening the rows by half again when they are full. True when the rows widened.
  bool DaSlot(int cor) {
    int slot;
    bool alargou = false;
    if (!slotsLivres.empty()) {
      slot = slotsLivres.back();
      slotsLivres.pop_back();
    } else {
      if (slotsUsados == largura) {
        TabelaAlargada<ArranjoGrande<Celula, Mapa::povoada>> alargada;
        PreparaAlargamento(alargada);
        Alarga(alargada);
        alargou = true;
      }
      slot = slotsUsados++;
    }
    assert(slotDaCor[cor] < 0 && corDoSlot[slot] < 0 && SlotVazio(slot));
    slotDaCor[cor] = slot;
    corDoSlot[slot] = cor;
    return alargou;
  }

  // The slot of `velha`, which has lost its last holder, goes to `nova`, which has gained its
  // first: each row counts the one holder of both, the same vertex, in the same cell.
  void PassaSlot(int velha, int nova) {
    const int slot = slotDaCor[velha];
    assert(slot >= 0 && corDoSlot[slot] == velha && slotDaCor[nova] < 0);
    slotDaCor[velha] = -1;
    slotDaCor[nova] = slot;
    corDoSlot[slot] = nova;
  }

  // `cor` has lost its last holder: no vertex has a neighbour holding it, so its slot is all 0.
  void LiberaSlot(int cor) {
    const int slot = slotDaCor[cor];
    assert(slot >= 0 && corDoSlot[slot] == cor && SlotVazio(slot));
    slotDaCor[cor] = -1;
    corDoSlot[slot] = -1;
    slotsLivres.push_back(slot);
  }

  // The neighbour colour counts of the colouring `cores`, colour c in slot c for c below
  // `colunas`; returns the conflicting edges (ContagemVizinhos.h).
  template <class Cores>
  int ContaVizinhos(const AdjacenciaPlana& adjacencia, const Cores& cores, int colunasUsadas);

 private:
  // Whether every row counts 0 in `slot`: no vertex has a neighbour of its colour.
  bool SlotVazio(int slot) const {
    for (int linha = 0; linha < forma.linhas; linha++) {
      if (vizinhosNoSlot[static_cast<std::size_t>(linha) * largura + slot] != 0) return false;
    }
    return true;
  }

  ColunasCorDe(OrcamentoMemoria& doGrafo, int n, int cores, int colunas, Forma daTabela,
               const AdjacenciaPlana* plana)
      : orcamento(&doGrafo),
        numVertice(n),
        maiorCor(cores),
        largura(colunas),
        forma(daTabela),
        vizinhosNoSlot(
            static_cast<std::size_t>(daTabela.linhas) * static_cast<std::size_t>(colunas),
            &doGrafo) {
    if (forma.limiar < 0) return;
    indice.Monta(
        n, [&](int v) { return !forma.SemLinha(*plana, v); }, &doGrafo);
  }

  std::size_t Inicio(int v) const {
    assert(TemLinha(v));
    return static_cast<std::size_t>(indice.Vazio() ? v : indice.Posicao(v)) * largura;
  }
};

#include "ContagemVizinhos.h"

#endif
