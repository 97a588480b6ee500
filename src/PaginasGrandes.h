#ifndef QUILVAR_PAGINASGRANDES_H
#define QUILVAR_PAGINASGRANDES_H

// Mappings in pages of 2 MiB, where the kernel allows it, for a block that grows in place as
// the edge lines are read (ArestasLidas). The large arrays of a run map theirs through
// ArranjoGrande.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "OrcamentoMemoria.h"

// A zeroed block of `bytes`, a whole number of large pages, on a boundary of one; std::bad_alloc
// when there is no room for it. Given back by DevolvePaginasGrandes with the same size. Without
// `grandes`, it is mapped in small pages: each is paid for at its first write. `flags` are
// added to the mapping's (MAP_NORESERVE for an address space reserved ahead of its use).
inline void* MapeiaPaginasGrandes(std::size_t bytes, bool grandes = true, int flags = 0) {
  void* mapa = mmap(nullptr, bytes + paginaGrande, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
  if (mapa == MAP_FAILED) throw std::bad_alloc();
  char* const comeco = static_cast<char*>(mapa);
  const std::size_t antes =
      (paginaGrande - reinterpret_cast<std::uintptr_t>(comeco) % paginaGrande) % paginaGrande;
  if (antes > 0) munmap(comeco, antes);
  munmap(comeco + antes + bytes, paginaGrande - antes);
#ifdef MADV_HUGEPAGE
  // A hint: refused, the pages stay small. Small pages are asked for as well, against a kernel
  // that gives every mapping large pages.
  madvise(comeco + antes, bytes, grandes ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#else
  (void)grandes;
#endif
  return comeco + antes;
}

inline void DevolvePaginasGrandes(void* bloco, std::size_t bytes) { munmap(bloco, bytes); }

#endif
