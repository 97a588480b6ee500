#ifndef QUILVAR_ESTADOBUSCA_H
#define QUILVAR_ESTADOBUSCA_H

// The incremental state of the tabu search: colour counts, holders, tabu bounds, best moves.
//
// It keeps, over one working colouring, the neighbour colour counts, the holders of each
// colour, the tabu bounds, and a cache of every row's best admissible move, so that an
// iteration costs what its move changes rather than n x maiorCor evaluations.
//
// It composes the rooms of its tables: ColunasCor, the neighbour colour counts by slot;
// Portadores, the holders of each colour; LiberacoesTabu, the tabu matrix and its releases;
// CacheLinhas, NiveisLinhas and MenorPorBlocos, the best move of every row. Its methods live
// by concern: ChavesDaLinha.h, the value of a move and the best move of a row; SelecaoBusca.h,
// the cache of the rows' best moves and the selection; MovimentoBusca.h, a move and what it
// changes; VerificaBusca.h, the recount.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AdjacenciaPlana.h"
#include "AtalhosBusca.h"
#include "BuscaTabu.h"
#include "CacheLinha.h"
#include "ColunasCor.h"
#include "ForaDeOrdem.h"
#include "LiberacoesTabu.h"
#include "Matriz.h"
#include "Memoria.h"
#include "MenorPorBlocos.h"
#include "NiveisLinhas.h"
#include "OrcamentoMemoria.h"
#include "Portadores.h"
#include "VarreduraLinha.h"

// Objective value: colours in use + penalidadeConflito per conflicting edge.
inline constexpr int penalidadeConflito = 1000;

// The most distinct neighbours that a vertex may have: a colour's key in a row, 4 x the
// neighbours holding it + 2, must fit in an int.
inline constexpr int maisVizinhosDistintos = (1 << 29) - 1;
static_assert(4LL * maisVizinhosDistintos + parteSemPortador <= INT_MAX);

// Celula is the type of the cells of the neighbour colour counts, which must hold every degree
// of the graph (ColunasCor::BytesPorCelula).
template <class Celula>
class EstadoBuscaDe final : public BuscaTabu {
 private:
  const AdjacenciaPlana* adjacencia;
  AtalhosBusca atalhos;                  // the fast paths taken
  OrcamentoMemoria semLimite{SIZE_MAX};  // the budget of a state made without one
  OrcamentoMemoria* orcamento;           // what the widenings of the tables draw on
  int numVertice;
  int maiorCor;
  int corInedita;  // 1 + the highest colour held so far: colours [corInedita,maiorCor) have
                   // never been held
  bool compacto;   // rows are scanned by MelhorDosSlotsCompacto: no vertex has more than
                   // maisVizinhosCompacto neighbours, nor the graph maisCoresCompacto colours

  ArranjoGrande<int> trabalho;  // working colouring [0,n)

  ColunasCorDe<Celula> colunas;  // the neighbour colour counts by slot
  // The counts of a row that has none in the table, while ComLinha reads them; all 0 between
  // reads [0,largura).
  mutable std::vector<Celula> rascunho;
  Portadores portadores;      // the holders of each colour
  LiberacoesTabu liberacoes;  // the tabu matrix, its releases and its rows in force
  int arestasConflito = 0;    // edges whose two ends hold one colour

  // The best move of every row, kept by class (SelecaoBusca.h).
  int iterAtual = 0;  // the iteration of the last selection
  NiveisLinhas niveis;
  MenorPorBlocos menores;  // the least value over the rows
  CacheLinhas linhas;      // the cache of every row, the rows kept exact and those to scan

