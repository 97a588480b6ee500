#ifndef QUILVAR_VIGIAINSTANCIA_H
#define QUILVAR_VIGIAINSTANCIA_H

// The instance file's identity, and what guards it between and during its two reads, so that a
// run reads one version of it: a read lease (fcntl F_SETLEASE) where the kernel grants one, else
// a watch (inotify) for writes, else its identity alone where its timestamps can tell a rewrite.
// Also its opening, which takes the identity.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

struct FechaArquivoInstancia {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ArquivoInstancia = std::unique_ptr<std::FILE, FechaArquivoInstancia>;

// What tells one file from another, or from itself once written: a file put in its place
// changes the device or the inode, and a write changes the size, the modification time or the
// change time. The change time cannot be put back as the modification time can (touch -r,
// cp -p), but where timestamps are coarse a write within the same second keeps both:
// GuardaInstancia watches for that.
struct IdentidadeInstancia {
  dev_t dispositivo = 0;
  ino_t inode = 0;
  off_t tamanho = 0;
  long long segundos = 0;  // of the modification time
  long nanossegundos = 0;
  long long segundosDaMudanca = 0;  // of the change time
  long nanossegundosDaMudanca = 0;

  IdentidadeInstancia() = default;
  explicit IdentidadeInstancia(const struct stat& estado)
      : dispositivo(estado.st_dev),
        inode(estado.st_ino),
        tamanho(estado.st_size),
        segundos(estado.st_mtim.tv_sec),
        nanossegundos(estado.st_mtim.tv_nsec),
        segundosDaMudanca(estado.st_ctim.tv_sec),
        nanossegundosDaMudanca(estado.st_ctim.tv_nsec) {}
  bool operator==(const IdentidadeInstancia&) const = default;
};

// A watch on an open file for writes to it (inotify), from when it is made until it is asked:
// a write is seen whatever the resolution of the file system's timestamps, but not a write
// through a shared mapping. Without inotify (no instances or watches left, a kernel without
// it) there is no watch.
class VigiaInstancia {
 public:
  VigiaInstancia() = default;
  // Watches the file open on `descritor`, through its name in /proc, which leads to the file
  // itself whatever path opened it.
  explicit VigiaInstancia(int descritor) : fila(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fila < 0) return;
    const std::string nome = "/proc/self/fd/" + std::to_string(descritor);
    vigia = inotify_add_watch(fila, nome.c_str(), IN_MODIFY);
    if (vigia < 0) {
      close(fila);
      fila = -1;
    }
  }
  ~VigiaInstancia() {
    if (fila >= 0) close(fila);
  }
  VigiaInstancia(VigiaInstancia&& outra) noexcept
      : fila(std::exchange(outra.fila, -1)),
        vigia(std::exchange(outra.vigia, -1)),
        escrito(outra.escrito) {}
  VigiaInstancia& operator=(VigiaInstancia&& outra) noexcept {
    std::swap(fila, outra.fila);
    std::swap(vigia, outra.vigia);
    std::swap(escrito, outra.escrito);
    return *this;
  }
  VigiaInstancia(const VigiaInstancia&) = delete;
  VigiaInstancia& operator=(const VigiaInstancia&) = delete;

  bool Vigiando() const { return fila >= 0; }
  // Whether the file has been written since the watch was made. Nothing is read of it but the
  // watch's own queue, without waiting.
  bool Escrito() {
    if (fila < 0) return false;
    alignas(inotify_event) char eventos[4096];
    for (ssize_t lidos; (lidos = read(fila, eventos, sizeof eventos)) > 0;) {
      // A write, or the queue's overflow, which may hide one; the watch's own removal is none.
      for (ssize_t i = 0; i < lidos;) {
        inotify_event evento;
        std::memcpy(&evento, eventos + i, sizeof evento);
        if (evento.mask & (IN_MODIFY | IN_Q_OVERFLOW)) escrito = true;
        i += static_cast<ssize_t>(sizeof evento + evento.len);
      }
    }
    return escrito;
  }
  // Stops watching, keeping the queue: a write from now on is not seen. The kernel retires a
  // removed watch in the background; closing a queue whose watch is still in place waits for
  // that, which at times takes tens of milliseconds. So the watch goes as soon as the file is
  // read, and the queue is closed later.
  void Encerra() {
    if (vigia >= 0) inotify_rm_watch(fila, vigia);
    vigia = -1;
  }

