#ifndef QUILVAR_ARESTASLIDAS_H
#define QUILVAR_ARESTASLIDAS_H

// The edge lines as they are read, waiting to be sorted into rows: a flat array of their two
// ends that grows in place.
//
// A vector that doubles holds its old block and its new one at once, three times what it
// stores, and copies every line again at each doubling. This array is a mapping that the kernel
// moves as it grows (mremap): no copy, and the memory touched is what the lines fill, never more
// than one page past them. From a large page on it lies in large pages, on their boundaries, as
// every large array of a run does: a file of a million lines would otherwise take two thousand
// faults of small pages. The first MiB of lines, in small pages, is copied into the first large
// ones, the only time it holds two copies. Freed whole when the lines are sorted.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "Memoria.h"
#include "OrcamentoMemoria.h"
#include "PaginasGrandes.h"

class ArestasLidas {
 public:
  using Aresta = std::pair<int, int>;  // ends numbered from 0

  // What `quantas` lines map at the most while they are written, as the account is charged with
  // them: the small pages that they fill, up to the first large page, and from there the large
  // pages, beside the small ones while these are copied into them.
  static std::size_t Bytes(std::size_t quantas) {
    const std::size_t bytes = ProdutoSaturado(quantas, sizeof(Aresta));
    if (bytes <= espacoPequeno) return EmPaginas(bytes, paginaPequena);
    return std::max(EmPaginas(bytes, paginaGrande), espacoPequeno + paginaGrande);
  }

  // The pages that the lines write are charged to `orcamento` as they are first written.
  explicit ArestasLidas(OrcamentoMemoria* orcamento = nullptr) : conta(orcamento) {}
  ~ArestasLidas() { Libera(); }
  ArestasLidas(ArestasLidas&& outra) noexcept
      : linhas(std::exchange(outra.linhas, nullptr)),
        quantas(std::exchange(outra.quantas, 0)),
        espaco(std::exchange(outra.espaco, 0)),
        pagas(std::exchange(outra.pagas, 0)),
        cobrado(std::exchange(outra.cobrado, 0)),
        conta(outra.conta) {}
  ArestasLidas& operator=(ArestasLidas&& outra) noexcept {
    if (this != &outra) {
      Libera();
      linhas = std::exchange(outra.linhas, nullptr);
      quantas = std::exchange(outra.quantas, 0);
      espaco = std::exchange(outra.espaco, 0);
      pagas = std::exchange(outra.pagas, 0);
      cobrado = std::exchange(outra.cobrado, 0);
      conta = outra.conta;
    }
    return *this;
  }
  ArestasLidas(const ArestasLidas&) = delete;
  ArestasLidas& operator=(const ArestasLidas&) = delete;

  // std::bad_alloc when the mapping cannot grow, MemoriaInsuficiente when the account has no
  // room for its next page; the lines kept so far stay.
  void Acrescenta(int a, int b) {
    if (quantas == pagas) Avanca();  // pagas <= espaco: a full mapping is a page to pay first
    linhas[quantas++] = {a, b};
  }
  std::size_t size() const { return quantas; }
  // What the account is charged with for the lines.
  std::size_t Cobrado() const { return cobrado; }
  bool empty() const { return quantas == 0; }
  const Aresta& operator[](std::size_t i) const { return linhas[i]; }
  // Gives the mapping back; no line is left.
  void Libera() {
    if (linhas != nullptr) munmap(linhas, espaco * sizeof(Aresta));
    if (conta) conta->Devolve(cobrado);
    linhas = nullptr;
    quantas = espaco = pagas = cobrado = 0;
  }

 private:
  // The mapping grows by doubling its address space, which costs nothing until it is written.
  static constexpr std::size_t primeiroEspaco = std::size_t{1} << 16;  // 512 KiB of lines
  // The largest space of small pages: the space doubles from a power of two up to a large page.
  static constexpr std::size_t espacoPequeno = paginaGrande / 2;
  static_assert(primeiroEspaco * sizeof(Aresta) <= espacoPequeno);

  void Cresce() {
    const std::size_t novo = espaco == 0 ? primeiroEspaco : 2 * espaco;
    if (novo > SIZE_MAX / sizeof(Aresta) / 2) throw std::bad_alloc();
    const std::size_t bytes = novo * sizeof(Aresta);
    void* mapa;
    if (bytes < paginaGrande) {
      mapa = linhas == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                               : mremap(linhas, espaco * sizeof(Aresta), bytes, MREMAP_MAYMOVE);
      if (mapa == MAP_FAILED) throw std::bad_alloc();
    } else {
      // A whole number of large pages, as the space doubles from a power of two: the lines move
      // onto an address space reserved on a large page's boundary, which they replace; those of
      // a space of small pages, at most 1 MiB, are copied there, so that their pages are large
      // too.
      void* destino = MapeiaPaginasGrandes(bytes, true, MAP_NORESERVE);
      if (linhas == nullptr) {
        mapa = destino;
      } else if (espaco * sizeof(Aresta) < paginaGrande) {
        // The large page that the copy writes is charged before it, beside the small ones.
        const std::size_t copiado = EmPaginas(quantas * sizeof(Aresta), paginaGrande);
        try {
          if (conta) conta->Toma(copiado, "a leitura das arestas");
        } catch (...) {
          DevolvePaginasGrandes(destino, bytes);
          throw;
        }
        std::memcpy(destino, linhas, quantas * sizeof(Aresta));
        munmap(linhas, espaco * sizeof(Aresta));
        if (conta) conta->Devolve(cobrado);
        cobrado = copiado;
        pagas = copiado / sizeof(Aresta);
        mapa = destino;
      } else {
        mapa =
            mremap(linhas, espaco * sizeof(Aresta), bytes, MREMAP_MAYMOVE | MREMAP_FIXED, destino);
      }
      if (mapa == MAP_FAILED) {
        DevolvePaginasGrandes(destino, bytes);
        throw std::bad_alloc();
      }
#ifdef MADV_HUGEPAGE
      madvise(mapa, bytes, MADV_HUGEPAGE);  // a mapping moved keeps its old place's advice
#endif
    }
    linhas = static_cast<Aresta*>(mapa);
    espaco = novo;
  }

  // The next line goes past the pages charged: the mapping grows first if it is full.
  void Avanca() {
    if (quantas == espaco) Cresce();
    if (quantas == pagas) Paga();
  }

  // Charges the page that the next line is the first to write, small or large as the mapping's
  // are: the lines [0,pagas) lie in the pages charged.
  void Paga() {
    const std::size_t bytes = (quantas + 1) * sizeof(Aresta);
    const std::size_t devido =
        EmPaginas(bytes, espaco * sizeof(Aresta) >= paginaGrande ? paginaGrande : paginaPequena);
    if (conta) conta->Toma(devido - cobrado, "a leitura das arestas");
    cobrado = devido;
    pagas = std::min(espaco, cobrado / sizeof(Aresta));
  }

  Aresta* linhas = nullptr;  // the lines in file order, repeats included [0,quantas)
  std::size_t quantas = 0;   // lines kept
  std::size_t espaco = 0;    // lines that the mapping has room for
  std::size_t pagas = 0;     // lines that the pages charged hold, at most espaco
  std::size_t cobrado = 0;   // what the account is charged with: Bytes(pagas) or more
  OrcamentoMemoria* conta = nullptr;
};

#endif
