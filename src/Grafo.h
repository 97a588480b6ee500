#ifndef QUILVAR_GRAFO_H
#define QUILVAR_GRAFO_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Matriz.h"

// The calendar second that seeds every shuffle and every tenure draw. The program always reads
// the real clock; the tests pin the second here.
inline std::time_t (*segundoCalendario)() = [] { return std::time(nullptr); };

// Objective value: colours in use + penalidadeConflito per conflicting edge.
inline constexpr int penalidadeConflito = 1000;
// The search ends after this many iterations in a row without an improvement.
inline constexpr int iteracoesSemMelhora = 101;
// Tabu tenures are drawn from 0 to tenureMaxima - 1.
inline constexpr int tenureMaxima = 50;

// The incremental state of the search no longer agrees with a recount: raised after a move only
// in a build with QUILVAR_VERIFICA, which recounts after every move.
struct EstadoDivergente : std::logic_error {
  using std::logic_error::logic_error;
};

// a * b, or SIZE_MAX when the product does not fit.
inline std::size_t ProdutoSaturado(std::size_t a, std::size_t b) {
  std::size_t produto;
  return __builtin_mul_overflow(a, b, &produto) ? SIZE_MAX : produto;
}

// a + b, or SIZE_MAX when the sum does not fit.
inline std::size_t SomaSaturada(std::size_t a, std::size_t b) {
  std::size_t soma;
  return __builtin_add_overflow(a, b, &soma) ? SIZE_MAX : soma;
}

// The graph of the instance and the whole colouring state: the adjacency as read, the initial
// colouring by colour classes, the tabu search over single-vertex recolourings, and the report.
// Vertices are 0..n-1 inside, 1..n in the file; colours are 0..maiorCor-1, and -1 is no colour.
class Grafo {
 private:
  int numVertice;                           // n, vertex count
  int maiorCor;                             // colour bound: moves try colours [0,maiorCor)
  std::vector<int> cor;                     // best colouring found, -1 for none [0,n)
  std::vector<int> grau;                    // edges added at v, repeats included [0,n)
  std::vector<int> ordem;                   // identity permutation, never read [0,n)
  std::unique_ptr<Matriz> matrizColoracao;  // initial colouring: -1 undecided, 1 member, 0 out
  std::unique_ptr<Matriz> listaTabu;        // first iteration in which v may take colour c again
  std::map<int, std::set<int>> grafo;       // neighbour sets, both directions, ascending
  int kcoloracao;                           // colours used by the colouring in cor
  std::vector<int> corUtilizada;            // 1 for a colour used by cor, else 0 [0,n)
  int foStar;                               // best objective value found
  std::queue<int> fVerticeSemCor;           // kept empty
  std::vector<std::set<int>*> entradaDe;    // v's set in grafo, null while v has no entry [0,n)
  std::size_t membros = 0;                  // members of all neighbour sets, 2 per distinct edge

  // Flat copy of the adjacency, made once when reading is over; the search walks it. The
  // offsets are 64-bit: a graph may have more than 2^31 - 1 adjacency entries.
  std::vector<std::size_t> inicioVizinhos;  // v's neighbours: vizinhos[inicio[v]..[v+1]) [0,n]
  std::vector<int> vizinhos;                // neighbour lists, ascending per vertex [0,membros)

  // Incremental state of the search. Every count describes the working colouring `trabalho` and
  // is brought up to date by MudaCor at every move; VerificaBusca recounts it all from scratch.
  std::vector<int> trabalho;        // working colouring [0,n)
  std::vector<int> vizinhosComCor;  // neighbours of v holding colour c, at v*maiorCor+c
  std::vector<int> portadoresCor;   // vertices holding colour c [0,maiorCor)
  std::vector<int> tabuAte;         // >= every entry of row v of listaTabu [0,n)
  int coresEmUso = 0;               // colours with at least one holder
  int arestasConflito = 0;          // edges whose two ends hold one colour; with coresEmUso
                                    // this gives the working colouring's value, FoSolucao
  int iteracoes = 0;                // iterations made by the last search

