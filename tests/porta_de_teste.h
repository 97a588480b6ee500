#ifndef QUILVAR_TESTS_PORTA_DE_TESTE_H
#define QUILVAR_TESTS_PORTA_DE_TESTE_H

// The tests' one door into the state of the program's classes, which name it their friend:
// what a test sets by hand that no run sets so, kept out of the classes' own interface.

#include <sys/time.h>

#include <cassert>
#include <cstddef>
#include <vector>

#include "EstadoBusca.h"
#include "Grafo.h"
#include "Timer.h"

struct PortaDeTeste {
  // Puts `coloracao`, a colour or -1 per vertex, in the place of the colouring found, so that
  // the report counts on a colouring made elsewhere; the colour counts and the objective value
  // are left as they were.
  static void DefineColoracao(Grafo& g, const std::vector<int>& coloracao) {
    assert(coloracao.size() == g.cor.size());
    std::copy(coloracao.begin(), coloracao.end(), g.cor.begin());
  }

  // Sets the degree of v (from 0) as though that many edge lines had named it, the rows left
  // alone: a degree near INT_MAX is reached without a file of billions of lines.
  static void DefineGrau(Grafo& g, int v, int arestas) {
    g.grau[static_cast<std::size_t>(v)] = arestas;
  }

  // Every row of `e` is scanned in two passes, as on a graph with a hub of more than
  // maisVizinhosCompacto neighbours, whatever the graph. Only before the first selection.
  template <class Celula>
  static void ForcaDuasPassadas(EstadoBuscaDe<Celula>& e) {
    assert(e.linhas.TudoSujo());
    e.compacto = false;
  }
  // Whether the rows of `e` are scanned in one pass (MelhorDosSlotsCompacto).
  template <class Celula>
  static bool UmaPassada(const EstadoBuscaDe<Celula>& e) {
    return e.compacto;
  }

  // Whether v's counts have a row in the table of `e`, rather than being counted from its
  // neighbours' colours.
  template <class Celula>
  static bool TemLinha(const EstadoBuscaDe<Celula>& e, int v) {
    return e.colunas.TemLinha(v);
  }

  // Moves row v of `e` to level l behind the state's back, as a fault in keeping the levels
  // would. Only once every row has a level.
  template <class Celula>
  static void MudaNivel(EstadoBuscaDe<Celula>& e, int v, int l) {
    e.niveis.Muda(v, l);
  }

  // A stopwatch that already holds a start and a stop instant.
  static Timer Cronometro(const timeval& inicio, const timeval& fim) {
    Timer t;
    t.t1 = inicio;
    t.t2 = fim;
    return t;
  }
};

#endif
