#ifndef QUILVAR_COLORACAOCLASSES_H
#define QUILVAR_COLORACAOCLASSES_H

// The initial colouring of a Grafo, one colour class at a time: its methods, included by
// Grafo.h after the class.

#include <algorithm>
#include <string>

#include "Grafo.h"

// Classes 0, 1, ... until every vertex has its colour: a vertex misses a class only when a
// neighbour joins it first, so a vertex with d distinct neighbours has its colour by class d,
// within the colour bound. The classes after the last vertex is coloured would change nothing.
//
// The decisions are kept in cor and in the class step's marks while the classes are filled;
// once the colours are counted, a vertex's decision for a class is 1 for its colour's class
// and 0 for every other (VistaGrafo::Decisao), read from cor rather than stored n x colours.
// The search's tables, as wide as the colours and a few more, are weighed then.
inline void Grafo::ColoreGrafoClasse() {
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
  // The search's arrays charge the account as they are made; a search that cannot fit is
  // refused here, before the first of them, with the whole need.
  const int largura = ColunasCor::LarguraInicial(kcoloracao, maiorCor);
  const std::size_t celula = ColunasCor::BytesPorCelula(maiorCor);
  const std::size_t daBusca = BytesDaBusca(
      numVertice, ColunasCor::FormaDe(grafo.Linhas(), largura, celula), largura, celula);
  if (!orcamento->Cabe(daBusca)) {
    throw MemoriaInsuficiente(
        orcamento->Falta(daBusca, "a busca em " + std::to_string(numVertice) + " vértices e " +
                                      std::to_string(largura) + " cores precisa de"));
  }
  larguraInicial = largura;
}

// Gives the class to every still undecided vertex, in a fresh shuffled order, that has no
// neighbour in it yet; the class is therefore maximal among the uncoloured vertices. Returns
// the number of vertices that joined it (PassoDeClasse).
inline int Grafo::ColoreClasseCorRandomico(int classeCor) {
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
inline void Grafo::EmbaralhaVetor(int* vetAleatorio, int tam) {
  const ArranjoGrande<int>& permutacao = sorteio.Permutacao(contexto.segundo(), tam);
  std::copy(permutacao.begin(), permutacao.end(), vetAleatorio);
}

#endif