  std::vector<int> seq;           // shuffled order of one colour class [0,n)
  std::vector<int> chaveNovaCor;  // per scan: 2 when colour c has no holder, else 1 [0,maiorCor)

 public:
  // numVertices must be positive.
  explicit Grafo(int numVertices)
      : numVertice(numVertices),
        maiorCor(0),
        cor(numVertices, -1),
        grau(numVertices, 0),
        ordem(numVertices),
        kcoloracao(0),
        corUtilizada(numVertices, 0),
        foStar(0),
        entradaDe(numVertices, nullptr) {
    for (int i = 0; i < numVertice; i++) ordem[i] = i;
  }

  // Ends a and b numbered from 1, in range and different. A repeated edge stays in each set
  // once but still raises both degrees.
  void AdicionaAresta(int a, int b) {
    InsereVizinho(VizinhosDe(a - 1), b - 1);
    grau[a - 1]++;
    InsereVizinho(VizinhosDe(b - 1), a - 1);
    grau[b - 1]++;
  }

  // The most distinct neighbours of any vertex, plus 1: the initial colouring never needs a
  // colour beyond it, and it lies in [1,n]. Counted on the sets, so a repeated edge line does
  // not raise it.
  int CalculaLimiteSuperiorColoracao() const {
    std::size_t maisVizinhos = 0;
    for (const auto& [vertice, vizinhosDe] : grafo)
      maisVizinhos = std::max(maisVizinhos, vizinhosDe.size());
    return static_cast<int>(maisVizinhos) + 1;
  }

  // Reading is over: fixes the colour bound and the flat copy of the adjacency.
  void AtualizaMaiorCor() {
    maiorCor = CalculaLimiteSuperiorColoracao();
    inicioVizinhos.assign(static_cast<std::size_t>(numVertice) + 1, 0);
    vizinhos.clear();
    vizinhos.reserve(membros);
    auto entrada = grafo.begin();
    for (int v = 0; v < numVertice; v++) {
      inicioVizinhos[v] = vizinhos.size();
      if (entrada != grafo.end() && entrada->first == v) {
        vizinhos.insert(vizinhos.end(), entrada->second.begin(), entrada->second.end());
        ++entrada;
      }
    }
    inicioVizinhos[numVertice] = vizinhos.size();
  }

  // ---- Memory that a graph takes, as libstdc++ and glibc's malloc lay it out on 64 bits ----

  // The arrays sized by the vertex count: seven of int, the set addresses and the 64-bit
  // offsets, and the two per-colour arrays, which have at most n entries.
  static constexpr std::size_t bytesPorVertice = 7 * 4 + 8 + 8 + 2 * 4;
  // A map entry: a tree node of 32 bytes holding the key and an empty set, in a 96-byte chunk.
  static constexpr std::size_t bytesPorEntrada = 96;
  // A member of a neighbour set: a tree node of 36 bytes in a 48-byte chunk, and its int in the
  // flat copy.
  static constexpr std::size_t bytesPorMembro = 48 + 4;
  // One cell of each of the three n x maiorCor tables: decisions, tabu entries, neighbour
  // colour counts.
  static constexpr std::size_t bytesPorCelula = 3 * 4;

  // What a graph of n vertices takes before its first edge, map entries included.
  static std::size_t BytesPorVertices(int n) {
    return ProdutoSaturado(static_cast<std::size_t>(n), bytesPorVertice + bytesPorEntrada);
  }

  // What the three tables of n x maiorCor cells take; saturates rather than wraps.
  static std::size_t BytesDasTabelas(int n, int cores) {
    return ProdutoSaturado(
        ProdutoSaturado(static_cast<std::size_t>(n), static_cast<std::size_t>(cores)),
        bytesPorCelula);
  }

  // What reading adds to the graph as built: an entry per vertex, the members added so far.
  std::size_t BytesDaAdjacencia() const {
    return SomaSaturada(ProdutoSaturado(static_cast<std::size_t>(numVertice), bytesPorEntrada),
                        ProdutoSaturado(membros, bytesPorMembro));
  }

