#ifndef QUILVAR_VISTAGRAFO_H
#define QUILVAR_VISTAGRAFO_H

// A read-only view of a graph's whole state, for the tests, the benchmarks and the reader:
// const references to its fields, and const pointers to the tables that the search makes and
// releases. Grafo::Vista gives it.

#include <queue>
#include <vector>

#include "AdjacenciaPlana.h"
#include "ArranjoGrande.h"
#include "BuscaTabu.h"
#include "EntradasGrafo.h"
#include "Matriz.h"
#include "OrdemIdentidade.h"

// The references follow the graph as it changes, for as long as the graph stays where it is.
// The two pointers and the width are those of the moment the view is taken: the tabu matrix and
// the search's state are made when the search starts, so a view taken before it does not see
// them. Members have the names of the fields they show.
struct VistaGrafo {
  const int& numVertice;
  const int& maiorCor;
  const ArranjoGrande<int>& cor;
  const ArranjoGrande<int>& grau;
  OrdemIdentidade ordem;
  int larguraInicial;          // the search's width once the initial colouring has counted
                               // its colours; 0 before it and once the search starts
  const Matriz* listaTabu;     // null before the search
  const EntradasGrafo& grafo;  // the rows, read as a map from vertex to neighbour set
  const int& kcoloracao;
  const ArranjoGrande<int, Mapa::pequenas>& corUtilizada;
  const int& foStar;
  const std::queue<int>& fVerticeSemCor;
  const AdjacenciaPlana& plana;  // grafo's rows; plana.vizinhos.size() is the count of members
  const BuscaTabu* busca;        // null before the search
  const int& iteracoes;

  // The decision of vertex v for class k, as the initial colouring leaves it: 1 for v's class
  // and 0 for every other class below the colour bound, from which a neighbour excluded it or
  // which received no vertex. -1 outside [0,numVertice) x [0,maiorCor), or outside the time
  // between the initial colouring and the search.
  int Decisao(int v, int k) const {
    if (larguraInicial == 0 || v < 0 || v >= numVertice || k < 0 || k >= maiorCor) return -1;
    return cor[v] == k ? 1 : 0;
  }
};

#endif
