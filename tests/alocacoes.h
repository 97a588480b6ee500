#ifndef QUILVAR_TESTS_ALOCACOES_H
#define QUILVAR_TESTS_ALOCACOES_H

// Counting replacements of the global operator new and operator delete, every form of them,
// for a test that weighs what a run asks of the allocator or fails one of its allocations. They are
// defined here, not only declared: a test binary includes this file from one source, and every
// allocation of that binary goes through them. An allocation is counted only while a
// ContagemAlocacoes lives and is not paused, and so is its release, whenever it comes.
//
// Each block carries a header of 16 bytes just before the address handed out, with its size and
// the counting that it was taken in, so a release needs no size and no table. The tests run on
// one thread: the counters are plain.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alocacoes {

struct Cabecalho {
  std::size_t tamanho;   // bytes asked for
  std::uint32_t recuo;   // from the start of the block taken from malloc to the address handed out
  std::uint32_t rodada;  // the counting that the block was taken in; 0 for none
};
static_assert(sizeof(Cabecalho) == 16);

inline std::uint32_t rodadaAtiva = 0;  // the counting under way, 0 while none is or it is paused
inline std::uint32_t ultimaRodada = 0;
inline std::size_t vivos = 0;  // bytes taken in the counting under way and not yet given back
inline std::size_t pico = 0;   // the most that vivos has reached
inline long feitas = 0;        // allocations made in the counting under way
inline long falhaNa = 0;       // the allocation of the counting under way that fails, from 1;
                               // 0 for none

inline void* Toma(std::size_t bytes, std::size_t alinhamento) {
  const std::size_t recuo = std::max(alinhamento, sizeof(Cabecalho));
  if (bytes > SIZE_MAX - 2 * recuo) throw std::bad_alloc();
  if (rodadaAtiva != 0 && ++feitas == falhaNa) throw std::bad_alloc();
  for (;;) {
    void* bloco = alinhamento <= __STDCPP_DEFAULT_NEW_ALIGNMENT__
                      ? std::malloc(recuo + bytes)
                      : std::aligned_alloc(alinhamento, (recuo + bytes + alinhamento - 1) /
                                                            alinhamento * alinhamento);
    if (bloco != nullptr) {
      char* const entregue = static_cast<char*>(bloco) + recuo;
      ::new (entregue - sizeof(Cabecalho))
          Cabecalho{bytes, static_cast<std::uint32_t>(recuo), rodadaAtiva};
      if (rodadaAtiva != 0) {
        vivos += bytes;
        pico = std::max(pico, vivos);
      }
      return entregue;
    }
    const std::new_handler tratador = std::get_new_handler();
    if (tratador == nullptr) throw std::bad_alloc();
    tratador();
  }
}

inline void* TomaSemExcecao(std::size_t bytes, std::size_t alinhamento) noexcept {
  try {
    return Toma(bytes, alinhamento);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

inline void Devolve(void* entregue) noexcept {
  if (entregue == nullptr) return;
  const Cabecalho* const cabecalho =
      reinterpret_cast<const Cabecalho*>(static_cast<char*>(entregue) - sizeof(Cabecalho));
  if (cabecalho->rodada != 0 && cabecalho->rodada == ultimaRodada) vivos -= cabecalho->tamanho;
  std::free(static_cast<char*>(entregue) - cabecalho->recuo);
}

}  // namespace alocacoes

// Counts the allocations made during its life: the bytes live, of those taken in it, and the
// most that were live at once. Only one lives at a time.
class ContagemAlocacoes {
 public:
  ContagemAlocacoes() {
    alocacoes::rodadaAtiva = ++alocacoes::ultimaRodada;
    alocacoes::vivos = 0;
    alocacoes::pico = 0;
    alocacoes::feitas = 0;
    alocacoes::falhaNa = 0;
  }
  ~ContagemAlocacoes() {
    alocacoes::falhaNa = 0;
    alocacoes::rodadaAtiva = 0;
    ++alocacoes::ultimaRodada;  // what was counted here is not subtracted from the next
  }
  ContagemAlocacoes(const ContagemAlocacoes&) = delete;
  ContagemAlocacoes& operator=(const ContagemAlocacoes&) = delete;

  std::size_t Vivos() const { return alocacoes::vivos; }
  std::size_t Pico() const { return alocacoes::pico; }
  // Allocations counted so far.
  long Feitas() const { return alocacoes::feitas; }
  // The k-th allocation counted from now on fails as the heap would fail it; 0 for none.
  void FalhaNa(long k) { alocacoes::falhaNa = k > 0 ? alocacoes::feitas + k : 0; }
  // The peak starts again from the bytes live now.
  void RecomecaPico() { alocacoes::pico = alocacoes::vivos; }
  // Allocations made while paused are not counted, nor is their release.
  void Pausa() { alocacoes::rodadaAtiva = 0; }
  void Retoma() { alocacoes::rodadaAtiva = alocacoes::ultimaRodada; }
};

void* operator new(std::size_t bytes) { return alocacoes::Toma(bytes, 0); }
void* operator new[](std::size_t bytes) { return alocacoes::Toma(bytes, 0); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return alocacoes::TomaSemExcecao(bytes, 0);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return alocacoes::TomaSemExcecao(bytes, 0);
}
void* operator new(std::size_t bytes, std::align_val_t alinhamento) {
  return alocacoes::Toma(bytes, static_cast<std::size_t>(alinhamento));
}
void* operator new[](std::size_t bytes, std::align_val_t alinhamento) {
  return alocacoes::Toma(bytes, static_cast<std::size_t>(alinhamento));
}
void* operator new(std::size_t bytes, std::align_val_t alinhamento,
                   const std::nothrow_t&) noexcept {
  return alocacoes::TomaSemExcecao(bytes, static_cast<std::size_t>(alinhamento));
}
void* operator new[](std::size_t bytes, std::align_val_t alinhamento,
                     const std::nothrow_t&) noexcept {
  return alocacoes::TomaSemExcecao(bytes, static_cast<std::size_t>(alinhamento));
}

void operator delete(void* bloco) noexcept { alocacoes::Devolve(bloco); }
void operator delete[](void* bloco) noexcept { alocacoes::Devolve(bloco); }
void operator delete(void* bloco, std::size_t) noexcept { alocacoes::Devolve(bloco); }
void operator delete[](void* bloco, std::size_t) noexcept { alocacoes::Devolve(bloco); }
void operator delete(void* bloco, const std::nothrow_t&) noexcept { alocacoes::Devolve(bloco); }
void operator delete[](void* bloco, const std::nothrow_t&) noexcept { alocacoes::Devolve(bloco); }
void operator delete(void* bloco, std::align_val_t) noexcept { alocacoes::Devolve(bloco); }
void operator delete[](void* bloco, std::align_val_t) noexcept { alocacoes::Devolve(bloco); }
void operator delete(void* bloco, std::size_t, std::align_val_t) noexcept {
  alocacoes::Devolve(bloco);
}
void operator delete[](void* bloco, std::size_t, std::align_val_t) noexcept {
  alocacoes::Devolve(bloco);
}
void operator delete(void* bloco, std::align_val_t, const std::nothrow_t&) noexcept {
  alocacoes::Devolve(bloco);
}
void operator delete[](void* bloco, std::align_val_t, const std::nothrow_t&) noexcept {
  alocacoes::Devolve(bloco);
}

#endif