  // What reading and the colouring add once the colour bound is known.
  std::size_t BytesNecessarios() const {
    return SomaSaturada(BytesDaAdjacencia(), BytesDasTabelas(numVertice, maiorCor));
  }

  // ---- Initial colouring, one colour class at a time ----

  void CriaMatrizColoracao(int gMaior) {
    matrizColoracao = std::make_unique<Matriz>(numVertice, gMaior);
    matrizColoracao->GeraMatrizValor(-1);
  }

  // Classes 0..maiorCor-1: a vertex misses a class only when a neighbour joins it first, so a
  // vertex with d distinct neighbours has its colour by class d, and all vertices are coloured.
  void ColoreGrafoClasse() {
    CriaMatrizColoracao(maiorCor);
    DaEntradaATodosOsVertices();
    seq.resize(numVertice);
    for (int classeCor = 0; classeCor < maiorCor; classeCor++) ColoreClasseCorRandomico(classeCor);
  }

  // Gives the class to every still undecided vertex, in a fresh shuffled order, that has no
  // neighbour in it yet; the class is therefore maximal among the uncoloured vertices.
  void ColoreClasseCorRandomico(int classeCor) {
    EmbaralhaVetor(seq.data(), numVertice);
    for (int i = 0; i < numVertice; i++) {
      int v = seq[i];
      if (matrizColoracao->GetE(v, classeCor) >= 0) continue;
      matrizColoracao->SetE(v, classeCor, 1);
      for (std::size_t k = inicioVizinhos[v]; k < inicioVizinhos[v + 1]; k++) {
        const int w = vizinhos[k];
        if (matrizColoracao->GetE(w, classeCor) < 0) matrizColoracao->SetE(w, classeCor, 0);
      }
      for (int j = classeCor + 1; j < maiorCor; j++) matrizColoracao->SetE(v, j, 0);
      cor[v] = classeCor;
      if (corUtilizada[classeCor] == 0) {
        corUtilizada[classeCor] = 1;
        kcoloracao++;
        foStar++;
      }
    }
  }

  // Every vertex has an entry in grafo once it has been coloured, an empty set for a vertex that
  // no edge names; the report counts uncoloured vertices over these entries.
  void DaEntradaATodosOsVertices() {
    auto entrada = grafo.begin();
    for (int v = 0; v < numVertice; v++) {
      if (entrada != grafo.end() && entrada->first == v) {
        ++entrada;
      } else {
        entradaDe[v] = &grafo.emplace_hint(entrada, v, std::set<int>{})->second;
      }
    }
  }

  // tam/2 exchanges of two drawn positions, reseeded with the calendar second on every call:
  // not uniform, and the same permutation for every call within one second.
  void EmbaralhaVetor(int* vetAleatorio, int tam) {
    std::srand(static_cast<unsigned>(segundoCalendario()));
    for (int i = 0; i < tam; i++) vetAleatorio[i] = i;
    for (int k = 0; k < tam / 2; k++) {
      int a = std::rand() % tam;
      int b = std::rand() % tam;
      int aux = vetAleatorio[a];
      vetAleatorio[a] = vetAleatorio[b];
      vetAleatorio[b] = aux;
    }
  }

  // ---- Tabu search ----

