#ifndef QUILVAR_MEMORIA_H
#define QUILVAR_MEMORIA_H

// For the memory account of a run: saturating byte arithmetic, the probe of what the process can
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

// The first number of a file, or false when it has none (or cannot be opened). A word such as
// the "max" of a control group without a limit is no number.
[[nodiscard]] inline bool LeNumeroDeArquivoInstancia(const std::string& caminho,
                                                     unsigned long long& valor) {
  std::FILE* f = std::fopen(caminho.c_str(), "r");
  if (!f) return false;
  const bool lido = std::fscanf(f, "%llu", &valor) == 1;
  std::fclose(f);
  return lido;
}

// The MemAvailable line of a meminfo file, in bytes (the kernel writes kibibytes, "kB"); false
// when the file cannot be read or has no such line.
inline bool MemoriaLivreDe(const char* meminfo, std::size_t& bytes) {
  std::FILE* f = std::fopen(meminfo, "r");
  if (!f) return false;
  char linha[256];
  unsigned long long kib = 0;
  bool lido = false;
  while (!lido && std::fgets(linha, sizeof linha, f)) {
    lido = std::sscanf(linha, "MemAvailable: %llu kB", &kib) == 1;
  }
  std::fclose(f);
  if (lido) bytes = ProdutoSaturado(static_cast<std::size_t>(kib), 1024);
  return lido;
}

// The page cache of a control group that the kernel can reclaim, in bytes, from its memory.stat
// file `estatisticas`: the file pages on its two lists, `inativa` and `ativa` ("inactive_file"
// and "active_file", or with "total_" in version 1). 0 when the file cannot be read.
inline std::size_t CacheRecuperavel(const std::string& estatisticas, const char* inativa,
                                    const char* ativa) {
  std::FILE* f = std::fopen(estatisticas.c_str(), "r");
  if (!f) return 0;
  std::size_t soma = 0;
  char chave[64];
  unsigned long long valor = 0;
  while (std::fscanf(f, "%63s %llu", chave, &valor) == 2) {
    const std::string nome(chave);
    if (nome == inativa || nome == ativa) soma = SomaSaturada(soma, valor);
  }
  std::fclose(f);
  return soma;
}

// The room left under the limit of one control group, whose files are `limite` and `uso`;
// false when it has no limit that can be read. The use counts the group's page cache, which
// the kernel gives back before it fails an allocation, so the file pages that `cache` reclaims
// count as room. A limit at or below the use less them leaves nothing.
[[nodiscard]] inline bool RestoDoGrupoDeControle(const std::string& limite, const std::string& uso,
                                                 std::size_t& resto, std::size_t cache = 0) {
  unsigned long long maximo = 0, atual = 0;
  if (!LeNumeroDeArquivoInstancia(limite, maximo) || !LeNumeroDeArquivoInstancia(uso, atual)) {
    return false;
  }
  const unsigned long long ocupado = atual > cache ? atual - cache : 0;
  resto = maximo > ocupado ? static_cast<std::size_t>(maximo - ocupado) : 0;
  return true;
}

// The least room left under the limits of a control group and of every group above it, up to
// `raiz`, the folder of the hierarchy's root; `grupo` is the group's path below it ("/a/b").
// The page cache of each group is read from its memory.stat by the keys `inativa` and `ativa`.
inline std::size_t RestoDaHierarquia(const std::string& raiz, std::string grupo, const char* limite,
                                     const char* uso, const char* inativa, const char* ativa) {
  std::size_t menor = SIZE_MAX;
  while (true) {
    while (!grupo.empty() && grupo.back() == '/') grupo.pop_back();
    const std::string pasta = raiz + grupo + "/";
    std::size_t resto = 0;
    if (RestoDoGrupoDeControle(pasta + limite, pasta + uso, resto,
                               CacheRecuperavel(pasta + "memory.stat", inativa, ativa))) {
      menor = std::min(menor, resto);
    }
    if (grupo.empty()) return menor;
    grupo.erase(grupo.rfind('/'));
  }
}

// What the process can still take: the kernel's available memory, read from `meminfo`, or the
// room left under the limits of the process's control groups when that is less. The groups are
// those that `cgroupProprio` (as /proc/self/cgroup) names: "0::/path" of the unified hierarchy,
// whose files are under `raiz`/path, and "N:...memory...:/path" of the version 1 memory
// controller, under `raiz`/memory/path. Without `cgroupProprio` (no /proc), the groups at the
// roots. SIZE_MAX when nothing can be read.
inline std::size_t MemoriaDisponivelDe(const char* meminfo, const char* cgroupProprio,
                                       const std::string& raiz) {
  std::size_t disponivel = SIZE_MAX;
  MemoriaLivreDe(meminfo, disponivel);
  std::string unificado = "/", versao1 = "/";
  if (std::FILE* f = std::fopen(cgroupProprio, "r")) {
    unificado.clear();
    versao1.clear();
    char linha[4096];
    while (std::fgets(linha, sizeof linha, f)) {
      std::string texto(linha);
      if (!texto.empty() && texto.back() == '\n') texto.pop_back();
      const std::size_t a = texto.find(':');
      const std::size_t b = a == std::string::npos ? a : texto.find(':', a + 1);
      if (b == std::string::npos) continue;
      const std::string hierarquia = texto.substr(0, a);
      const std::string controladores = texto.substr(a + 1, b - a - 1);
      const std::string caminho = texto.substr(b + 1);
      bool memoria = false;
      for (std::size_t inicio = 0; inicio <= controladores.size();) {
        std::size_t fim = controladores.find(',', inicio);
        if (fim == std::string::npos) fim = controladores.size();
        memoria = memoria || controladores.compare(inicio, fim - inicio, "memory") == 0;
        inicio = fim + 1;
      }
      if (hierarquia == "0" && controladores.empty()) {
        unificado = caminho;
      } else if (memoria) {
        versao1 = caminho;
      }
    }
    std::fclose(f);
  }
  if (!unificado.empty()) {
    disponivel =
        std::min(disponivel, RestoDaHierarquia(raiz, unificado, "memory.max", "memory.current",
                                               "inactive_file", "active_file"));
  }
  if (!versao1.empty()) {
    disponivel =
        std::min(disponivel, RestoDaHierarquia(raiz + "/memory", versao1, "memory.limit_in_bytes",
                                               "memory.usage_in_bytes", "total_inactive_file",
                                               "total_active_file"));
  }
  return disponivel;
}

// What this process can still take, from the kernel's files.
inline std::size_t MemoriaDisponivelInstancia() {
  return MemoriaDisponivelDe("/proc/meminfo", "/proc/self/cgroup", "/sys/fs/cgroup");
}

// "<needed> MiB<depois> e há <available> MiB disponíveis", for the messages of a graph too
// large; the need is rounded up and what is available down, so the figures never look as if it
// fitted.
inline std::string MemoriaInstancia(std::size_t necessaria, std::size_t disponivel,
                                    const char* depois = "") {
  const std::size_t mebibyte = std::size_t{1} << 20;
  const std::size_t precisa = necessaria / mebibyte + (necessaria % mebibyte != 0 ? 1 : 0);
  return std::to_string(precisa) + " MiB" + depois + " e há " +
         std::to_string(disponivel / mebibyte) + " MiB disponíveis";
}

// A table that the run needs and that the memory left cannot hold: said in `what`, and caught
// as any other lack of memory.
struct MemoriaInsuficiente : std::bad_alloc {
  std::string mensagem;
  explicit MemoriaInsuficiente(std::string texto) : mensagem(std::move(texto)) {}
  const char* what() const noexcept override { return mensagem.c_str(); }
};

#endif
