#ifndef QUILVAR_GRAFO_H
#define QUILVAR_GRAFO_H

// The graph of the instance and its colouring: the record, its building from the edge lines and
// its memory; the initial colouring by classes (ColoracaoClasses.h), the tabu search
// (BuscaGrafo.h) and the report (RelatorioGrafo.h) are its methods defined apart.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ArestasLidas.h"
#include "ContextoExecucao.h"
#include "EntradasGrafo.h"
#include "EstadoBusca.h"
#include "ForaDeOrdem.h"
#include "Matriz.h"
#include "Memoria.h"
#include "MemoriaGrafo.h"
#include "OrcamentoMemoria.h"
#include "OrdemIdentidade.h"
#include "PassoDeClasse.h"
#include "SorteioPorSegundo.h"
#include "VistaGrafo.h"

// The search ends after this many iterations in a row without an improvement.
inline constexpr int iteracoesSemMelhora = 101;

// The incremental state of the search no longer agrees with a recount: raised after a move only
// in a build with QUILVAR_VERIFICA, which recounts after every move.
struct EstadoDivergente : std::logic_error {
  using std::logic_error::logic_error;
};

// The search of one graph, which stays with the graph that made it: moved, it stops the process.
struct BuscaDoGrafo : std::unique_ptr<BuscaTabu> {
  BuscaDoGrafo() = default;
  BuscaDoGrafo(BuscaDoGrafo&& outra) noexcept : std::unique_ptr<BuscaTabu>() {
    QUILVAR_EXIGE(!outra, "Grafo(Grafo&&)", "com a busca criada");
  }
  BuscaDoGrafo& operator=(std::unique_ptr<BuscaTabu> nova) noexcept {
    std::unique_ptr<BuscaTabu>::operator=(std::move(nova));
    return *this;
  }
};

// The graph of the instance and the whole colouring state: the adjacency as read, the initial
// colouring by colour classes, the tabu search over single-vertex recolourings, and the report.
// Vertices are 0..n-1 inside, 1..n in the file; colours are 0..maiorCor-1, and -1 is no colour.
// Tables by vertex and colour are as wide as the colours in use, not as maiorCor, and their
// cells as narrow as the largest degree allows (EstadoBusca).
class Grafo {
  friend struct PortaDeTeste;  // the tests' one door to the state, beside Vista

 private:
  ContextoExecucao contexto;  // the run's clock, memory probe and read block
  // The run's memory account, charged by every large array of the graph and of its colouring;
  // on the heap, so that the arrays charged to it keep it when the graph moves.
  std::unique_ptr<OrcamentoMemoria> orcamento;
  int numVertice;  // n, vertex count
  int maiorCor;    // colour bound: moves try colours [0,maiorCor)
  // The arrays by vertex lie in large pages, as the rows do; those that a run does not write
  // whole cost no page: the identity is its bounds alone, and the colours used come from zero
  // pages, of which only those of the colours in use are written.
  ArranjoGrande<int> cor;             // best colouring found, -1 for none [0,n)
  ArranjoGrande<int> grau;            // edges added at v, repeats included [0,n)
  OrdemIdentidade ordem;              // identity permutation, never read [0,n)
  int larguraInicial = 0;             // the search's width, weighed once the initial
                                      // colouring has counted its colours; 0 before it
                                      // and once the search starts
  std::unique_ptr<Matriz> listaTabu;  // first iteration in which v may take colour c again,
                                      // as wide as the search's tables
  EntradasGrafo grafo;                // neighbour sets, both directions, ascending: the rows
  int kcoloracao;                     // colours used by the colouring in cor
  ArranjoGrande<int, Mapa::pequenas> corUtilizada;  // 1 for a colour used by cor, else 0 [0,n)
  int foStar;                                       // best objective value found
  std::queue<int> fVerticeSemCor;                   // kept empty

  // Edges given to AdicionaAresta wait here, in file order and repeats included, until reading
  // is over; then they are sorted into the rows, each ascending and without repeats, which is
  // far cheaper than inserting them as they come.
  ArestasLidas pendentes;     // ends numbered from 0 [0,edge lines)
  bool limiteFixado = false;  // AtualizaMaiorCor has run since the last edge was added

  BuscaDoGrafo busca;  // state of the running search, bound to this graph
  int iteracoes = 0;   // iterations made by the last search

