// Preloaded into quilvar (LD_PRELOAD) by the end-to-end tests, which change the instance file
// between or during its two reads, or make a call on it fail. The instance is the first file
// that the process opens by open(2); its descriptor, the one that the first open returned. Each
// variable that is set turns one seam on:
//   QUILVAR_PAUSA_ENTRE_LEITURAS  the process stops itself (SIGSTOP) just before it opens the
//                                 instance a second time, and goes on when the test sends
//                                 SIGCONT;
//   QUILVAR_PAUSA_NA_SEGUNDA_LEITURA  it stops itself just after the first read(2) of the
//                                 instance's descriptor that brings bytes once the instance was
//                                 opened a second time: within the second read;
//   QUILVAR_LEITURA_INTERROMPIDA  the first read(2) of the instance's descriptor fails with
//                                 EINTR, as when a signal comes before any byte, reading nothing;
//   QUILVAR_FSTAT_FALHA           the first fstat(2) of the instance's descriptor fills its
//                                 record and fails with EIO;
//   QUILVAR_SEM_INOTIFY           inotify_init1 fails with EMFILE, as when no instance is left;
//   QUILVAR_SEM_ARRENDAMENTO      a read lease (fcntl F_SETLEASE F_RDLCK) fails with EINVAL, as
//                                 on a file system without leases.
// The program has no such code of its own.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

char primeiro[4096];       // the first path opened, "" until then
int descritor = -1;        // what its first open returned
bool reaberto = false;     // it has been opened a second time
bool parou = false;        // stopped between the reads
bool parouLendo = false;   // stopped within the second read
bool interrompeu = false;  // a read failed with EINTR
bool falhouFstat = false;  // an fstat failed

bool Ligado(const char* nome) { return std::getenv(nome) != nullptr; }

template <typename Funcao>
Funcao Proxima(const char* nome) {
  return reinterpret_cast<Funcao>(dlsym(RTLD_NEXT, nome));
}

void AntesDeAbrir(const char* caminho) {
  if (caminho == nullptr) return;
  if (primeiro[0] == '\0') {
    std::strncpy(primeiro, caminho, sizeof primeiro - 1);
  } else if (std::strcmp(primeiro, caminho) == 0) {
    reaberto = true;
    if (!parou && Ligado("QUILVAR_PAUSA_ENTRE_LEITURAS")) {
      parou = true;
      std::raise(SIGSTOP);
    }
  }
}

using Open = int (*)(const char*, int, ...);

int Chama(const char* nome, const char* caminho, int modo, va_list& argumentos) {
  static Open proximo[2];
  const int qual = std::strcmp(nome, "open") == 0 ? 0 : 1;
  if (!proximo[qual]) proximo[qual] = Proxima<Open>(nome);
  const bool primeiraVez = primeiro[0] == '\0';
  AntesDeAbrir(caminho);
  const mode_t permissoes = (modo & (O_CREAT | O_TMPFILE)) ? va_arg(argumentos, mode_t) : 0;
  const int aberto = proximo[qual](caminho, modo, permissoes);
  if (primeiraVez && caminho != nullptr) descritor = aberto;
  return aberto;
}

}  // namespace

extern "C" int open(const char* caminho, int modo, ...) {
  va_list argumentos;
  va_start(argumentos, modo);
  const int aberto = Chama("open", caminho, modo, argumentos);
  va_end(argumentos);
  return aberto;
}

extern "C" int open64(const char* caminho, int modo, ...) {
  va_list argumentos;
  va_start(argumentos, modo);
  const int aberto = Chama("open64", caminho, modo, argumentos);
  va_end(argumentos);
  return aberto;
}

extern "C" ssize_t read(int fd, void* destino, size_t bytes) {
  using Read = ssize_t (*)(int, void*, size_t);
  static Read proximo = Proxima<Read>("read");
  if (fd >= 0 && fd == descritor && !interrompeu && Ligado("QUILVAR_LEITURA_INTERROMPIDA")) {
    interrompeu = true;
    errno = EINTR;
    return -1;
  }
  const ssize_t lidos = proximo(fd, destino, bytes);
  if (fd >= 0 && fd == descritor && lidos > 0 && reaberto && !parouLendo &&
      Ligado("QUILVAR_PAUSA_NA_SEGUNDA_LEITURA")) {
    parouLendo = true;
    const int erro = errno;
    std::raise(SIGSTOP);
    errno = erro;
  }
  return lidos;
}

namespace {

int Fstat(const char* nome, int fd, struct stat* estado) {
  using Funcao = int (*)(int, struct stat*);
  const int feito = Proxima<Funcao>(nome)(fd, estado);
  if (feito == 0 && fd >= 0 && fd == descritor && !falhouFstat && Ligado("QUILVAR_FSTAT_FALHA")) {
    falhouFstat = true;
    errno = EIO;
    return -1;
  }
  return feito;
}

}  // namespace

extern "C" int fstat(int fd, struct stat* estado) { return Fstat("fstat", fd, estado); }
extern "C" int fstat64(int fd, struct stat64* estado) {
  return Fstat("fstat64", fd, reinterpret_cast<struct stat*>(estado));
}

extern "C" int inotify_init1(int opcoes) {
  if (Ligado("QUILVAR_SEM_INOTIFY")) {
    errno = EMFILE;
    return -1;
  }
  using Funcao = int (*)(int);
  return Proxima<Funcao>("inotify_init1")(opcoes);
}

extern "C" int fcntl(int fd, int comando, ...) {
  va_list argumentos;
  va_start(argumentos, comando);
  // Every command takes an int, a pointer or nothing, all passed as one word.
  void* argumento = va_arg(argumentos, void*);
  va_end(argumentos);
  if (comando == F_SETLEASE && reinterpret_cast<long>(argumento) == F_RDLCK &&
      Ligado("QUILVAR_SEM_ARRENDAMENTO")) {
    errno = EINVAL;
    return -1;
  }
  using Funcao = int (*)(int, int, ...);
  return Proxima<Funcao>("fcntl")(fd, comando, argumento);
}

extern "C" int fcntl64(int fd, int comando, ...) {
  va_list argumentos;
  va_start(argumentos, comando);
  void* argumento = va_arg(argumentos, void*);
  va_end(argumentos);
  return fcntl(fd, comando, argumento);
}
