#ifndef QUILVAR_BUSCAGRAFO_H
#define QUILVAR_BUSCAGRAFO_H

// The tabu search of a Grafo over single-vertex recolourings: its methods, included by Grafo.h
// after the class. The state of the running search is EstadoBusca's.

#include <algorithm>
#include <climits>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Grafo.h"

inline void Grafo::CriaListaTabu(int gMaior) {
  QUILVAR_EXIGE(limiteFixado, "CriaListaTabu", "antes de AtualizaMaiorCor");
  listaTabu = std::make_unique<Matriz>(numVertice, gMaior);
  listaTabu->GeraMatrizValor(0);
}

inline void Grafo::ColoreGrafoBuscaTabu() {
  ColoreGrafoBuscaTabu([this](const int* s, int& v, int& c, int& fo, int iter) {
    MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
  });
}

// The search with the scan of the neighbourhood as a parameter, so that a search driven by
// another evaluation of the moves can be compared with this one move by move.
template <class Vizinhanca>
inline void Grafo::ColoreGrafoBuscaTabu(Vizinhanca melhorVizinho) {
  QUILVAR_EXIGE(limiteFixado, "ColoreGrafoBuscaTabu", "antes de AtualizaMaiorCor");
  ColoreGrafoClasse();
  CriaListaTabu(larguraInicial);
  // The counts' cells hold every degree: maiorCor is the largest degree + 1.
  busca = CriaBusca(ColunasCor::BytesPorCelula(maiorCor), grafo.Linhas(), maiorCor, cor.data(),
                    *listaTabu, orcamento.get(), contexto.atalhos);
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
inline void Grafo::MelhorVizinhoBuscaTabu(const int* solucao, int& melhorVertice, int& melhorCor,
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
inline int Grafo::CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
  QUILVAR_EXIGE(busca, "CalculaFOTroca", "fora da busca");
  return busca->CalculaFOTroca(vertice, cor, reduzCor);
}
#pragma GCC diagnostic pop

// Checks the rows, each ascending, without repeats, within [0,n), without v itself, and
// with w in the row of v exactly when v is in the row of w; then the running search's state
// against a recount. Returns "" when all agree, else the first difference.
inline std::string Grafo::VerificaBusca() const {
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

#endif
