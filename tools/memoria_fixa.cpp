// Preloaded into quilvar (LD_PRELOAD) by the end-to-end tests to pin the memory that its probe
// finds: when QUILVAR_MEMORIA_KIB is set, /proc/meminfo reads as one line "MemAvailable: <that>
// kB", and /proc/self/cgroup as a process in no memory control group, so that the kernel's
// figures and the machine's groups play no part. Every other file opens as it would. The
// program has no such code of its own.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Fopen = std::FILE* (*)(const char*, const char*);

// The text that stands for `caminho`, or nullptr for a file that is opened as it is.
const char* Substituto(const char* caminho, std::string& texto) {
  const char* kib = std::getenv("QUILVAR_MEMORIA_KIB");
  if (kib == nullptr || caminho == nullptr) return nullptr;
  if (std::strcmp(caminho, "/proc/meminfo") == 0) {
    texto = std::string("MemAvailable: ") + kib + " kB\n";
  } else if (std::strcmp(caminho, "/proc/self/cgroup") == 0) {
    texto = "1:cpu:/\n";  // a hierarchy without the memory controller: no group is read
  } else {
    return nullptr;
  }
  return texto.c_str();
}

std::FILE* Abre(const char* nome, const char* caminho, const char* modo) {
  std::string texto;
  if (const char* conteudo = Substituto(caminho, texto)) {
    // A buffer of the stream's own, freed when it is closed, holding a copy of the text.
    std::FILE* leitura = fmemopen(nullptr, texto.size() + 1, "w+");
    if (!leitura) return nullptr;
    std::fputs(conteudo, leitura);
    std::rewind(leitura);
    return leitura;
  }
  static Fopen proximo[2];
  const int qual = std::strcmp(nome, "fopen") == 0 ? 0 : 1;
  if (!proximo[qual]) proximo[qual] = reinterpret_cast<Fopen>(dlsym(RTLD_NEXT, nome));
  return proximo[qual](caminho, modo);
}

}  // namespace

extern "C" std::FILE* fopen(const char* caminho, const char* modo) {
  return Abre("fopen", caminho, modo);
}

extern "C" std::FILE* fopen64(const char* caminho, const char* modo) {
  return Abre("fopen64", caminho, modo);
}