 public:
  // Every colour of `inicial` lies in [0,cores); the tabu matrix has n rows, all 0, and at
  // least as many columns as the colours of `inicial` reach. The neighbour colour counts are as
  // wide, with colour c in slot c. The widenings draw on `doGrafo`, the run's budget, which
  // holds the tables as they are made; without it, on no limit. The fast paths: as the run's
  // context says.
  EstadoBuscaDe(const AdjacenciaPlana& plana, int cores, const int* inicial, Matriz& listaTabu,
                OrcamentoMemoria* doGrafo = nullptr, AtalhosBusca caminhos = {})
      : adjacencia(&plana),
        atalhos(caminhos),
        orcamento(doGrafo ? doGrafo : &semLimite),
        numVertice(static_cast<int>(plana.inicio.size()) - 1),
        maiorCor(cores),
        corInedita(0),
        compacto(maiorCor <= maisCoresCompacto),
        trabalho(inicial, inicial + numVertice, orcamento),
        colunas(*orcamento, plana, maiorCor, listaTabu.Colunas()),
        portadores(maiorCor),
        liberacoes(*orcamento, listaTabu, numVertice, maiorCor),
        niveis(numVertice, colunas.Largura(), orcamento),
        menores(numVertice, orcamento),
        linhas(numVertice, orcamento) {
    for (int v = 0; v < numVertice; v++) corInedita = std::max(corInedita, trabalho[v] + 1);
    const std::size_t maisVizinhos = plana.MaisVizinhos();
    compacto = compacto && maisVizinhos <= maisVizinhosCompacto;
    // A count past its cell would wrap, and every value after it be wrong.
    if (maisVizinhos > static_cast<std::size_t>(std::numeric_limits<Celula>::max())) {
      ForaDeOrdem("células de " + std::to_string(sizeof(Celula)) + " bytes para um vértice de " +
                  std::to_string(maisVizinhos) + " vizinhos");
    }
    assert(corInedita <= colunas.Largura() && colunas.Largura() <= maiorCor);
    rascunho.resize(static_cast<std::size_t>(colunas.Largura()));
    AumentaCores(corInedita);
    portadores.Conta(trabalho);
    colunas.DaSlotsIniciais(corInedita, portadores.Todos());
    if (corInedita <= 256) {
      // The colours as bytes: the neighbours' colours are read anywhere in the array.
      ArranjoGrande<std::uint8_t> bytes(trabalho.size(), orcamento);
      std::copy(trabalho.begin(), trabalho.end(), bytes.begin());
      arestasConflito = colunas.ContaVizinhos(plana, bytes, corInedita);
    } else {
      arestasConflito = colunas.ContaVizinhos(plana, trabalho, corInedita);
    }
  }

  int NumVertice() const { return numVertice; }
  int MaiorCor() const { return maiorCor; }
  // Slots per row of the neighbour colour counts.
  int Largura() const { return colunas.Largura(); }
  int CorInedita() const override { return corInedita; }
  const ArranjoGrande<int>& Trabalho() const override { return trabalho; }
  const std::vector<int>& PortadoresCor() const override { return portadores.Todos(); }
  int CoresEmUso() const override { return portadores.CoresEmUso(); }
  // In 64 bits: the conflicting edges of a colouring made by hand may number past what an int
  // holds at 1000 each.
  long long FoSolucao() const override {
    return CoresEmUso() + static_cast<long long>(penalidadeConflito) * arestasConflito;
  }

  // The value of a move (ChavesDaLinha.h), the best move of an iteration (SelecaoBusca.h) and
  // the move (MovimentoBusca.h).
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const override;
  Movimento MelhorMovimento(int iter) override;
  void FazMovimento(int vertice, int novaCor, int iter, int t) override;
  // Recounts everything from the working colouring and the adjacency and compares it with the
  // incremental state, the cache of every row that is not waiting for a scan included. Returns
  // "" when all agree, else the first difference (VerificaBusca.h).
  std::string Verifica() const override;

 private:
  friend struct RecontaBusca;
  friend struct PortaDeTeste;

  Matriz& Tabu() { return liberacoes.Tabu(); }
  const Matriz& Tabu() const { return liberacoes.Tabu(); }

  // f(the counts of row v by slot): its row in the table, or its neighbours' colours counted.
  template <class F>
  decltype(auto) ComLinha(int v, F f) const;
  // The neighbours of v holding colour `cor`, counted over v's neighbours; and in one pass
  // those holding a and b.
  int ContaNosVizinhos(int v, int cor) const;
  void ContaNosVizinhos(int v, int a, int b, int& deA, int& deB) const;

  bool TemPortador(int cor) const { return portadores.TemPortador(cor); }

  // The slot of colour `cor`, -1 for a colour without holder.
  int SlotDe(int cor) const { return colunas.SlotDe(cor); }
  // The lowest colour from `cor` on that has no holder; maiorCor when there is none.
  int ProximaSemPortador(int cor) const { return portadores.ProximaSemPortador(cor); }
  bool Exata(int v) const { return linhas.Exata(v); }
  void FazExata(int v, bool exata) { linhas.FazExata(v, exata); }

