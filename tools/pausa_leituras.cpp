// Preloaded into quilvar (LD_PRELOAD) by the end-to-end tests, which change the instance file
// between its two reads: when QUILVAR_PAUSA_ENTRE_LEITURAS is set, the process stops itself
// (SIGSTOP) just before it opens, a second time, the first file that it opened by open(2), and
// goes on when the test sends SIGCONT. The program has no such code of its own.

#include <dlfcn.h>
#include <fcntl.h>

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

char primeiro[4096];  // the first path opened, "" until then
bool parou = false;

void TalvezPare(const char* caminho) {
  if (parou || caminho == nullptr || std::getenv("QUILVAR_PAUSA_ENTRE_LEITURAS") == nullptr) return;
  if (primeiro[0] == '\0') {
    std::strncpy(primeiro, caminho, sizeof primeiro - 1);
  } else if (std::strcmp(primeiro, caminho) == 0) {
    parou = true;
    std::raise(SIGSTOP);
  }
}

using Open = int (*)(const char*, int, ...);

int Chama(const char* nome, const char* caminho, int modo, va_list& argumentos) {
  static Open proximo[2];
  const int qual = std::strcmp(nome, "open") == 0 ? 0 : 1;
  if (!proximo[qual]) proximo[qual] = reinterpret_cast<Open>(dlsym(RTLD_NEXT, nome));
  TalvezPare(caminho);
  const mode_t permissoes = (modo & (O_CREAT | O_TMPFILE)) ? va_arg(argumentos, mode_t) : 0;
  return proximo[qual](caminho, modo, permissoes);
}

}  // namespace

extern "C" int open(const char* caminho, int modo, ...) {
  va_list argumentos;
  va_start(argumentos, modo);
  const int descritor = Chama("open", caminho, modo, argumentos);
  va_end(argumentos);
  return descritor;
}

extern "C" int open64(const char* caminho, int modo, ...) {
  va_list argumentos;
  va_start(argumentos, modo);
  const int descritor = Chama("open64", caminho, modo, argumentos);
  va_end(argumentos);
  return descritor;
}