  PassoDeClasse passo;        // the class step's marks and list of uncoloured vertices
  SorteioPorSegundo sorteio;  // the shuffles and tenures, drawn once per calendar second

 public:
  // numVertices must be positive. The graph takes its clock and its memory from `execucao`.
  explicit Grafo(int numVertices, ContextoExecucao execucao = ContextoExecucao())
      : contexto(std::move(execucao)),
        orcamento(std::make_unique<OrcamentoMemoria>(contexto.memoriaDisponivel())),
        numVertice(numVertices),
        maiorCor(0),
        cor(static_cast<std::size_t>(numVertices), -1, orcamento.get()),
        grau(static_cast<std::size_t>(numVertices), 0, orcamento.get()),
        ordem(numVertices),
        grafo(numVertices, orcamento.get()),
        kcoloracao(0),
        corUtilizada(static_cast<std::size_t>(numVertices)),
        foStar(0),
        pendentes(orcamento.get()),
        sorteio(orcamento.get()) {
    assert(numVertices > 0);
  }

  // A graph moves into a new one whole until its search is made; it is never copied, nor moved
  // over another graph. What its arrays and its search point at (the account, the rows, the
  // tabu matrix) lies on the heap and stays where it is when the graph moves; still, nothing
  // moves a graph whose search exists, and doing so stops the process (BuscaDoGrafo), so that
  // no later change can make a search outlive what it points at.
  Grafo(Grafo&&) = default;
  Grafo(const Grafo&) = delete;
  Grafo& operator=(Grafo&&) = delete;
  Grafo& operator=(const Grafo&) = delete;

  // Ends a and b numbered from 1, in range and different. The edge enters both neighbour sets,
  // and raises both degrees, when reading is over (ConsolidaArestas); a repeated edge stays in
  // each set once but still raises both degrees.
  void AdicionaAresta(int a, int b) {
    assert(a >= 1 && a <= numVertice && b >= 1 && b <= numVertice && a != b);
    QUILVAR_EXIGE(!busca && kcoloracao == 0, "AdicionaAresta", "depois da coloração");
    pendentes.Acrescenta(a - 1, b - 1);
    limiteFixado = false;
  }

  // Sorts the edges added since the last call into the flat adjacency by a counting sort, each
  // row ascending and free of repeats, and adds them to the degrees. The colour bound is not
  // fixed yet, so that a reader can weigh what the rest of the run will take beside the rows
  // (BytesDoResto). Returns the first vertex whose degree would pass INT_MAX, and then changes
  // nothing; else -1.
  [[nodiscard]] int ConsolidaArestas() {
    return AcrescentaArestas(grafo.Linhas(), pendentes, grau);
  }

  // The most distinct neighbours of any vertex, plus 1: the initial colouring never needs a
  // colour beyond it, and it lies in [1,n]. Counted on the rows, so a repeated edge line does not
  // raise it. Needs the edges consolidated.
  int CalculaLimiteSuperiorColoracao() const {
    return static_cast<int>(grafo.Linhas().MaisVizinhos()) + 1;
  }

  // Reading is over: the rows are built and the colour bound fixed. Every vertex that an edge
  // names gets its entry.
  // A degree that would pass INT_MAX, which the reader refuses before it gets here, is refused
  // here by std::overflow_error and changes nothing.
  void AtualizaMaiorCor() {
    if (const int cheio = ConsolidaArestas(); cheio >= 0) {
      throw std::overflow_error("vértice " + std::to_string(cheio + 1) + " com mais de " +
                                std::to_string(INT_MAX) + " arestas");
    }
    grafo.DaEntradaAosComVizinhos();
    maiorCor = CalculaLimiteSuperiorColoracao();
    limiteFixado = true;
  }

  // ---- Memory that a graph takes (MemoriaGrafo.h), against its account ----

  // Takes the room again from `disponivel`, what the process can take now beside what the graph
  // maps, when that is less than the room that the graph found when it was made: done when
  // reading the edges begins. Returns false when the rest of a run on the vertices alone,
  // without an edge, does not fit.
  [[nodiscard]] bool FixaOrcamento(std::size_t disponivel) {
    orcamento->NovaSala(disponivel);
    return orcamento->Cabe(BytesDoResto());
  }
  const OrcamentoMemoria& Orcamento() const { return *orcamento; }
  // The account, for the blocks of the run that are not the graph's (the reader's).
  OrcamentoMemoria& Conta() { return *orcamento; }
  const ContextoExecucao& Contexto() const { return contexto; }

