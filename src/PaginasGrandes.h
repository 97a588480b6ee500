#ifndef QUILVAR_PAGINASGRANDES_H
#define QUILVAR_PAGINASGRANDES_H

// Memory in pages of 2 MiB, where the kernel allows it, for the arrays of a large graph.
//
// A graph of 10^7 vertices takes gigabytes, read and written anywhere: with pages of 4 KiB a
// fault for each page costs more than filling it, and nearly every access misses the address
// translation cache. A block of at least one large page is mapped on a boundary of one and
// the kernel is asked (madvise) to back it with them; without transparent huge pages it gets
// small pages, as any other block. Smaller blocks come from operator new. Only for arrays that a
// run writes whole: a large page is zeroed whole at its first write, so an array written here
// and there, as the tabu matrix is, belongs in zero pages of 4 KiB (AlocadorZerado.h).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

inline constexpr std::size_t paginaGrande = std::size_t{1} << 21;

// `bytes` rounded up to whole large pages.
inline std::size_t EmPaginasGrandes(std::size_t bytes) {
  return (bytes + paginaGrande - 1) / paginaGrande * paginaGrande;
}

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

// The allocator of the large arrays: a request of a large page or more is mapped in large
// pages, anything smaller comes from operator new. With `zerado`, a block comes zeroed and its
// cells are not written again when the vector is made: a large block's pages are then paid for
// when the run first writes them, in the pass that fills them, and not once more before it.
// Without `grandes`, a large block is mapped in small pages.
template <class T, bool zerado = false, bool grandes = true>
struct AlocadorPaginasGrandes {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = AlocadorPaginasGrandes<U, zerado, grandes>;
  };

  AlocadorPaginasGrandes() = default;
  template <class U>
  explicit AlocadorPaginasGrandes(const AlocadorPaginasGrandes<U, zerado, grandes>&) {}

  T* allocate(std::size_t quantos) {
    if (quantos > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = quantos * sizeof(T);
    if (bytes >= paginaGrande) {
      return static_cast<T*>(MapeiaPaginasGrandes(EmPaginasGrandes(bytes), grandes));
    }
    void* bloco = ::operator new(bytes);
    if (zerado) std::memset(bloco, 0, bytes);
    return static_cast<T*>(bloco);
  }
  void deallocate(T* bloco, std::size_t quantos) {
    const std::size_t bytes = quantos * sizeof(T);
    if (bytes < paginaGrande) {
      ::operator delete(bloco);
    } else {
      DevolvePaginasGrandes(bloco, EmPaginasGrandes(bytes));
    }
  }
  template <class U>
  void construct(U* lugar) noexcept(zerado) {
    if constexpr (!zerado) ::new (static_cast<void*>(lugar)) U();  // else zeroed already
  }
  template <class U, class... Argumentos>
  void construct(U* lugar, Argumentos&&... argumentos) {
    ::new (static_cast<void*>(lugar)) U(std::forward<Argumentos>(argumentos)...);
  }
  friend bool operator==(const AlocadorPaginasGrandes&, const AlocadorPaginasGrandes&) {
    return true;
  }
};

// A vector of a large graph, read or written anywhere.
template <class T>
using VetorGrande = std::vector<T, AlocadorPaginasGrandes<T>>;
// The same, whose cells are all 0 bytes when it is made or grows into a new block, without a pass
// to write them: for a trivial type whose state of all 0 bytes is its first. It must never shrink
// and grow again in place, which would leave old values.
template <class T>
using VetorGrandeZerado = std::vector<T, AlocadorPaginasGrandes<T, true>>;
// The same in small pages, for an array of which a run may write only a few cells anywhere: a
// large page would be zeroed whole for each.
template <class T>
using VetorEsparsoZerado = std::vector<T, AlocadorPaginasGrandes<T, true, false>>;

#endif
