#ifndef QUILVAR_CONTEXTOEXECUCAO_H
#define QUILVAR_CONTEXTOEXECUCAO_H

// The seams of a run, in one place: where it takes the calendar second that seeds its draws,
// how it asks what memory the process can still take, and the block that it reads the instance
// through. main owns the context of the run and hands it to the readers and the graph; the
// program always takes the real clock and the kernel's figures, and only the tests and the
// measuring driver make contexts of their own.

#include <cstddef>
#include <ctime>
#include <functional>

#include "Memoria.h"

struct ContextoExecucao {
  // The calendar second that seeds every shuffle and every tenure draw.
  std::function<std::time_t()> segundo = [] { return std::time(nullptr); };
  // What the process can still take, in bytes (Memoria.h).
  std::function<std::size_t()> memoriaDisponivel = MemoriaDisponivelInstancia;
  // The bytes of the block that the instance streams through; a line that does not fit in it
  // is read in pieces of it.
  std::size_t blocoDeLeitura = std::size_t{1} << 18;
  // Whether a move of a colour's sole holder to a colour without holder hands the one colour's
  // slot to the other, without touching its neighbours' rows (MudaCorPassandoOSlot), rather
  // than going the way of any other move. The two make the same moves; the tests compare them.
  bool passaSlots = true;
};

#endif
