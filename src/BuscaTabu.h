#ifndef QUILVAR_BUSCATABU_H
#define QUILVAR_BUSCATABU_H

// The tabu search's state as the run drives it, whatever the width of the cells of its counts
// (EstadoBusca.h): the run makes the state of the narrowest width that its graph allows, and
// calls it a few times an iteration, each call far dearer than its dispatch.

#include <climits>
#include <string>
#include <vector>

#include "ArranjoGrande.h"

// One move and its value; vertice -1 and fo INT_MAX when there is no admissible move.
struct Movimento {
  int vertice = -1;
  int cor = -1;
  int fo = INT_MAX;
};

class BuscaTabu {
 public:
  virtual ~BuscaTabu() = default;

  virtual const ArranjoGrande<int>& Trabalho() const = 0;
  // The holders of every colour that may have one: colours from PortadoresCor().size() on
  // have none.
  virtual const std::vector<int>& PortadoresCor() const = 0;
  virtual int CoresEmUso() const = 0;
  virtual int CorInedita() const = 0;
  // The objective value of the working colouring.
  virtual long long FoSolucao() const = 0;

  // The value of the working colouring after giving `vertice` the colour `cor`.
  virtual int CalculaFOTroca(int vertice, int cor, int& reduzCor) const = 0;
  // The admissible move of least value in iteration iter.
  virtual Movimento MelhorMovimento(int iter) = 0;
  // The move of iteration `iter` with tenure t.
  virtual void FazMovimento(int vertice, int novaCor, int iter, int t) = 0;
  // The incremental state against a recount: "" when all agree, else the first difference.
  virtual std::string Verifica() const = 0;
};

#endif
