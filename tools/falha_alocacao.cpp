// Preloaded into quilvar by tools/alocacao.sh (LD_PRELOAD) to make one allocation of the whole
// process fail, as a machine out of memory would:
//   QUILVAR_FALHA=k      the k-th call of malloc, calloc or realloc returns NULL with ENOMEM
//   QUILVAR_CONTAGEM=f   at exit, the number of those calls is written to the file f

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);

namespace {

unsigned long chamadas = 0;  // calls so far
long falha = -1;             // the call that fails, 0 for none; -1 until the setting is read

bool EstaFalha() {
  if (falha < 0) {
    const char* valor = std::getenv("QUILVAR_FALHA");
    falha = valor ? std::atol(valor) : 0;
  }
  if (++chamadas != static_cast<unsigned long>(falha)) return false;
  errno = ENOMEM;
  return true;
}

__attribute__((destructor)) void EscreveContagem() {
  const char* arquivo = std::getenv("QUILVAR_CONTAGEM");
  if (!arquivo) return;
  const unsigned long total = chamadas;
  if (std::FILE* f = std::fopen(arquivo, "w")) {
    std::fprintf(f, "%lu\n", total);
    std::fclose(f);
  }
}

}  // namespace

extern "C" void* malloc(std::size_t tamanho) {
  return EstaFalha() ? nullptr : __libc_malloc(tamanho);
}

extern "C" void* calloc(std::size_t quantos, std::size_t tamanho) {
  return EstaFalha() ? nullptr : __libc_calloc(quantos, tamanho);
}

extern "C" void* realloc(void* bloco, std::size_t tamanho) {
  return EstaFalha() ? nullptr : __libc_realloc(bloco, tamanho);
}