 private:
  int fila = -1;         // the inotify queue, -1 without a watch
  int vigia = -1;        // the watch on the file in the queue, -1 once it is removed
  bool escrito = false;  // a write has been seen
};

// A read lease on an open file: while it holds unbroken, no one can open the file for writing,
// truncate it or map it for writing, so every byte read under it is of one version. Such an
// attempt breaks the lease and waits (or fails at once, without waiting, and breaks it all the
// same) until the lease is given up or the system's lease-break-time passes (45 s by default),
// so a reader that sees it broken gives it up at once. The kernel refuses a lease to a process
// that neither owns the file nor has CAP_LEASE, on a file already open for writing (a writer's
// descriptor, or a shared mapping that outlives one), and on file systems without leases.
class ArrendamentoInstancia {
 public:
  ArrendamentoInstancia() = default;
  // The kernel tells the holder of a break by a signal, SIGIO unless F_SETSIG names another;
  // SIGIO would end the process. SIGURG, which the process ignores unless it takes it, is named
  // instead, before the lease is taken: no handler, no flag and no mask for it, and the lease is
  // asked directly (Intacto) after each read. F_GETLEASE answers F_RDLCK only while the lease
  // holds unbroken, and F_UNLCK from the moment that a break begins, and once the lease is gone.
  explicit ArrendamentoInstancia(int arquivo) {
    if (fcntl(arquivo, F_SETSIG, SIGURG) != 0) return;
    if (fcntl(arquivo, F_SETLEASE, F_RDLCK) != 0) {
      comEscritor = errno == EAGAIN;
      fcntl(arquivo, F_SETSIG, 0);
      return;
    }
    descritor = arquivo;
  }
  ArrendamentoInstancia(ArrendamentoInstancia&& outro) noexcept
      : descritor(std::exchange(outro.descritor, -1)), comEscritor(outro.comEscritor) {}
  ArrendamentoInstancia& operator=(ArrendamentoInstancia&& outro) noexcept {
    std::swap(descritor, outro.descritor);
    std::swap(comEscritor, outro.comEscritor);
    return *this;
  }
  ArrendamentoInstancia(const ArrendamentoInstancia&) = delete;
  ArrendamentoInstancia& operator=(const ArrendamentoInstancia&) = delete;
  // The lease goes with the file's descriptor; it is given up early by Encerra.
  ~ArrendamentoInstancia() = default;

  bool Arrendado() const { return descritor >= 0; }
  // The lease was refused because the file was open for writing (EAGAIN): by a writer's
  // descriptor or a shared mapping, through which a write is seen by no watch.
  bool ComEscritor() const { return comEscritor; }
  // No one has opened the file for writing since the lease was taken.
  bool Intacto() const { return descritor < 0 || fcntl(descritor, F_GETLEASE) == F_RDLCK; }
  // Gives the lease up, while the file is still open: a writer waiting on it goes on.
  void Encerra() {
    if (descritor >= 0) fcntl(descritor, F_SETLEASE, F_UNLCK);
    descritor = -1;
  }

 private:
  int descritor = -1;  // the file's, while the lease is held
  bool comEscritor = false;
};

// What guards the open instance between and during its reads: its lease, else a watch, else
// nothing but its identity, which can tell a rewrite only where the file system keeps times
// finer than whole seconds. Its change time is the kernel's own stamp, which no user sets: whole
// seconds there mean a coarse file system (or one time in a billion, a refusal without need).
// Without a lease, a write through a shared mapping is seen by no watch: only by the identity,
// when it moves the file's times, and by the bytes of the header, compared by the second read;
// so a file already open for writing, which is refused a lease, is refused (ComEscritor).
class GuardaInstancia {
 public:
  GuardaInstancia() = default;
  GuardaInstancia(int descritor, const IdentidadeInstancia& identidade) : arrendamento(descritor) {
    if (!arrendamento.Arrendado()) vigia = VigiaInstancia(descritor);
    possivel =
        arrendamento.Arrendado() || vigia.Vigiando() || identidade.nanossegundosDaMudanca != 0;
  }

