#ifndef QUILVAR_VISTAGRAFO_H
#define QUILVAR_VISTAGRAFO_H

// A read-only view of a graph's whole state, for the tests, the benchmarks and the reader:
// const references to its fields, and const pointers to the tables that the search makes and
// releases. Grafo::Vista gives it.

#include <queue>
#include <vector>

#include "AdjacenciaPlana.h"
#include "EntradasGrafo.h"
#include "EstadoBusca.h"
#include "Matriz.h"

// The references follow the graph as it changes, for as long as the graph stays where it is.
// The three pointers are those of the moment the view is taken: the decision matrix is released
// when the search starts, and the tabu matrix and the search's state are made then, so a view
// taken before the search does not see them. Members have the names of the fields they show.
struct VistaGrafo {
  const int& numVertice;
  const int& maiorCor;
  const std::vector<int>& cor;
  const std::vector<int>& grau;
  const std::vector<int>& ordem;
  const Matriz* matrizColoracao;  // null before the initial colouring and once the search starts
  const Matriz* listaTabu;        // null before the search
  const EntradasGrafo& grafo;     // the rows, read as a map from vertex to neighbour set
  const int& kcoloracao;
  const std::vector<int>& corUtilizada;
  const int& foStar;
  const std::queue<int>& fVerticeSemCor;
  const AdjacenciaPlana& plana;  // grafo's rows; plana.vizinhos.size() is the count of members
  const EstadoBusca* busca;      // null before the search
  const int& iteracoes;

  // The decision cell of vertex v for class k, as the initial colouring leaves it: 1 for v's
  // class and 0 for every other class below the colour bound. The matrix has columns only for
  // the classes that received vertices and a few more; every class beyond them received none,
  // so v was excluded from it: 0. -1 outside [0,numVertice) x [0,maiorCor), or without the matrix.
  int Decisao(int v, int k) const {
    if (matrizColoracao == nullptr || v < 0 || v >= numVertice || k < 0 || k >= maiorCor) {
      return -1;
    }
    return k < matrizColoracao->Colunas() ? matrizColoracao->GetE(v, k) : 0;
  }
};

#endif
