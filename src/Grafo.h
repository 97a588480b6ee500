#ifndef QUILVAR_GRAFO_H
#define QUILVAR_GRAFO_H

// The graph of the instance and its colouring: the record, the initial colouring by classes,
// the tabu search and the report.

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

// The search of one graph, which points at that graph's budget: it never moves with the graph.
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
  ContextoExecucao contexto;   // the run's clock, memory probe and read block
  OrcamentoMemoria orcamento;  // the run's memory: what is left of the room
  int numVertice;              // n, vertex count
  int maiorCor;                // colour bound: moves try colours [0,maiorCor)
  // The arrays by vertex lie in large pages, as the rows do; those that a run does not write
  // whole cost no page: the identity is its bounds alone, and the colours used come from zero
  // pages, of which only those of the colours in use are written.
  VetorGrande<int> cor;               // best colouring found, -1 for none [0,n)
  VetorGrande<int> grau;              // edges added at v, repeats included [0,n)
  OrdemIdentidade ordem;              // identity permutation, never read [0,n)
  int larguraInicial = 0;             // the search's width, weighed once the initial
                                      // colouring has counted its colours; 0 before it
                                      // and once the search starts
  std::unique_ptr<Matriz> listaTabu;  // first iteration in which v may take colour c again,
                                      // as wide as the search's tables
  EntradasGrafo grafo;                // neighbour sets, both directions, ascending: the rows
  int kcoloracao;                     // colours used by the colouring in cor
  CelulasZeradas corUtilizada;        // 1 for a colour used by cor, else 0 [0,n)
  int foStar;                         // best objective value found
  std::queue<int> fVerticeSemCor;     // kept empty

  // Edges given to AdicionaAresta wait here, in file order and repeats included, until reading
  // is over; then they are sorted into the rows, each ascending and without repeats, which is
  // far cheaper than inserting them as they come.
  ArestasLidas pendentes;     // ends numbered from 0 [0,edge lines)
  bool limiteFixado = false;  // AtualizaMaiorCor has run since the last edge was added

  BuscaDoGrafo busca;  // state of the running search, bound to this graph's budget
  int iteracoes = 0;   // iterations made by the last search

  PassoDeClasse passo;        // the class step's marks and list of uncoloured vertices
  SorteioPorSegundo sorteio;  // the shuffles and tenures, drawn once per calendar second

 public:
  // numVertices must be positive. The graph takes its clock and its memory from `execucao`.
  explicit Grafo(int numVertices, ContextoExecucao execucao = ContextoExecucao())
      : contexto(std::move(execucao)),
        orcamento(OrcamentoInicial(numVertices, contexto.memoriaDisponivel())),
        numVertice(numVertices),
        maiorCor(0),
        cor(numVertices, -1),
        grau(numVertices, 0),
        ordem(numVertices),
        grafo(numVertices),
        kcoloracao(0),
        corUtilizada(static_cast<std::size_t>(numVertices)),
        foStar(0) {
    assert(numVertices > 0);
  }

  // A graph moves into a new one whole until its search is made; it is never copied, nor moved
  // over another graph. The search points at the graph's budget, which is part of the graph, so
  // a graph whose search exists stops the process if it is moved (BuscaDoGrafo).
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
  // row ascending and free of repeats, and adds them to the degrees; the budget then holds the
  // rows. The colour bound is not fixed yet, so that a reader can weigh what the search's least
  // tables will take (BytesNecessarios). Returns the first vertex whose degree would pass
  // INT_MAX, and then changes nothing; else -1.
  [[nodiscard]] int ConsolidaArestas() {
    const std::size_t antes = BytesDasLinhas();
    const int cheio = AcrescentaArestas(grafo.Linhas(), pendentes, grau);
    orcamento.Devolve(antes);
    orcamento.Registra(BytesDasLinhas());
    return cheio;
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

  // ---- Memory that a graph takes (MemoriaGrafo.h), against its budget ----

  // Starts the budget again from `disponivel`, what the process can take now, with the run's
  // figure per vertex less what the graph as built has already written, which `disponivel` no
  // longer counts as free. Made when reading the edges begins, before the first large
  // allocation; every later stage draws on it. Returns false when the vertices alone do not fit.
  [[nodiscard]] bool FixaOrcamento(std::size_t disponivel) {
    OrcamentoMemoria novo(disponivel);
    novo.Registra(SomaSaturada(ProdutoSaturado(static_cast<std::size_t>(numVertice),
                                               bytesPorVertice - bytesPorVerticeConstruido),
                               BytesDasLinhas()));
    orcamento = novo;
    return orcamento.Tomado() <= disponivel;
  }
  const OrcamentoMemoria& Orcamento() const { return orcamento; }
  const ContextoExecucao& Contexto() const { return contexto; }

  // What sorting the waiting edge lines and `mais` more into rows takes at its peak
  // (ConsolidaArestas), the lines themselves included.
  std::size_t BytesDaConsolidacao(std::size_t mais = 0) const {
    return ::BytesDaConsolidacao(numVertice, SomaSaturada(pendentes.size(), mais),
                                 !grafo.Linhas().inicio.empty());
  }

  // How many edge lines in all, those waiting included, fit in what is left of the budget with
  // the sort that turns them into rows.
  std::size_t ArestasQueCabem() const {
    const std::size_t offsets =
        ::BytesDaConsolidacao(numVertice, 0, !grafo.Linhas().inicio.empty());
    const std::size_t resto = orcamento.Resto();
    return resto < offsets ? 0 : (resto - offsets) / bytesPorLinhaOrdenada;
  }

  // What the search's tables take at the least width that any colouring gives them, beside the
  // rows: their true width is weighed when the initial colouring has counted its colours.
  std::size_t BytesNecessarios() const {
    return ::BytesNecessarios(numVertice, CalculaLimiteSuperiorColoracao());
  }

  // ---- Initial colouring, one colour class at a time ----

  // Classes 0, 1, ... until every vertex has its colour: a vertex misses a class only when a
  // neighbour joins it first, so a vertex with d distinct neighbours has its colour by class d,
  // within the colour bound. The classes after the last vertex is coloured would change nothing.
  //
  // The decisions are kept in cor and in the class step's marks while the classes are filled;
  // once the colours are counted, a vertex's decision for a class is 1 for its colour's class
  // and 0 for every other (VistaGrafo::Decisao), read from cor rather than stored n x colours.
  // The search's tables, as wide as the colours and a few more, are weighed then.
  void ColoreGrafoClasse() {
    QUILVAR_EXIGE(limiteFixado, "ColoreGrafoClasse", "antes de AtualizaMaiorCor");
    // Every vertex has an entry once it has been coloured, an empty set for a vertex that no
    // edge names; the report counts uncoloured vertices over these entries.
    grafo.DaEntradaATodos();
    passo.Inicia(grafo.Linhas());
    int semCor = numVertice;
    for (int classeCor = 0; classeCor < maiorCor && semCor > 0; classeCor++) {
      semCor -= ColoreClasseCorRandomico(classeCor);
    }
    // The class step's arrays and the shuffle are not held through the search.
    passo.Encerra();
    sorteio.LiberaPermutacao();
    const int largura = ColunasCor::LarguraInicial(kcoloracao, maiorCor);
    const std::size_t celula = ColunasCor::BytesPorCelula(maiorCor);
    orcamento.Toma(
        ColunasCor::FormaDe(grafo.Linhas(), largura, celula).Bytes(numVertice, largura, celula),
        "a busca em " + std::to_string(numVertice) + " vértices e " + std::to_string(largura) +
            " cores");
    larguraInicial = largura;
  }

  // Gives the class to every still undecided vertex, in a fresh shuffled order, that has no
  // neighbour in it yet; the class is therefore maximal among the uncoloured vertices. Returns
  // the number of vertices that joined it (PassoDeClasse).
  int ColoreClasseCorRandomico(int classeCor) {
    const int membros = passo.Preenche(classeCor, contexto.segundo(), sorteio, grafo.Linhas(), cor);
    if (membros > 0 && corUtilizada[classeCor] == 0) {
      corUtilizada[classeCor] = 1;
      kcoloracao++;
      foStar++;
    }
    return membros;
  }

  // tam/2 exchanges of two drawn positions, reseeded with the calendar second on every call:
  // not uniform, and the same permutation for every call within one second. The permutation of
  // a second is drawn once and copied for the later calls of that second.
  void EmbaralhaVetor(int* vetAleatorio, int tam) {
    const VetorGrandeZerado<int>& permutacao = sorteio.Permutacao(contexto.segundo(), tam);
    std::copy(permutacao.begin(), permutacao.end(), vetAleatorio);
  }

  // ---- Tabu search ----

  void CriaListaTabu(int gMaior) {
    QUILVAR_EXIGE(limiteFixado, "CriaListaTabu", "antes de AtualizaMaiorCor");
    listaTabu = std::make_unique<Matriz>(numVertice, gMaior);
    listaTabu->GeraMatrizValor(0);
  }

  void CopiaSolucao(int* s1, const int* s2) { std::copy(s2, s2 + numVertice, s1); }

  void ColoreGrafoBuscaTabu() {
    ColoreGrafoBuscaTabu([this](const int* s, int& v, int& c, int& fo, int iter) {
      MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    });
  }

  // The search with the scan of the neighbourhood as a parameter, so that a search driven by
  // another evaluation of the moves can be compared with this one move by move.
  template <class Vizinhanca>
  void ColoreGrafoBuscaTabu(Vizinhanca melhorVizinho) {
    QUILVAR_EXIGE(limiteFixado, "ColoreGrafoBuscaTabu", "antes de AtualizaMaiorCor");
    ColoreGrafoClasse();
    CriaListaTabu(larguraInicial);
    // The counts' cells hold every degree: maiorCor is the largest degree + 1.
    busca = CriaBusca(ColunasCor::BytesPorCelula(maiorCor), grafo.Linhas(), maiorCor, cor.data(),
                      *listaTabu, &orcamento);
    larguraInicial = 0;
    int iter = 0;
    int melhorIter = 0;
    while (iter - melhorIter < iteracoesSemMelhora) {
      iter++;
      int melhorVertice = -1;
      int melhorCor = -1;
      int foVizinho = INT_MAX;
      melhorVizinho(busca->Trabalho().data(), melhorVertice, melhorCor, foVizinho, iter);
      if (melhorVertice < 0) continue;  // every move tabu or none to make: wait it out
      busca->FazMovimento(melhorVertice, melhorCor, iter, sorteio.Tenure(contexto.segundo()));
#ifdef QUILVAR_VERIFICA
      if (std::string diferenca = VerificaBusca(); !diferenca.empty()) {
        throw EstadoDivergente("iteração " + std::to_string(iter) + ": " + diferenca);
      }
#endif
      if (foVizinho < foStar) {
        CopiaSolucao(cor.data(), busca->Trabalho().data());
        foStar = foVizinho;
        melhorIter = iter;
        kcoloracao = busca->CoresEmUso();
        const std::vector<int>& portadores = busca->PortadoresCor();
        const std::size_t cores = std::min(portadores.size(), corUtilizada.size());
        for (std::size_t c = 0; c < cores; c++) corUtilizada[c] = portadores[c] > 0;
        std::cout << foVizinho;
      }
    }
    iteracoes = iter;
  }

  // The admissible move of least value on the working colouring `solucao` of the running
  // search: not the vertex's present colour, not tabu. Ties go to the lowest vertex, then the
  // lowest colour. With no such move melhorVertice and melhorCor are left as they were and
  // foVizinho is the largest int. The rows come from the search's cache of best moves.
  void MelhorVizinhoBuscaTabu(const int* solucao, int& melhorVertice, int& melhorCor,
                              int& foVizinho, int iter) {
    (void)solucao;  // the search's own working colouring
    QUILVAR_EXIGE(busca, "MelhorVizinhoBuscaTabu", "fora da busca");
    const Movimento melhor = busca->MelhorMovimento(iter);
    if (melhor.vertice >= 0) {
      melhorVertice = melhor.vertice;
      melhorCor = melhor.cor;
    }
    foVizinho = melhor.fo;
  }

  // The value of the working colouring after giving `vertice` the colour `cor`. reduzCor is 1
  // only for a move that neither removes nor creates a conflicting edge and empties the vertex's
  // colour; a sole holder that moves into conflicts is given no -1. The target colour keeps the
  // name `cor` that the design gives it, although it hides the field.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
    QUILVAR_EXIGE(busca, "CalculaFOTroca", "fora da busca");
    return busca->CalculaFOTroca(vertice, cor, reduzCor);
  }