  // False when a rewrite within the same second could not be seen.
  bool Possivel() const { return possivel; }
  // The file was open for writing when the guard was made, so that no lease could be had: a
  // write through that writer (a shared mapping made before the run) could go unseen.
  bool ComEscritor() const { return arrendamento.ComEscritor(); }
  // Someone opened the file for writing while it was leased: the lease is then given up, so
  // that the writer does not wait for the run.
  bool AbertoParaEscrita() {
    if (arrendamento.Intacto()) return false;
    arrendamento.Encerra();
    return true;
  }
  // The watch saw a write.
  bool Escrito() { return vigia.Escrito(); }
  // Reading is over: the lease is given up, and the watch ended (VigiaInstancia::Encerra).
  void Encerra() {
    arrendamento.Encerra();
    vigia.Encerra();
  }

 private:
  ArrendamentoInstancia arrendamento;
  VigiaInstancia vigia;  // only without a lease
  bool possivel = true;
};

inline std::string CausaInstancia(int erro) {
  if (erro == EIO) return "erro de entrada e saída";
  if (erro == EISDIR) return "é um diretório";
  return "erro " + std::to_string(erro) + " do sistema";
}

// What a path that is not a regular file leads to.
inline std::string TipoInstancia(mode_t modo) {
  if (S_ISDIR(modo)) return "é um diretório";
  if (S_ISFIFO(modo)) return "é um FIFO ou pipe";
  if (S_ISCHR(modo)) return "é um dispositivo de caracteres";
  if (S_ISBLK(modo)) return "é um dispositivo de blocos";
  if (S_ISSOCK(modo)) return "é um socket";
  return "é de um tipo desconhecido";
}

// Opened read-only: the instance is never written. It is opened without waiting, so that a
// FIFO without a writer or a device cannot hold the run, and refused unless it is a regular
// file; then it is read as any file is, waiting for the disk. A lack of memory is said as
// such: it is no fault of the file. `identidade`, when given, receives the file's identity.
inline ArquivoInstancia AbreArquivoInstancia(const char* arquivo,
                                             IdentidadeInstancia* identidade = nullptr) {
  errno = 0;
  const int descritor = open(arquivo, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat estado;
  if (descritor < 0) {
    if (errno == ENOMEM) {
      std::cout << "memória insuficiente para abrir o arquivo" << std::endl;
    } else if (stat(arquivo, &estado) == 0 && !S_ISREG(estado.st_mode)) {  // a socket
      std::cout << "a instância não é um arquivo regular (" << TipoInstancia(estado.st_mode) << ")"
                << std::endl;
    } else {
      std::cout << "Arquivo não encontrado" << std::endl;
    }
    return nullptr;
  }
  auto falha = [&](const std::string& mensagem) {
    close(descritor);
    std::cout << mensagem << std::endl;
    return nullptr;
  };
  if (fstat(descritor, &estado) != 0) {
    return falha("erro ao abrir o arquivo (" + CausaInstancia(errno) + ")");
  }
  if (!S_ISREG(estado.st_mode)) {
    return falha("a instância não é um arquivo regular (" + TipoInstancia(estado.st_mode) + ")");
  }
  const int modo = fcntl(descritor, F_GETFL);
  if (modo < 0 || fcntl(descritor, F_SETFL, modo & ~O_NONBLOCK) != 0) {
    return falha("erro ao abrir o arquivo (" + CausaInstancia(errno) + ")");
  }
  ArquivoInstancia f(fdopen(descritor, "rb"));
  if (!f) {
    return falha(errno == ENOMEM ? "memória insuficiente para abrir o arquivo"
                                 : "erro ao abrir o arquivo (" + CausaInstancia(errno) + ")");
  }
  if (identidade) *identidade = IdentidadeInstancia(estado);
  return f;
}

#endif
