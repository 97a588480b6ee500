#ifndef QUILVAR_ARRANJOGRANDE_H
#define QUILVAR_ARRANJOGRANDE_H

// The large arrays of a run: a fixed number of cells of a trivial type, all 0 bytes when made,
// mapped as their Mapa says and charged to the run's account (OrcamentoMemoria) with what they
// map, before they map it.
//
// A graph of 10^7 vertices takes gigabytes, read and written anywhere: with pages of 4 KiB a
// fault for each page costs more than filling it, and nearly every access misses the address
// translation cache. So an array of a large page or more is mapped on a boundary of one, and
// the kernel is asked (madvise) to back it with them; without transparent huge pages it gets
// small pages, as any other mapping. A large page is zeroed whole at its first write, so an
// array written here and there, as the tabu matrix is, belongs in zero pages of 4 KiB
// (Mapa::pequenas). Smaller arrays come from the C library's heap, zeroed.
//
// The cells are never written before the run writes them: the kernel's zero pages, or calloc,
// give them their 0 bytes, and a page is paid for when the pass that fills it first writes it.
// An array never grows; it may shrink (Encolhe), and then gives back the whole pages past its
// end, so that no old value can come back into it.

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "OrcamentoMemoria.h"
#include "PaginasGrandes.h"

template <class T, Mapa mapa = Mapa::grandes>
class ArranjoGrande {
  static_assert(std::is_trivial_v<T>, "its cells come as 0 bytes, without a pass to write them");

 public:
  using value_type = T;

  // What an array of n cells maps, as the account charges it.
  static std::size_t Bytes(std::size_t n) {
    return OrcamentoMemoria::Mapeados(ProdutoSaturado(n, sizeof(T)), mapa);
  }

  ArranjoGrande() = default;
  // n cells of 0 bytes, charged to `orcamento` (none: charged to no account); std::bad_alloc,
  // or MemoriaInsuficiente when they do not fit in the account, and nothing is charged.
  explicit ArranjoGrande(std::size_t n, OrcamentoMemoria* orcamento = nullptr) : conta(orcamento) {
    Mapeia(n);
  }
  // n cells of `valor`.
  ArranjoGrande(std::size_t n, const T& valor, OrcamentoMemoria* orcamento = nullptr)
      : conta(orcamento) {
    Mapeia(n);
    std::fill(dados, dados + n, valor);
  }
  // The cells of [de, ate), copied.
  ArranjoGrande(const T* de, const T* ate, OrcamentoMemoria* orcamento = nullptr)
      : conta(orcamento) {
    Mapeia(static_cast<std::size_t>(ate - de));
    std::copy(de, ate, dados);
  }
  // The cells given, charged to no account: for arrays written out by hand.
  ArranjoGrande(std::initializer_list<T> celulas) : ArranjoGrande(celulas.begin(), celulas.end()) {}
  ~ArranjoGrande() { Libera(); }

  ArranjoGrande(ArranjoGrande&& outro) noexcept { Toma(outro); }
  ArranjoGrande& operator=(ArranjoGrande&& outro) noexcept {
    if (this != &outro) {
      Libera();
      Toma(outro);
    }
    return *this;
  }
  ArranjoGrande(const ArranjoGrande&) = delete;
  ArranjoGrande& operator=(const ArranjoGrande&) = delete;
  void swap(ArranjoGrande& outro) noexcept {
    std::swap(dados, outro.dados);
    std::swap(tamanho, outro.tamanho);
    std::swap(cobrado, outro.cobrado);
    std::swap(mapeado, outro.mapeado);
    std::swap(conta, outro.conta);
  }