#pragma GCC diagnostic pop

  // Checks the rows, each ascending, without repeats, within [0,n), without v itself, and
  // with w in the row of v exactly when v is in the row of w; then the running search's state
  // against a recount. Returns "" when all agree, else the first difference.
  [[nodiscard]] std::string VerificaBusca() const {
    for (int v = 0; v < numVertice; v++) {
      const VizinhosGrafo vizinhos = grafo.Vizinhos(v);
      for (const int* w = vizinhos.begin(); w != vizinhos.end(); ++w) {
        if (*w < 0 || *w >= numVertice || *w == v || (w != vizinhos.begin() && *w <= w[-1])) {
          return "linha de " + std::to_string(v) + " fora de ordem ou de 0.." +
                 std::to_string(numVertice - 1);
        }
        const VizinhosGrafo deW = grafo.Vizinhos(*w);
        if (!std::binary_search(deW.begin(), deW.end(), v)) {
          return "aresta " + std::to_string(v) + "-" + std::to_string(*w) + " só na linha de " +
                 std::to_string(v);
        }
      }
    }
    return busca ? busca->Verifica() : "";
  }

  // ---- Evaluation and report ----

  // Counts over the entries of grafo: a vertex without an entry is neither uncoloured nor in a
  // conflict. Each edge counts once, from its lower end; uncoloured ends never conflict.
  int CalculaConflito() const {
    int conflito = 0;
    int semCor = 0;
    constexpr std::ptrdiff_t adiante = 16;
    const int* const membrosFim = grafo.Linhas().vizinhos.data() + grafo.Linhas().vizinhos.size();
    for (int v = 0; v < numVertice; v++) {
      if (!grafo.TemEntrada(v)) continue;
      if (cor[v] < 0) {
        semCor++;
        continue;
      }
      // A row ascends: its members above v, each edge's upper end, are its tail. Their colours
      // lie anywhere in cor, and each is fetched some members ahead, in this row or the next.
      const VizinhosGrafo vizinhos = grafo.Vizinhos(v);
      const int* const fim = vizinhos.end();
      const int corV = cor[v];
      // A short row's tail is found from its end, as a leaf's empty one is at once.
      const int* cauda = fim;
      if (fim - vizinhos.begin() <= 8) {
        while (cauda != vizinhos.begin() && cauda[-1] > v) --cauda;
      } else {
        cauda = std::upper_bound(vizinhos.begin(), fim, v);
      }
      for (const int* w = cauda; w != fim; ++w) {
        if (membrosFim - w > adiante) __builtin_prefetch(&cor[w[adiante]]);
        conflito += cor[*w] == corV;
      }
    }
    std::cout << semCor << " Vertice(s) sem cor" << std::endl;
    return conflito;
  }

  void ImprimeFuncaoObjetivo() const {
    std::cout << "K-coloracao do Grafo: " << kcoloracao << std::endl;
    std::cout << "Funcao Objetivo: " << foStar << std::endl;
  }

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
  // What the rows hold, as the budget counts them.
  std::size_t BytesDasLinhas() const { return grafo.Linhas().vizinhos.capacity() * sizeof(int); }

  // The budget of a graph of n vertices made with the room `disponivel`: the figure per vertex
  // is held from the start, for every array that the run will take per vertex.
  static OrcamentoMemoria OrcamentoInicial(int n, std::size_t disponivel) {
    OrcamentoMemoria inicial(disponivel);
    inicial.Registra(BytesPorVertices(n));
    return inicial;
  }
};

#endif