  // What the rest of the run maps at its peak beyond what the graph maps now, with `mais` edge
  // lines more than those waiting: the sort of the lines into rows, the initial colouring and
  // the search at its least width (MemoriaGrafo.h).
  std::size_t BytesDoResto(std::size_t mais = 0) const {
    const AdjacenciaPlana& linhas = grafo.Linhas();
    if (pendentes.empty() && mais == 0 && !linhas.inicio.empty()) {
      return ::BytesDaColoracao(numVertice);
    }
    return AlemDasLinhas(::BytesDoResto(numVertice, SomaSaturada(pendentes.size(), mais),
                                        linhas.vizinhos.size(), !linhas.inicio.empty()));
  }

  // What sorting the waiting lines into rows maps at its peak beyond what the graph maps now.
  std::size_t BytesDaConsolidacao() const {
    const AdjacenciaPlana& linhas = grafo.Linhas();
    return AlemDasLinhas(::BytesDaOrdenacao(static_cast<std::size_t>(numVertice), pendentes.size(),
                                            linhas.vizinhos.size(), !linhas.inicio.empty()));
  }

  // How many edge lines in all, those waiting included, the rest of the run has room for.
  std::size_t ArestasQueCabem() const {
    if (!orcamento->Cabe(BytesDoResto())) return pendentes.size();
    std::size_t cabem = 0, alem = SIZE_MAX / 16;  // BytesDoResto(cabem) fits, alem does not
    while (alem - cabem > 1) {
      const std::size_t meio = cabem + (alem - cabem) / 2;
      (orcamento->Cabe(BytesDoResto(meio)) ? cabem : alem) = meio;
    }
    return SomaSaturada(pendentes.size(), cabem);
  }

  // ---- Initial colouring, one colour class at a time (ColoracaoClasses.h) ----

  void ColoreGrafoClasse();
  int ColoreClasseCorRandomico(int classeCor);
  void EmbaralhaVetor(int* vetAleatorio, int tam);

  // ---- Tabu search (BuscaGrafo.h) ----

  void CriaListaTabu(int gMaior);
  void CopiaSolucao(int* s1, const int* s2) { std::copy(s2, s2 + numVertice, s1); }
  void ColoreGrafoBuscaTabu();
  template <class Vizinhanca>
  void ColoreGrafoBuscaTabu(Vizinhanca melhorVizinho);
  void MelhorVizinhoBuscaTabu(const int* solucao, int& melhorVertice, int& melhorCor,
                              int& foVizinho, int iter);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const;
#pragma GCC diagnostic pop
  [[nodiscard]] std::string VerificaBusca() const;

  // ---- Evaluation and report (RelatorioGrafo.h) ----

  int CalculaConflito() const;
  void ImprimeFuncaoObjetivo() const;

  // ---- The state, seen ----

  // The whole state, read-only, as it stands; see VistaGrafo for how long each part holds.
  VistaGrafo Vista() const {
    return {.numVertice = numVertice,
            .maiorCor = maiorCor,
            .cor = cor,
            .grau = grau,
            .ordem = ordem,
            .larguraInicial = larguraInicial,
            .listaTabu = listaTabu.get(),
            .grafo = grafo,
            .kcoloracao = kcoloracao,
            .corUtilizada = corUtilizada,
            .foStar = foStar,
            .fVerticeSemCor = fVerticeSemCor,
            .plana = grafo.Linhas(),
            .busca = busca.get(),
            .iteracoes = iteracoes};
  }

 private:
  // Of `total` bytes of a stage that counts the waiting lines and the rows, what it maps beyond
  // the lines and the rows as they are charged now.
  std::size_t AlemDasLinhas(std::size_t total) const {
    const AdjacenciaPlana& linhas = grafo.Linhas();
    const std::size_t feito = SomaSaturada(
        pendentes.Cobrado(), SomaSaturada(linhas.inicio.Cobrado(), linhas.vizinhos.Cobrado()));
    return total > feito ? total - feito : 0;
  }
};

#include "BuscaGrafo.h"
#include "ColoracaoClasses.h"
#include "RelatorioGrafo.h"

#endif
