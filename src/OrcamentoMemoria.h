#ifndef QUILVAR_ORCAMENTOMEMORIA_H
#define QUILVAR_ORCAMENTOMEMORIA_H

// The memory budget of one run: what the process could take when the graph was built, less what
// the run holds and what it has set aside for its later stages.
//
// The room is read once. Reading it again at each stage would count only what the run has
// written so far: arrays taken but not yet filled, and the arrays of the stages still to come,
// would look free, and a stage could spend what a later one needs. So every large table is
// weighed here before it is taken, and what each vertex will cost over the whole run is set
// aside when the graph is built.

#include <cstddef>
#include <string>

#include "Memoria.h"

class OrcamentoMemoria {
 public:
  explicit OrcamentoMemoria(std::size_t disponivel) : sala(disponivel) {}

  // What is left: the room less what is held or set aside.
  std::size_t Resto() const { return tomado < sala ? sala - tomado : 0; }
  std::size_t Tomado() const { return tomado; }

  // Whether `bytes` more fit; a need equal to what is left fits.
  bool Cabe(std::size_t bytes) const { return bytes <= Resto(); }

  // Takes `bytes` for `oque`, or throws MemoriaInsuficiente, "<oque> precisa de <bytes> MiB e há
  // <what is left> MiB disponíveis", and takes nothing.
  void Toma(std::size_t bytes, const std::string& oque) {
    if (!Cabe(bytes)) {
      throw MemoriaInsuficiente(oque + " precisa de " + MemoriaInstancia(bytes, Resto()));
    }
    tomado = SomaSaturada(tomado, bytes);
  }

  // Counts `bytes` that the run holds already, whether they fit or not: a later Toma then finds
  // nothing left.
  void Registra(std::size_t bytes) { tomado = SomaSaturada(tomado, bytes); }

  // Gives back `bytes` taken before.
  void Devolve(std::size_t bytes) { tomado = bytes < tomado ? tomado - bytes : 0; }

 private:
  std::size_t sala;        // what the process could take when the run began
  std::size_t tomado = 0;  // held or set aside since
};

#endif
