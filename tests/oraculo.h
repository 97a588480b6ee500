#ifndef QUILVAR_TESTS_ORACULO_H
#define QUILVAR_TESTS_ORACULO_H

// The straightforward evaluation of a move, kept as the oracle of the incremental one: the base
// value and the used colours are recounted from the neighbour sets, then every move walks the
// neighbour set of its vertex and scans all vertices for another holder of its colour.

#include <climits>
#include <vector>

#include "Grafo.h"

struct BaseOraculo {
  int fo = 0;               // colours used + 1000 per conflicting edge, recounted
  std::vector<char> usada;  // colour held by some vertex [0,maiorCor)
};

inline BaseOraculo RecontaBaseOraculo(const Grafo& g, const int* solucao) {
  const VistaGrafo vista = g.Vista();
  BaseOraculo base;
  base.usada.assign(vista.maiorCor, 0);
  for (int v = 0; v < vista.numVertice; v++) base.usada[solucao[v]] = 1;
  int conflitos = 0;
  for (const auto& [v, vizinhos] : vista.grafo) {
    for (int w : vizinhos) conflitos += (w > v && solucao[v] == solucao[w]) ? 1 : 0;
  }
  for (char usada : base.usada) base.fo += usada;
  base.fo += penalidadeConflito * conflitos;
  return base;
}

inline int CalculaFOTrocaOraculo(const Grafo& g, const BaseOraculo& base, const int* solucao,
                                 int vertice, int cor, int& reduzCor) {
  const VistaGrafo vista = g.Vista();
  int conflitoAntes = 0;
  int conflitoDepois = 0;
  auto entrada = vista.grafo.find(vertice);
  if (entrada != vista.grafo.end()) {
    for (int w : entrada->second) {
      if (solucao[w] == solucao[vertice]) conflitoAntes++;
      if (solucao[w] == cor) conflitoDepois++;
    }
  }
  int foVizinho = base.fo + 1000 * conflitoDepois - 1000 * conflitoAntes;
  if (!base.usada[cor]) foVizinho += 1;
  reduzCor = 0;
  if (conflitoAntes == 0 && conflitoDepois == 0) {
    reduzCor = 1;
    for (int v = 0; v < vista.numVertice; v++) {
      if (v != vertice && solucao[v] == solucao[vertice]) {
        reduzCor = 0;
        break;
      }
    }
  }
  if (reduzCor == 1) foVizinho -= 1;
  return foVizinho;
}

// The scan of the neighbourhood with the oracle's evaluation, shaped as MelhorVizinhoBuscaTabu,
// with the tabu matrix `tabu`.
inline void MelhorVizinhoOraculo(const Grafo& g, const Matriz& tabu, const int* solucao,
                                 int& melhorVertice, int& melhorCor, int& foVizinho, int iter) {
  const VistaGrafo vista = g.Vista();
  const BaseOraculo base = RecontaBaseOraculo(g, solucao);
  int melhorTrocaFO = INT_MAX;
  for (int i = 0; i < vista.numVertice; i++) {
    for (int j = 0; j < vista.maiorCor; j++) {
      if (solucao[i] == j) continue;
      if (tabu.GetE(i, j) > iter) continue;
      int reduzCor;
      int fo = CalculaFOTrocaOraculo(g, base, solucao, i, j, reduzCor);
      if (fo < melhorTrocaFO) {
        melhorVertice = i;
        melhorCor = j;
        melhorTrocaFO = fo;
      }
    }
  }
  foVizinho = melhorTrocaFO;
}

// The same with the tabu matrix of g's running search.
inline void MelhorVizinhoOraculo(const Grafo& g, const int* solucao, int& melhorVertice,
                                 int& melhorCor, int& foVizinho, int iter) {
  MelhorVizinhoOraculo(g, *g.Vista().listaTabu, solucao, melhorVertice, melhorCor, foVizinho, iter);
}

#endif