  void CriaListaTabu(int gMaior) {
    listaTabu = std::make_unique<Matriz>(numVertice, gMaior);
    listaTabu->GeraMatrizValor(0);
    tabuAte.assign(numVertice, 0);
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
    ColoreGrafoClasse();
    IniciaBusca(cor.data());
    CriaListaTabu(maiorCor);
    int iter = 0;
    int melhorIter = 0;
    while (iter - melhorIter < iteracoesSemMelhora) {
      iter++;
      int melhorVertice = -1;
      int melhorCor = -1;
      int foVizinho = INT_MAX;
      melhorVizinho(trabalho.data(), melhorVertice, melhorCor, foVizinho, iter);
      if (melhorVertice < 0) continue;  // every move tabu or none to make: wait it out
      std::srand(static_cast<unsigned>(segundoCalendario()));
      FazMovimento(melhorVertice, melhorCor, iter, std::rand() % tenureMaxima);
#ifdef QUILVAR_VERIFICA
      if (std::string diferenca = VerificaBusca(); !diferenca.empty()) {
        throw EstadoDivergente("iteração " + std::to_string(iter) + ": " + diferenca);
      }
#endif
      if (foVizinho < foStar) {
        CopiaSolucao(cor.data(), trabalho.data());
        foStar = foVizinho;
        melhorIter = iter;
        kcoloracao = coresEmUso;
        for (int c = 0; c < maiorCor; c++) corUtilizada[c] = portadoresCor[c] > 0 ? 1 : 0;
        std::cout << foVizinho;
      }
    }
    iteracoes = iter;
  }

  // The admissible move of least value: not the vertex's present colour, not tabu. Ties go to
  // the lowest vertex, then the lowest colour. With no such move melhorVertice and melhorCor are
  // left as they were and foVizinho is the largest int.
  //
  // A row whose vertex has no tabu entry in force is scanned on keys 4 * conflitoDepois +
  // (1 + new colour - reduzCor), which order the moves of the row as their values do; this loop
  // carries no branch and vectorises. The few rows with a tabu entry in force go through
  // CalculaFOTroca one move at a time.
  void MelhorVizinhoBuscaTabu(const int* solucao, int& melhorVertice, int& melhorCor,
                              int& foVizinho, int iter) {
    int melhorTrocaFO = INT_MAX;
    const int foSolucao = FoSolucao();
    chaveNovaCor.resize(maiorCor);
    for (int c = 0; c < maiorCor; c++) chaveNovaCor[c] = portadoresCor[c] == 0 ? 2 : 1;
    for (int i = 0; i < numVertice; i++) {
      const int atual = solucao[i];
      if (tabuAte[i] > iter) {
        for (int j = 0; j < maiorCor; j++) {
          if (j == atual || listaTabu->GetE(i, j) > iter) continue;
          int reduzCor;
          int fo = CalculaFOTroca(i, j, reduzCor);
          if (fo < melhorTrocaFO) {
            melhorVertice = i;
            melhorCor = j;
            melhorTrocaFO = fo;
          }
        }
        continue;
      }
      const int* contagem = &vizinhosComCor[static_cast<std::size_t>(i) * maiorCor];
      const int conflitoAntes = contagem[atual];
      const int soHolder = (conflitoAntes == 0 && portadoresCor[atual] == 1) ? 1 : 0;
      int menor = std::min(MenorChave(contagem, 0, atual, soHolder),
                           MenorChave(contagem, atual + 1, maiorCor, soHolder));
      if (menor == INT_MAX) continue;
      int fo = foSolucao + penalidadeConflito * ((menor >> 2) - conflitoAntes) + (menor & 3) - 1;
      if (fo >= melhorTrocaFO) continue;
      int j = 0;
      while (j == atual || Chave(contagem, j, soHolder) != menor) j++;
      melhorVertice = i;
      melhorCor = j;
      melhorTrocaFO = fo;
    }
    foVizinho = melhorTrocaFO;
  }

  // The value of the working colouring after giving `vertice` the colour `cor`. reduzCor is 1
  // only for a move that neither removes nor creates a conflicting edge and empties the vertex's
  // colour; a sole holder that moves into conflicts is given no -1. The target colour keeps the
  // name `cor` that the design gives it, although it hides the field.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
    const int atual = trabalho[vertice];
    const int* contagem = &vizinhosComCor[static_cast<std::size_t>(vertice) * maiorCor];
    const int conflitoAntes = contagem[atual];
    const int conflitoDepois = contagem[cor];
    int foVizinho =
        FoSolucao() + penalidadeConflito * conflitoDepois - penalidadeConflito * conflitoAntes;
    if (portadoresCor[cor] == 0) foVizinho += 1;
    reduzCor = (conflitoAntes == 0 && conflitoDepois == 0 && portadoresCor[atual] == 1) ? 1 : 0;
    if (reduzCor == 1) foVizinho -= 1;
    return foVizinho;
  }
