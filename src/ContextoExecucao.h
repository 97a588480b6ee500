#ifndef QUILVAR_CONTEXTOEXECUCAO_H
#define QUILVAR_CONTEXTOEXECUCAO_H

// The seams of a run, in one place: where it takes the calendar second that seeds its draws,
// how it asks what memory the process can still take, the block that it reads the instance
// through, and the switches of the search's fast paths. main owns the context of the run and hands
// it to the readers and the graph; the program always takes the real clock and the kernel's
// figures, and only the tests and the measuring driver make contexts of their own.

#include <cstddef>
#include <ctime>
#include <functional>

#include "AtalhosBusca.h"
#include "Memoria.h"

struct ContextoExecucao {
  // The calendar second that seeds every shuffle and every tenure draw.
  std::function<std::time_t()> segundo = [] { return std::time(nullptr); };
  // What the process can still take, in bytes (Memoria.h).
  std::function<std::size_t()> memoriaDisponivel = MemoriaDisponivelInstancia;
  // The bytes of the block that the instance streams through; a line that does not fit in it
  // is read in pieces of it.
  std::size_t blocoDeLeitura = std::size_t{1} << 18;
  // The search's fast paths, all taken but where a test switches one off to compare.
  AtalhosBusca atalhos;
};

#endif
