#ifndef QUILVAR_NIVEISLINHAS_H
#define QUILVAR_NIVEISLINHAS_H

// The rows of the search grouped by level: the number of distinct colours that a vertex's
// neighbours hold, its own colour left out.
//
// Every colour that a neighbour holds is in use, and so is the vertex's own, so with k colours
// in use a level is at most k - 1; at k - 1 every other colour in use has a neighbour holding
// it, and below it some colour in use is free of the vertex's neighbours. The search finds in
// the group of a level the rows that move between the two when k falls, without a pass over
// every row. A group is a list linked both ways through the rows, so that a row changes its
// level in constant time. The lists are linked when a group is first asked for, in one pass
// over the levels: a search whose colours in use never fall (a star's, whose hub moves from a
// colour of its own to another) writes only the levels.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <vector>

#include "ArranjoGrande.h"

class NiveisLinhas {
 private:
  // In large pages, as the arrays of a large graph: a move changes its neighbours' levels
  // anywhere. Zeroed: the levels are first written when each row takes its first one. The links
  // are made, and charged, when the lists are linked; many searches never link them.
  ArranjoGrande<int> nivel;     // level of row v [0,n)
  ArranjoGrande<int> anterior;  // the row before v in its level's list, -1 for the first [0,n)
  ArranjoGrande<int> seguinte;  // the row after v in its level's list, -1 for the last [0,n)
  std::vector<int> primeira;    // the first row of level l, -1 for none [0,niveis)
  OrcamentoMemoria* conta;      // what the levels and the links are charged to
  int iniciadas = 0;            // rows [0,iniciadas) have a level
  bool ligadas = false;         // the rows with a level are in their levels' lists

  // Row v, whose level is set, goes to the head of its level's list.
  void Liga(int v) {
    const int l = nivel[v];
    anterior[v] = -1;
    seguinte[v] = primeira[l];
    if (seguinte[v] >= 0) anterior[seguinte[v]] = v;
    primeira[l] = v;
    // v heads its level's list, and the row after it, of the same level, points back at it.
    assert(seguinte[v] < 0 || (nivel[seguinte[v]] == l && anterior[seguinte[v]] == v));
  }

 public:
  // What the levels of n rows map, and with their lists, once they are linked.
  static std::size_t Bytes(int n) { return ArranjoGrande<int>::Bytes(static_cast<std::size_t>(n)); }
  static std::size_t BytesLigadas(int n) { return ProdutoSaturado(Bytes(n), 3); }

  // n rows without a level, and room for levels [0,niveis); charged to `orcamento`, and the
  // lists too when they are linked.
  NiveisLinhas(int n, int niveis, OrcamentoMemoria* orcamento = nullptr)
      : nivel(static_cast<std::size_t>(n), orcamento), conta(orcamento) {
    Alarga(niveis);
  }

  // Room for levels [0,niveis): a level is below the slots of the neighbour colour counts.
  void Alarga(int niveis) {
    if (niveis > static_cast<int>(primeira.size())) primeira.resize(niveis, -1);
  }

  int Nivel(int v) const {
    assert(v < iniciadas);
    return nivel[v];
  }

  // Row v, the lowest without a level, takes level l, in [0,niveis): the rows take their first
  // levels in order, each once, before any of them changes level.
  void Inicia(int v, int l) {
    assert(v == iniciadas && l >= 0 && l < static_cast<int>(primeira.size()));
    iniciadas++;
    nivel[v] = l;
    if (ligadas) Liga(v);
  }

  // Row v moves to level l, in [0,niveis); every row has a level.
  void Muda(int v, int l) {
    assert(iniciadas == static_cast<int>(nivel.size()));
    assert(l >= 0 && l < static_cast<int>(primeira.size()));
    if (nivel[v] == l) return;
    if (!ligadas) {
      nivel[v] = l;
      return;
    }
    if (anterior[v] >= 0) {
      seguinte[anterior[v]] = seguinte[v];
    } else {
      primeira[nivel[v]] = seguinte[v];
    }
    if (seguinte[v] >= 0) anterior[seguinte[v]] = anterior[v];
    // Unlinked, v's neighbours in its old list point past it.
    assert(anterior[v] < 0 || seguinte[anterior[v]] == seguinte[v]);
    assert(seguinte[v] < 0 || anterior[seguinte[v]] == anterior[v]);
    nivel[v] = l;
    Liga(v);
  }

  // Calls f(v) for every row v of level l; f does not change levels. The first call links the
  // lists.
  template <class F>
  void ParaCada(int l, F f) {
    if (!ligadas) {
      anterior = ArranjoGrande<int>(nivel.size(), conta);
      seguinte = ArranjoGrande<int>(nivel.size(), conta);
      for (int v = 0; v < iniciadas; v++) Liga(v);
      ligadas = true;
    }
    if (l < 0 || l >= static_cast<int>(primeira.size())) return;
    for (int v = primeira[l]; v >= 0; v = seguinte[v]) f(v);
  }

  // The levels against `recontado`, the level of every row counted again, and the lists, once
  // linked, against the levels: "" when all agree, else the first difference.
  std::string Verifica(const std::vector<int>& recontado) const {
    if (iniciadas != static_cast<int>(nivel.size())) return "linhas sem nível";
    if (!std::equal(recontado.begin(), recontado.end(), nivel.begin(), nivel.end())) {
      for (std::size_t v = 0; v < nivel.size(); v++) {
        if (recontado[v] != nivel[v]) {
          return "nível da linha " + std::to_string(v) + ": " + std::to_string(nivel[v]) +
                 ", recontado " + std::to_string(recontado[v]);
        }
      }
    }
    if (!ligadas) return "";  // nothing linked yet to check
    std::size_t listadas = 0;
    for (std::size_t l = 0; l < primeira.size(); l++) {
      int antes = -1;
      for (int v = primeira[l]; v >= 0; v = seguinte[v]) {
        if (nivel[v] != static_cast<int>(l) || anterior[v] != antes || ++listadas > nivel.size()) {
          return "lista do nível " + std::to_string(l) + " errada na linha " + std::to_string(v);
        }
        antes = v;
      }
    }
    if (listadas != nivel.size()) return "linhas fora das listas dos níveis";
    return "";
  }
};

#endif