  // The value of a move and the best move of a row (ChavesDaLinha.h).
  int ContagemDe(int v, int cor) const;
  int Solo(int v) const;
  int Solo(int v, int proprios) const;
  int Chave(int v, int cor, int solo) const;
  static long long BaseDaLinha(int proprios, int solo);
  static long long ValorDaChaveNaLinha(int chave, int proprios);
  int SemPortadorPara(int cor, const int* tabuLinha, int iter) const;
  long long ValorDaLinha(int v, const int* tabuLinha, int iter, int& cor, int& chave) const;
  int ContaNivel(int v) const;
  int ContaNivelSemLinha(int v, int& proprios) const;
  static int NivelDeDois(int a, int b, int propria, int& proprios);

  // The cache of the rows' best moves (SelecaoBusca.h).
  const int* MascaraTabu(int v) const;
  bool Admissivel(int v, int cor) const;
  void EscaneiaLinha(int v);
  void EscaneiaLinha(int v, int proprios, bool marca = true);
  bool PrecisaExata(int v) const;
  long long Valor(int v) const;
  long long ValorEmZ(int v) const;
  int CorDaLinha(int v) const;
  void DescartaTabusVencidos();
  // Colour `cor`, admissible and not v's own, whose key fell or which became admissible: it
  // replaces the cached best of v's row, which is not waiting for a scan, when it is better,
  // or as good and lower.
  void ConsideraCor(int v, int cor) { ConsideraChave(v, cor, Chave(v, cor, linhas[v].solo)); }
  __attribute__((always_inline)) void ConsideraChave(int v, int cor, int chave);
  void MarcaSuja(int v);
  void AtualizaCache();
  static void AnotaNaoExata(CacheLinhas& cache, int v, int proprios, int solo, bool noTopo,
                            long long& menor, long long& menorZ);

  // A move and what it changes (MovimentoBusca.h).
  void AumentaCores(int inedita);
  void MudaCor(int vertice, int novaCor);
  bool PassaOSlot(int vertice, int novaCor) const;
  void MudaCorPassandoOSlot(int vertice, int novaCor);
  __attribute__((always_inline)) void AtualizaVizinho(int w, int velhaCor, int novaCor,
                                                      bool estreou, int vizinhosVelha,
                                                      int parteVelha);
  void AtualizaLinhasTabu(int vertice, int esvaziou, int estreou);
};

// What the search's state of n vertices maps at its peak, its tables of the shape `forma` at
// `largura` columns of `bytesPorCelula` bytes included: the working colouring, its copy in bytes
// while the counts are first counted, the levels, the summaries of the rows and their cache.
// The tabu matrix's rows are charged as the moves first write them (LiberacoesTabu). The arrays
// by colour, a few ints a colour, and the rows waiting for a scan, a few ints a move, come from
// the heap uncharged: they are small beside a table with a cell per vertex and colour.
inline std::size_t BytesDaBusca(int n, const ColunasCor::Forma& forma, int largura,
                                std::size_t bytesPorCelula) {
  const std::size_t vertices = static_cast<std::size_t>(n);
  std::size_t bytes = SomaSaturada(ArranjoGrande<int>::Bytes(vertices),
                                   ArranjoGrande<std::uint8_t>::Bytes(vertices));
  bytes = SomaSaturada(bytes, forma.Bytes(n, largura, bytesPorCelula));
  bytes = SomaSaturada(bytes, NiveisLinhas::Bytes(n));
  bytes = SomaSaturada(bytes, MenorPorBlocos::Bytes(n));
  return SomaSaturada(bytes, CacheLinhas::Bytes(n));
}

// The state of int cells, which hold any degree: the one that the tests make by hand.
using EstadoBusca = EstadoBuscaDe<int>;

#include "ChavesDaLinha.h"
#include "MovimentoBusca.h"
#include "SelecaoBusca.h"
#include "VerificaBusca.h"

// The state for a graph whose every degree fits in `bytesPorCelula` bytes
// (ColunasCor::BytesPorCelula), in cells of that width.
inline std::unique_ptr<BuscaTabu> CriaBusca(std::size_t bytesPorCelula,
                                            const AdjacenciaPlana& plana, int cores,
                                            const int* inicial, Matriz& listaTabu,
                                            OrcamentoMemoria* doGrafo, AtalhosBusca atalhos) {
  switch (bytesPorCelula) {
    case 1:
      return std::make_unique<EstadoBuscaDe<std::uint8_t>>(plana, cores, inicial, listaTabu,
                                                           doGrafo, atalhos);
    case 2:
      return std::make_unique<EstadoBuscaDe<std::uint16_t>>(plana, cores, inicial, listaTabu,
                                                            doGrafo, atalhos);
    default:
      return std::make_unique<EstadoBuscaDe<int>>(plana, cores, inicial, listaTabu, doGrafo,
                                                  atalhos);
  }
}

#endif