#pragma GCC diagnostic pop

  // Makes `inicial` the working colouring and counts its state from it. Needs the colour bound
  // and every colour of `inicial` in [0,maiorCor).
  void IniciaBusca(const int* inicial) {
    trabalho.assign(inicial, inicial + numVertice);
    RecontaBusca(vizinhosComCor, portadoresCor, coresEmUso, arestasConflito);
  }

  // The move of iteration `iter` with tenure t: the colour that the vertex leaves is tabu for it
  // in iterations iter+1 to iter+t-1 and admissible again from iter+t.
  void FazMovimento(int vertice, int novaCor, int iter, int t) {
    listaTabu->SetE(vertice, trabalho[vertice], iter + t);
    tabuAte[vertice] = std::max(tabuAte[vertice], iter + t);
    MudaCor(vertice, novaCor);
  }

  // Gives `vertice` the colour `novaCor` in the working colouring, in O(degree).
  void MudaCor(int vertice, int novaCor) {
    const int velhaCor = trabalho[vertice];
    const int* contagem = &vizinhosComCor[static_cast<std::size_t>(vertice) * maiorCor];
    arestasConflito += contagem[novaCor] - contagem[velhaCor];
    if (--portadoresCor[velhaCor] == 0) coresEmUso--;
    if (portadoresCor[novaCor]++ == 0) coresEmUso++;
    for (std::size_t k = inicioVizinhos[vertice]; k < inicioVizinhos[vertice + 1]; k++) {
      int* deW = &vizinhosComCor[static_cast<std::size_t>(vizinhos[k]) * maiorCor];
      deW[velhaCor]--;
      deW[novaCor]++;
    }
    trabalho[vertice] = novaCor;
  }

  // Checks the flat adjacency against the neighbour sets, then recounts the search state of the
  // working colouring from it and compares it with the incremental counts. Returns "" when all
  // agree, else the first difference.
  std::string VerificaBusca() const {
    for (int v = 0; v < numVertice; v++) {
      auto entrada = grafo.find(v);
      const std::size_t tamanho = entrada == grafo.end() ? 0 : entrada->second.size();
      if (inicioVizinhos[v + 1] - inicioVizinhos[v] != tamanho ||
          (tamanho > 0 && !std::equal(entrada->second.begin(), entrada->second.end(),
                                      vizinhos.begin() + inicioVizinhos[v]))) {
        return "vizinhos de " + std::to_string(v) + " diferem de grafo";
      }
    }
    std::vector<int> contagem, portadores;
    int cores = 0, conflitos = 0;
    RecontaBusca(contagem, portadores, cores, conflitos);
    for (std::size_t k = 0; k < contagem.size(); k++) {
      if (contagem[k] != vizinhosComCor[k]) {
        return "vizinhosComCor[" + std::to_string(k) + "] = " + std::to_string(vizinhosComCor[k]) +
               ", recontado " + std::to_string(contagem[k]);
      }
    }
    if (portadores != portadoresCor) return "portadoresCor difere da recontagem";
    if (cores != coresEmUso) return "coresEmUso difere da recontagem";
    if (conflitos != arestasConflito) return "arestasConflito difere da recontagem";
    for (int v = 0; v < numVertice; v++) {
      for (int c = 0; c < maiorCor; c++) {
        if (listaTabu && listaTabu->GetE(v, c) > tabuAte[v]) return "tabuAte abaixo de listaTabu";
      }
    }
    return "";
  }

  // ---- Evaluation and report ----

  // Puts a colouring made elsewhere into cor, to be evaluated and reported.
  void DefineCor(const int* coloracao) { CopiaSolucao(cor.data(), coloracao); }

  // Counts over the entries of grafo: a vertex without an entry is neither uncoloured nor in a
  // conflict. Each edge counts once, from its lower end; uncoloured ends never conflict.
  int CalculaConflito() const {
    int conflito = 0;
    int semCor = 0;
    for (const auto& [v, vizinhosDe] : grafo) {
      if (cor[v] < 0) semCor++;
      for (int w : vizinhosDe) {
        if (cor[v] == cor[w] && w > v && cor[v] >= 0) conflito++;
      }
    }
    std::cout << semCor << " Vertice(s) sem cor" << std::endl;
    return conflito;
  }

  void ImprimeFuncaoObjetivo() const {
    std::cout << "K-coloracao do Grafo: " << kcoloracao << std::endl;
    std::cout << "Funcao Objetivo: " << foStar << std::endl;
  }

  // ---- Read access for the tests and benchmarks ----

  int NumVertice() const { return numVertice; }
  int MaiorCor() const { return maiorCor; }
  int KColoracao() const { return kcoloracao; }
  int FoStar() const { return foStar; }
  // The objective value of the working colouring.
  int FoSolucao() const { return coresEmUso + penalidadeConflito * arestasConflito; }
  int Iteracoes() const { return iteracoes; }
  const std::vector<int>& Cor() const { return cor; }
  const std::vector<int>& Grau() const { return grau; }
  const std::vector<int>& Ordem() const { return ordem; }
  const std::vector<int>& CorUtilizada() const { return corUtilizada; }
  const std::vector<int>& Solucao() const { return trabalho; }
  std::size_t Membros() const { return membros; }
  const std::map<int, std::set<int>>& Adjacencia() const { return grafo; }
  const Matriz* MatrizColoracao() const { return matrizColoracao.get(); }
  const Matriz* ListaTabu() const { return listaTabu.get(); }
  bool FilaSemCorVazia() const { return fVerticeSemCor.empty(); }

 private:
  // The entry of v in grafo, created when absent. Map nodes never move and entries are never
  // erased, so the address is kept: a large graph read in random order would otherwise spend
  // its reading on walking the map.
  std::set<int>& VizinhosDe(int v) {
    if (entradaDe[v] == nullptr) entradaDe[v] = &grafo[v];
    return *entradaDe[v];
  }

  // Files list edges mostly in ascending order, so a new neighbour most often goes last: the
  // hint makes that insertion constant time, and a wrong hint costs only the usual search.
  void InsereVizinho(std::set<int>& vizinhosDe, int w) {
    const std::size_t antes = vizinhosDe.size();
    vizinhosDe.insert(vizinhosDe.end(), w);
    membros += vizinhosDe.size() - antes;
  }

  int Chave(const int* contagem, int j, int soHolder) const {
    return 4 * contagem[j] + chaveNovaCor[j] - (soHolder & (contagem[j] == 0 ? 1 : 0));
  }

  int MenorChave(const int* contagem, int de, int ate, int soHolder) const {
    int menor = INT_MAX;
    for (int j = de; j < ate; j++) menor = std::min(menor, Chave(contagem, j, soHolder));
    return menor;
  }

  void RecontaBusca(std::vector<int>& contagem, std::vector<int>& portadores, int& cores,
                    int& conflitos) const {
    contagem.assign(static_cast<std::size_t>(numVertice) * maiorCor, 0);
    portadores.assign(maiorCor, 0);
    cores = 0;
    conflitos = 0;
    for (int v = 0; v < numVertice; v++) {
      for (std::size_t k = inicioVizinhos[v]; k < inicioVizinhos[v + 1]; k++) {
        const int w = vizinhos[k];
        contagem[static_cast<std::size_t>(v) * maiorCor + trabalho[w]]++;
        if (w > v && trabalho[v] == trabalho[w]) conflitos++;
      }
    }
    for (int v = 0; v < numVertice; v++) portadores[trabalho[v]]++;
    for (int c = 0; c < maiorCor; c++) cores += portadores[c] > 0 ? 1 : 0;
  }
};

#endif
