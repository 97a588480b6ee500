#ifndef QUILVAR_ORCAMENTOMEMORIA_H
#define QUILVAR_ORCAMENTOMEMORIA_H

// The memory account of one run: the room that the process had when the run began, and the
// bytes that the run's large arrays map now and at their peak.
//
// Every large array of a run is an ArranjoGrande, which charges this account with what it
// really maps, rounded as the kernel and the allocator round it (Mapeados), before it maps it,
// and credits it when it is given back. So the account holds the run's own figure of what it
// takes, and an array that would pass the room is refused with the whole need and the room,
// instead of the process being killed when its pages are written. A stage that knows its sizes
// before it starts compares what it will map, worked out by the rooms that will map it from the
// same rounding, with the room (Cabe), so that a run that cannot go on is refused at once.
//
// The room is read once. Reading it again at each stage would count only the pages written so
// far: arrays mapped but not yet written would look free.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Memoria.h"

// How an array is mapped, which decides how its bytes are rounded.
enum class Mapa {
  grandes,   // from 2 MiB on, in large pages of 2 MiB where the kernel gives them
  pequenas,  // in zero pages of 4 KiB, each paid for when first written
  povoada,   // in pages of 4 KiB all mapped at once, for cells all written at once
};

inline constexpr std::size_t paginaPequena = std::size_t{1} << 12;
inline constexpr std::size_t paginaGrande = std::size_t{1} << 21;

// `bytes` rounded up to a multiple of `pagina`, a power of two; saturates.
inline std::size_t EmPaginas(std::size_t bytes, std::size_t pagina) {
  return bytes > SIZE_MAX - (pagina - 1) ? SIZE_MAX & ~(pagina - 1)
                                         : (bytes + pagina - 1) & ~(pagina - 1);
}

class OrcamentoMemoria {
 public:
  // A block below this comes from the C library's heap (calloc) rather than a mapping of its
  // own: it is charged as the heap rounds it.
  static constexpr std::size_t menorMapeado = std::size_t{1} << 16;
  // What the C library adds to a block: its header, and on a mapping of its own, the page.
  static constexpr std::size_t cabecalhoDoBloco = 16;

  // Room that the account holds back from what the process can take, for the blocks that no
  // account follows: the arrays by colour, the lists of the moves, the C library's own.
  static constexpr std::size_t folga = std::size_t{1} << 20;

  // The room is what the process can take, less the folga.
  explicit OrcamentoMemoria(std::size_t disponivel = SIZE_MAX)
      : sala(disponivel > folga ? disponivel - folga : 0) {}

  // What an array of `bytes` maps as `mapa` maps it: below menorMapeado, a heap block with its
  // header in units of 16 bytes; else whole pages of 4 KiB, or of 2 MiB for large pages from
  // one large page on. 0 bytes map nothing.
  static std::size_t Mapeados(std::size_t bytes, Mapa mapa) {
    if (bytes == 0) return 0;
    if (bytes < menorMapeado) return EmPaginas(bytes + cabecalhoDoBloco, 16);
    if (mapa == Mapa::grandes && bytes >= paginaGrande) return EmPaginas(bytes, paginaGrande);
    return EmPaginas(bytes, paginaPequena);
  }

  // What the process could take when the run began.
  std::size_t Sala() const { return sala; }
  // What the run's arrays map now, and the most that they have mapped at once.
  std::size_t Mapeado() const { return mapeado; }
  std::size_t Pico() const { return pico; }

  // Whether the run's arrays fit in the room with `mais` bytes more mapped than now; a need
  // equal to the room fits.
  bool Cabe(std::size_t mais) const { return SomaSaturada(mapeado, mais) <= sala; }

  // "<precisa> <all that the run would map> MiB em tudo e há <the room> MiB disponíveis", as
  // "a busca precisa de 80 MiB em tudo e há 64 MiB disponíveis", for a run that needs `mais`
  // bytes more than it maps now.
  std::string Falta(std::size_t mais, const std::string& precisa) const {
    return precisa + " " + MemoriaInstancia(SomaSaturada(mapeado, mais), sala, " em tudo");
  }

  // Charges `bytes`, mapped for `oque`, or throws MemoriaInsuficiente ("<oque> precisa de ...")
  // and charges nothing.
  void Toma(std::size_t bytes, const std::string& oque) {
    if (!Cabe(bytes)) throw MemoriaInsuficiente(Falta(bytes, oque + " precisa de"));
    mapeado += bytes;
    if (mapeado > pico) pico = mapeado;
  }

  // Credits `bytes` charged before.
  void Devolve(std::size_t bytes) {
    assert(bytes <= mapeado);
    mapeado -= bytes < mapeado ? bytes : mapeado;
  }

  // Takes the room again as `disponivel` free beside the arrays mapped so far, less the folga,
  // when that is less than the room: a later probe may find that others have taken memory
  // since, but it cannot tell the pages that the arrays have mapped and not yet written from
  // free ones.
  void NovaSala(std::size_t disponivel) {
    sala = std::min(sala, SomaSaturada(disponivel > folga ? disponivel - folga : 0, mapeado));
  }

 private:
  std::size_t sala;         // what the process could take when the run began
  std::size_t mapeado = 0;  // what the run's arrays map now
  std::size_t pico = 0;     // the most that they have mapped at once
};

// A charge held for the life of the object, for a block that is not an ArranjoGrande: `bytes`
// taken from `conta` (none: no account) when made, MemoriaInsuficiente when they do not fit,
// and given back when it ends.
class CobrancaMemoria {
 public:
  CobrancaMemoria(OrcamentoMemoria* conta, std::size_t bytes, const std::string& oque)
      : orcamento(conta), cobrado(bytes) {
    if (orcamento) orcamento->Toma(cobrado, oque);
  }
  ~CobrancaMemoria() {
    if (orcamento) orcamento->Devolve(cobrado);
  }
  CobrancaMemoria(const CobrancaMemoria&) = delete;
  CobrancaMemoria& operator=(const CobrancaMemoria&) = delete;

 private:
  OrcamentoMemoria* orcamento;
  std::size_t cobrado;
};

#endif
