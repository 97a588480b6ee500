#ifndef QUILVAR_ATALHOSBUSCA_H
#define QUILVAR_ATALHOSBUSCA_H

// The search's fast paths, each behind a switch of the run's context (ContextoExecucao). The
// plain way makes the same moves at a higher cost; the tests run both and compare them move by
// move. The program always takes them.
struct AtalhosBusca {
  // A move of a colour's only holder to a colour without holder hands the one colour's slot to
  // the other, without touching its neighbours' rows (PassagemDeSlot.h), rather than going the
  // way of any other move.
  bool passaSlots = true;
  // Where every vertex has a row of counts, as on a dense graph, a move walks its neighbours in
  // blocks: their counts changed in a first pass without a branch of its own, the rows with more
  // to weigh listed for a second (MovimentoBusca.h), rather than weighed one by one as counted.
  bool caminhaEmBlocos = true;
};

#endif
