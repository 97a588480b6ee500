#ifndef QUILVAR_PASSAGEMDESLOT_H
#define QUILVAR_PASSAGEMDESLOT_H

// A fast path of a move, behind a switch of the run (AtalhosBusca::passaSlots): the only
// holder of a colour moving to a colour without holder hands its slot on, without touching its
// neighbours' rows. Methods of EstadoBuscaDe, included by MovimentoBusca.h.

#include <algorithm>

#include "EstadoBusca.h"

// Whether the move of `vertice` to `novaCor` takes the slot of its colour over, where the state
// passes slots at all: the vertex is its colour's only holder and `novaCor` has none. Some
// colour is without holder before the move and after it, so no row is in class L.
template <class Celula>
inline bool EstadoBuscaDe<Celula>::PassaOSlot(int vertice, int novaCor) const {
  return atalhos.passaSlots && portadores.De(trabalho[vertice]) == 1 &&
         !portadores.TemPortador(novaCor);
}

// The move of the only holder of its colour to a colour without holder, in O(log degree) and
// the rows with a tabu entry in force rather than O(degree). In every row the old colour was
// held by the mover's neighbours, that is by the mover alone, and the new colour by none; after
// the move it is the other way round. So the new colour takes the old one's slot, and no count
// changes: nor does the level, the class or the value of any row not kept exact, for no
// neighbour of the mover holds either colour and the colours in use stay as many. The mover's
// row is scanned again, and the rows kept exact, those with a tabu entry in force, are weighed
// as the walk over the neighbours would weigh them.
template <class Celula>
inline void EstadoBuscaDe<Celula>::MudaCorPassandoOSlot(int vertice, int novaCor) {
  const int velhaCor = trabalho[vertice];
  colunas.PassaSlot(velhaCor, novaCor);
  portadores.Muda(vertice, velhaCor, novaCor);
  trabalho[vertice] = novaCor;
  if (linhas.TudoSujo()) return;
  MarcaSuja(vertice);
  const int* const de = adjacencia->vizinhos.data() + adjacencia->inicio[vertice];
  const int* const ate = adjacencia->vizinhos.data() + adjacencia->inicio[vertice + 1];
  for (int w : liberacoes.Linhas()) {
    if (w != vertice && Exata(w) && std::binary_search(de, ate, w)) {
      AtualizaVizinho(w, velhaCor, novaCor, true, 0, parteSemPortador);
    }
  }
  AtualizaLinhasTabu(vertice, velhaCor, novaCor);
}

#endif
