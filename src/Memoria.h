#ifndef QUILVAR_MEMORIA_H
#define QUILVAR_MEMORIA_H

// The memory budget of a run: saturating byte arithmetic, the probe of what the process can
// still take, and the figures that a refusal prints.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

// a * b, or SIZE_MAX when the product does not fit.
inline std::size_t ProdutoSaturado(std::size_t a, std::size_t b) {
  std::size_t produto;
  return __builtin_mul_overflow(a, b, &produto) ? SIZE_MAX : produto;
}

// a + b, or SIZE_MAX when the sum does not fit.
inline std::size_t SomaSaturada(std::size_t a, std::size_t b) {
  std::size_t soma;
  return __builtin_add_overflow(a, b, &soma) ? SIZE_MAX : soma;
}

// The first number of a file, or false when it has none (or cannot be opened).
inline bool LeNumeroDeArquivoInstancia(const char* caminho, const char* formato,
                                       unsigned long long& valor) {
  std::FILE* f = std::fopen(caminho, "r");
  if (!f) return false;
  const bool lido = std::fscanf(f, formato, &valor) == 1;
  std::fclose(f);
  return lido;
}

// What the process can still take: the kernel's available memory, or the room left under the
// control group's limit when that is less. SIZE_MAX when neither can be read.
inline std::size_t MemoriaDisponivelInstancia() {
  std::size_t disponivel = SIZE_MAX;
  unsigned long long kib = 0;
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (meminfo) {
    char linha[256];
    while (std::fgets(linha, sizeof linha, meminfo)) {
      if (std::sscanf(linha, "MemAvailable: %llu kB", &kib) == 1) {
        disponivel = static_cast<std::size_t>(kib) * 1024;
        break;
      }
    }
    std::fclose(meminfo);
  }
  unsigned long long limite = 0, uso = 0;
  if (LeNumeroDeArquivoInstancia("/sys/fs/cgroup/memory.max", "%llu", limite) &&
      LeNumeroDeArquivoInstancia("/sys/fs/cgroup/memory.current", "%llu", uso)) {
    const std::size_t resto = limite > uso ? static_cast<std::size_t>(limite - uso) : 0;
    disponivel = std::min(disponivel, resto);
  }
  return disponivel;
}

// What the readers compare a graph's needs with. The program always asks the machine; the tests
// set a small figure here to reach the refusals with small files.
inline std::size_t (*memoriaDisponivel)() = MemoriaDisponivelInstancia;

// "<needed> MiB e há <available> MiB disponíveis", for the messages of a graph too large; the
// need is rounded up and what is available down, so the figures never look as if it fitted.
inline std::string MemoriaInstancia(std::size_t necessaria, std::size_t disponivel) {
  const std::size_t mebibyte = std::size_t{1} << 20;
  const std::size_t precisa = necessaria / mebibyte + (necessaria % mebibyte != 0 ? 1 : 0);
  return std::to_string(precisa) + " MiB e há " + std::to_string(disponivel / mebibyte) +
         " MiB disponíveis";
}

// A table that the run needs and that the memory left cannot hold: said in `what`, and caught
// as any other lack of memory.
struct MemoriaInsuficiente : std::bad_alloc {
  std::string mensagem;
  explicit MemoriaInsuficiente(std::string texto) : mensagem(std::move(texto)) {}
  const char* what() const noexcept override { return mensagem.c_str(); }
};

// Throws MemoriaInsuficiente, "<oque> precisa de ...", when `bytes` exceed what the process can
// still take. A need equal to what is left fits.
inline void ReservaMemoria(std::size_t bytes, const std::string& oque) {
  const std::size_t disponivel = memoriaDisponivel();
  if (bytes > disponivel) {
    throw MemoriaInsuficiente(oque + " precisa de " + MemoriaInstancia(bytes, disponivel));
  }
}

#endif