  std::size_t size() const { return tamanho; }
  bool empty() const { return tamanho == 0; }
  T* data() { return dados; }
  const T* data() const { return dados; }
  T* begin() { return dados; }
  T* end() { return dados + tamanho; }
  const T* begin() const { return dados; }
  const T* end() const { return dados + tamanho; }
  T& operator[](std::size_t i) {
    assert(i < tamanho);
    return dados[i];
  }
  const T& operator[](std::size_t i) const {
    assert(i < tamanho);
    return dados[i];
  }
  // Equal when they hold the same cells, wherever they lie.
  friend bool operator==(const ArranjoGrande& a, const ArranjoGrande& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

  // What the array is charged with now.
  std::size_t Cobrado() const { return cobrado; }
  OrcamentoMemoria* Conta() const { return conta; }

  // Keeps the first n cells, n at most the size. A mapping gives back its whole pages past
  // them; a heap block is kept as it is.
  void Encolhe(std::size_t n) {
    assert(n <= tamanho);
    tamanho = n;
    if (!mapeado) return;
    const std::size_t pagina = Pagina(cobrado);
    const std::size_t fica = EmPaginas(n * sizeof(T), pagina);
    if (fica >= cobrado) return;
    munmap(reinterpret_cast<char*>(dados) + fica, cobrado - fica);
    if (conta) conta->Devolve(cobrado - fica);
    cobrado = fica;
    if (fica == 0) dados = nullptr;
  }

 private:
  // The page of a mapping of `bytes` (Mapeados).
  static std::size_t Pagina(std::size_t bytes) {
    return mapa == Mapa::grandes && bytes >= paginaGrande ? paginaGrande : paginaPequena;
  }

  void Mapeia(std::size_t n) {
    if (n == 0) return;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = Bytes(n);
    if (conta) conta->Toma(bytes, "a execução");
    void* bloco = nullptr;
    if (n * sizeof(T) < OrcamentoMemoria::menorMapeado) {
      bloco = std::calloc(n, sizeof(T));
    } else {
      bloco = MapeiaEmPaginas(bytes);
      mapeado = bloco != nullptr;
    }
    if (bloco == nullptr) {
      if (conta) conta->Devolve(bytes);
      throw std::bad_alloc();
    }
    dados = static_cast<T*>(bloco);
    tamanho = n;
    cobrado = bytes;
  }

  // A zeroed mapping of `bytes`, whole pages of its kind, on a boundary of a large page when it
  // is in them, or of small pages all mapped at once when it is povoada; nullptr when there is
  // no room for it.
  static void* MapeiaEmPaginas(std::size_t bytes) {
    if (Pagina(bytes) == paginaGrande) {
      try {
        return MapeiaPaginasGrandes(bytes);
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    // Small pages need no boundary of their own, and a mapping populated whole must not reach
    // past the array.
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_POPULATE
    if (mapa == Mapa::povoada) flags |= MAP_POPULATE;
#endif
    void* bloco = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (bloco == MAP_FAILED) return nullptr;
#ifdef MADV_NOHUGEPAGE
    madvise(bloco, bytes, MADV_NOHUGEPAGE);  // charged as small pages, against a kernel that
                                             // gives every mapping large ones
#endif
    return bloco;
  }

  void Libera() {
    if (dados != nullptr) {
      if (mapeado) {
        munmap(dados, cobrado);
      } else {
        std::free(dados);
      }
    }
    if (conta) conta->Devolve(cobrado);
    dados = nullptr;
    tamanho = cobrado = 0;
    mapeado = false;
  }

  void Toma(ArranjoGrande& outro) noexcept {
    dados = std::exchange(outro.dados, nullptr);
    tamanho = std::exchange(outro.tamanho, 0);
    cobrado = std::exchange(outro.cobrado, 0);
    mapeado = std::exchange(outro.mapeado, false);
    conta = outro.conta;
  }

  T* dados = nullptr;
  std::size_t tamanho = 0;  // cells [0,tamanho)
  std::size_t cobrado = 0;  // what the block maps and the account is charged with
  bool mapeado = false;     // a mapping of its own rather than a heap block
  OrcamentoMemoria* conta = nullptr;
};

#endif
