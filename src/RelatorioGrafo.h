#ifndef QUILVAR_RELATORIOGRAFO_H
#define QUILVAR_RELATORIOGRAFO_H

// The report of a Grafo: the conflicts and uncoloured vertices of the colouring found, counted
// over its rows, and its colour count and objective value. Methods included by Grafo.h after
// the class.

#include <algorithm>
#include <cstddef>
#include <iostream>

#include "Grafo.h"

// Counts over the entries of grafo: a vertex without an entry is neither uncoloured nor in a
// conflict. Each edge counts once, from its lower end; uncoloured ends never conflict.
inline int Grafo::CalculaConflito() const {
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

inline void Grafo::ImprimeFuncaoObjetivo() const {
  std::cout << "K-coloracao do Grafo: " << kcoloracao << std::endl;
  std::cout << "Funcao Objetivo: " << foStar << std::endl;
}

#endif
