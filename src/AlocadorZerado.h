#ifndef QUILVAR_ALOCADORZERADO_H
#define QUILVAR_ALOCADORZERADO_H

// An allocator of zeroed cells, from the kernel's zero pages, for the tables of the search.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

// Cells taken zeroed and not written again when the vector is made: a large block comes from
// the kernel's zero pages, and each page is paid for only when it is first written. With
// povoar, a large block has all its pages mapped in one call instead, for cells that are all
// written at once anyway: one call costs far less than a fault per page. A vector with it must
// never shrink and grow again in place, which would leave old values.
template <class T>
struct AlocadorZerado {
  using value_type = T;
  bool povoar = false;

  AlocadorZerado() = default;
  explicit AlocadorZerado(bool povoarPaginas) : povoar(povoarPaginas) {}
  template <class U>
  explicit AlocadorZerado(const AlocadorZerado<U>& outro) : povoar(outro.povoar) {}

  T* allocate(std::size_t quantos) {
    void* bloco = nullptr;
#ifdef MAP_POPULATE
    if (Mapeado(quantos)) {
      bloco = mmap(nullptr, quantos * sizeof(T), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      if (bloco == MAP_FAILED) throw std::bad_alloc();
      return static_cast<T*>(bloco);
    }
#endif
    bloco = std::calloc(quantos, sizeof(T));
    if (bloco == nullptr) throw std::bad_alloc();
    return static_cast<T*>(bloco);
  }
  void deallocate(T* bloco, std::size_t quantos) {
#ifdef MAP_POPULATE
    if (Mapeado(quantos)) {
      munmap(bloco, quantos * sizeof(T));
      return;
    }
#endif
    (void)quantos;
    std::free(bloco);
  }
  template <class U>
  void construct(U*) noexcept {}  // value-initialised already: the block came zeroed
  template <class U, class... Argumentos>
  void construct(U* lugar, Argumentos&&... argumentos) {
    ::new (static_cast<void*>(lugar)) U(std::forward<Argumentos>(argumentos)...);
  }
  friend bool operator==(const AlocadorZerado& a, const AlocadorZerado& b) {
    return a.povoar == b.povoar;
  }

 private:
  bool Mapeado(std::size_t quantos) const {
    return povoar && quantos * sizeof(T) >= (std::size_t{1} << 16);
  }
};

template <class T>
using CelulasZeradasDe = std::vector<T, AlocadorZerado<T>>;
using CelulasZeradas = CelulasZeradasDe<int>;

#endif
