#ifndef QUILVAR_RESERVANOS_H
#define QUILVAR_RESERVANOS_H

// The pool that the nodes of the neighbour sets and of their map are taken from.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <vector>

#include "PaginasGrandes.h"

// Memory for the nodes of the neighbour sets and of their map, taken in blocks and given back
// only all at once, with the graph: a node costs its own size and no allocator header, nodes
// made one after another lie one after another, and freeing a graph of 10^8 nodes frees a few
// thousand blocks. Nothing of the graph is erased before the graph goes, so nothing is lost.
// The large blocks are mapped in pages of 2 MiB (PaginasGrandes.h).
class ReservaNos : public std::pmr::memory_resource {
 public:
  ReservaNos() = default;
  ~ReservaNos() override {
    for (const Bloco& bloco : blocos) {
      if (bloco.mapeado) {
        DevolvePaginasGrandes(bloco.inicio, bloco.tamanho);
      } else {
        ::operator delete(bloco.inicio);
      }
    }
  }
  ReservaNos(const ReservaNos&) = delete;
  ReservaNos& operator=(const ReservaNos&) = delete;

  // Bytes handed out so far, alignment included.
  std::size_t Entregue() const { return entregue; }
  // Bytes of the blocks taken from operator new so far, the mapped ones left out.
  std::size_t TomadoSemMapear() const { return tomadoSemMapear; }

 private:
  static constexpr std::size_t primeiroBloco = std::size_t{1} << 16;
  static constexpr std::size_t maiorBloco = std::size_t{1} << 22;

  struct Bloco {
    void* inicio;
    std::size_t tamanho;
    bool mapeado;  // from mmap, else from operator new
  };
  std::vector<Bloco> blocos;                 // every block taken, to be given back with the pool
  char* livre = nullptr;                     // the first free byte of the latest block
  std::size_t resto = 0;                     // free bytes from livre on
  std::size_t proximoBloco = primeiroBloco;  // doubles up to maiorBloco
  std::size_t entregue = 0;
  std::size_t tomadoSemMapear = 0;

  void* do_allocate(std::size_t bytes, std::size_t alinhamento) override {
    std::size_t folga =
        (alinhamento - reinterpret_cast<std::uintptr_t>(livre) % alinhamento) % alinhamento;
    if (livre == nullptr || folga + bytes > resto) {
      const std::size_t tamanho = std::max(proximoBloco, bytes + alinhamento);
      blocos.reserve(blocos.size() + 1);
      blocos.push_back(NovoBloco(tamanho));
      if (!blocos.back().mapeado) tomadoSemMapear += tamanho;
      livre = static_cast<char*>(blocos.back().inicio);
      resto = tamanho;
      proximoBloco = std::min(proximoBloco * 2, maiorBloco);
      folga = (alinhamento - reinterpret_cast<std::uintptr_t>(livre) % alinhamento) % alinhamento;
    }
    void* no = livre + folga;
    livre += folga + bytes;
    resto -= folga + bytes;
    entregue += folga + bytes;
    return no;
  }

  // A block of a whole number of large pages is mapped in them; any other block comes from
  // operator new.
  static Bloco NovoBloco(std::size_t tamanho) {
    if (tamanho % paginaGrande != 0) return {::operator new(tamanho), tamanho, false};
    return {MapeiaPaginasGrandes(tamanho), tamanho, true};
  }

  void do_deallocate(void*, std::size_t, std::size_t) override {}  // given back with the pool

  bool do_is_equal(const std::pmr::memory_resource& outra) const noexcept override {
    return this == &outra;
  }
};

#endif
