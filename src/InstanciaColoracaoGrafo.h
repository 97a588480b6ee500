#ifndef QUILVAR_INSTANCIACOLORACAOGRAFO_H
#define QUILVAR_INSTANCIACOLORACAOGRAFO_H

// The two readers of the instance file, a graph in the DIMACS edge format.
//
// The first character of a line decides its kind:
// "c" lines are skipped until the first other line, which is the problem line "p %s %d %d";
// every later line is scanned as "e %d %d" and adds an edge when it yields two numbers that
// differ. Fields are scanned as sscanf would scan them (a blank matches any run of white space,
// text after the last field is ignored, a NUL byte ends what a scan sees of its line), but
// numbers are parsed without its undefined behaviour, and a line of any length is scanned as it
// streams in, in memory that does not grow with it.
//
// The instance is read twice, once for its problem line and once for its edges. It must be a
// regular file, and the same file both times: the same device, inode, size and modification
// time, and the same counts on its problem line.
//
// A fault that stops the run is written as one line on standard output, naming the line of the
// file, and the reader returns false; the caller then ends the run without a report.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "ContextoExecucao.h"
#include "Grafo.h"
#include "Memoria.h"

// The lines of a file, numbered from 1, read into a block of fixed size on the heap: a line that
// does not fit in it streams through it. A line can be scanned a byte at a time (Proxima, Atual,
// Avanca), or, when it lies whole in the block, taken as it stands there (ProximaNoBloco). Only
// the true end of the file ends the lines: a read error is kept apart, with its errno, so that no
// reader takes it for the end. The lines read the file ahead of the scan, a block at a time, and
// a stream on a descriptor past its own buffer, so the stream must be unread, and serves one
// LinhasInstancia only.
class LinhasInstancia {
 private:
  std::FILE* fonte;
  int descritor;  // of fonte, or -1 when it has none
  std::size_t capacidade;
  // Not zeroed: only bloco[0, fim) is ever looked at. Null when it could not be had, which
  // reads as a lack of memory at the first line.
  std::unique_ptr<char[]> bloco;
  std::size_t inicio = 0;      // bloco[inicio] is the byte under the scan
  std::size_t fim = 0;         // bloco[0, fim) was read from the file
  std::size_t fimDaLinha = 0;  // the newline of the latest line in bloco, or fim if not there
  bool esgotada = false;       // a read has met the end of the file or an error
  long numero = 0;             // number of the latest line
  int erroLeitura = 0;         // errno of the read that failed, 0 while none
  long linhaDoErro = 0;        // the line that the failed read left unread or incomplete
  bool terminada = true;       // the latest line's newline is behind the scan, or the file ended
  char atual = '\0';           // the byte under the scan; '\0' once the scan of the line is over

  // Reads into bloco[fim, capacidade); false when nothing came. A stream on a descriptor is read
  // by read(2), straight into bloco, past the stream's own buffer; another (a stream in memory,
  // or the failing streams of the tests) by fread.
  bool LeMais() {
    if (esgotada || fim == capacidade) return false;
    if (!bloco) {
      esgotada = true;
      erroLeitura = ENOMEM;
      return false;
    }
    const std::size_t antes = fim;
    if (descritor >= 0) {
      while (fim < capacidade) {
        errno = 0;
        const ssize_t lidos = read(descritor, bloco.get() + fim, capacidade - fim);
        if (lidos > 0) {
          fim += static_cast<std::size_t>(lidos);
        } else if (lidos < 0 && errno == EINTR) {
          continue;
        } else {
          esgotada = true;
          if (lidos < 0) erroLeitura = errno != 0 ? errno : EIO;
          break;
        }
      }
    } else {
      errno = 0;
      const std::size_t lidos = std::fread(bloco.get() + fim, 1, capacidade - fim, fonte);
      if (fim + lidos < capacidade) {
        esgotada = true;
        if (std::ferror(fonte)) erroLeitura = errno != 0 ? errno : EIO;
      }
      fim += lidos;
    }
    return fim > antes;
  }

  // True when a byte is left to scan; reads a new block when the latest one is scanned.
  bool Enche() {
    if (inicio < fim) return true;
    inicio = fim = 0;
    if (LeMais()) return true;
    if (erroLeitura != 0 && linhaDoErro == 0) linhaDoErro = terminada ? numero + 1 : numero;
    return false;
  }

  void AchaFimDaLinha() {
    const void* novaLinha =
        inicio < fim ? std::memchr(bloco.get() + inicio, '\n', fim - inicio) : nullptr;
    fimDaLinha = novaLinha
                     ? static_cast<std::size_t>(static_cast<const char*>(novaLinha) - bloco.get())
                     : fim;
  }

  // The line at inicio goes on past the block: moved to its front, it may fit once the rest is
  // read. Then finds its end again.
  void Recua() {
    if (inicio > 0 && !esgotada) {
      std::memmove(bloco.get(), bloco.get() + inicio, fim - inicio);
      fim -= inicio;
      inicio = 0;
      LeMais();
    }
    AchaFimDaLinha();
  }

  // Puts bloco[inicio] under the scan, reading the next block first when the line goes on past
  // this one. A newline ends the line and is passed; a NUL byte ends the scan, and Proxima
  // skips the rest of the line.
  void Carrega() {
    if (inicio == fim) {
      if (!Enche()) {
        atual = '\0';
        terminada = true;
        return;
      }
      AchaFimDaLinha();
    }
    if (inicio == fimDaLinha) {
      atual = '\0';
      inicio++;
      terminada = true;
      return;
    }
    atual = bloco[inicio];
  }

 public:
  // Reads `arquivo` through a block of `bytes` (ContextoExecucao::blocoDeLeitura: large enough
  // that a read costs little next to scanning what it brought and that nearly every line lies
  // whole in a block; small enough to stay in the cache between the read and the scan; the tests
  // make it small, so that lines cross its blocks).
  LinhasInstancia(std::FILE* arquivo, std::size_t bytes)
      : fonte(arquivo),
        descritor(fileno(arquivo)),
        capacidade(bytes),
        bloco(new (std::nothrow) char[bytes]) {}
  LinhasInstancia(const LinhasInstancia&) = delete;
  LinhasInstancia& operator=(const LinhasInstancia&) = delete;

  // Skips what is left of the latest line and puts the first byte of the next one under the
  // scan. False at the end of the file, or when the next line cannot be read.
  [[nodiscard]] bool Proxima() {
    while (!terminada) {
      if (fimDaLinha < fim) {
        inicio = fimDaLinha + 1;
        break;
      }
      inicio = fim;
      if (!Enche()) break;
      AchaFimDaLinha();
    }
    terminada = true;
    atual = '\0';
    if (!Enche()) return false;
    AchaFimDaLinha();
    if (fimDaLinha == fim) Recua();
    numero++;
    terminada = false;
    Carrega();
    return true;
  }

  // Skips what is left of the latest line and, when the next one lies whole in the block with
  // its newline, takes it: returns its first byte, and the line is over for the scan. Else
  // nullptr, and nothing is taken: Proxima then reads that line, or finds the end of the file.
  [[nodiscard]] const char* ProximaNoBloco() {
    if (!terminada) {
      if (fimDaLinha == fim) return nullptr;
      inicio = fimDaLinha + 1;
      terminada = true;
      atual = '\0';
    }
    const void* novaLinha =
        inicio < fim ? std::memchr(bloco.get() + inicio, '\n', fim - inicio) : nullptr;
    if (novaLinha == nullptr) {
      Recua();
      if (fimDaLinha == fim) return nullptr;
      novaLinha = bloco.get() + fimDaLinha;
    }
    const char* linha = bloco.get() + inicio;
    inicio = static_cast<std::size_t>(static_cast<const char*>(novaLinha) - bloco.get()) + 1;
    numero++;
    return linha;
  }

  // The byte under the scan, '\0' when the scan of the line is over.
  char Atual() const { return atual; }
  // Moves the scan to the next byte of the line.
  void Avanca() {
    if (atual == '\0') return;
    if (++inicio < fimDaLinha) {
      atual = bloco[inicio];
      return;
    }
    Carrega();
  }

  long Numero() const { return numero; }
  // A read has failed, and no line after it can be read.
  bool FalhouLeitura() const { return linhaDoErro != 0; }
  // The scan of the latest line has met a read error: the line was not read whole.
  bool LinhaIncompleta() const { return linhaDoErro != 0 && linhaDoErro == numero; }
  int ErroLeitura() const { return erroLeitura; }
  long LinhaDoErro() const { return linhaDoErro; }
};

// A scan over the text of a string, up to its NUL, as LinhasInstancia scans a line.
struct TextoInstancia {
  const char* p;
  char Atual() const { return *p; }
  void Avanca() {
    if (*p != '\0') p++;
  }
};

// One "%d" field of a line.
struct NumeroInstancia {
  static constexpr std::size_t mostrado = 24;  // characters of the text kept for messages

  long long valor = 0;  // saturated far outside int when the text is longer
  bool cabeEmInt = false;
  char escrito[mostrado] = {};  // the sign and the first digits as written
  std::size_t tamanho = 0;      // characters in escrito
  bool cortado = false;         // more digits followed than escrito holds

  // The number as written, for messages: "..." after the first characters of a longer one.
  std::string Texto() const { return std::string(escrito, tamanho) + (cortado ? "..." : ""); }
};

// A number is read up to this, then stays: far outside int, and far from overflowing.
inline constexpr long long tetoNumeroInstancia = 1LL << 40;

inline bool EspacoInstancia(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Leitura>
void PulaEspacosInstancia(Leitura& leitura) {
  while (EspacoInstancia(leitura.Atual())) leitura.Avanca();
}

// Scans an optionally signed decimal integer, of any length, after any white space, as "%d"
// does. Returns false when no digit follows; the scan then stands past the white space, and
// past a sign if there is one.
template <typename Leitura>
[[nodiscard]] bool LeNumeroDe(Leitura& leitura, NumeroInstancia& numero) {
  PulaEspacosInstancia(leitura);
  // Kept in the number itself rather than in a string: an edge line is two numbers, and a
  // string for each would cost more than reading them.
  constexpr std::size_t mostrado = NumeroInstancia::mostrado;
  char* const texto = numero.escrito;
  std::size_t tamanho = 0;
  const char sinal = leitura.Atual();
  const bool negativo = sinal == '-';
  if (sinal == '-' || sinal == '+') {
    texto[tamanho++] = sinal;
    leitura.Avanca();
  }
  if (leitura.Atual() < '0' || leitura.Atual() > '9') return false;
  long long valor = 0;
  bool cortado = false;
  for (char c = leitura.Atual(); c >= '0' && c <= '9'; leitura.Avanca(), c = leitura.Atual()) {
    if (valor < tetoNumeroInstancia) valor = valor * 10 + (c - '0');
    if (tamanho < mostrado) {
      texto[tamanho++] = c;
    } else {
      cortado = true;
    }
  }
  numero.valor = negativo ? -valor : valor;
  numero.cabeEmInt = numero.valor >= INT_MIN && numero.valor <= INT_MAX;
  numero.tamanho = tamanho;
  numero.cortado = cortado;
  return true;
}

// LeNumeroDe over a string; when no digit follows, p is left past the white space only.
inline bool LeNumeroInstancia(const char*& p, NumeroInstancia& numero) {
  TextoInstancia texto{p};
  PulaEspacosInstancia(texto);
  p = texto.p;
  if (!LeNumeroDe(texto, numero)) return false;
  p = texto.p;
  return true;
}

// A scan over a line that lies whole in the block, up to its newline, as LinhasInstancia scans
// it.
struct LinhaNoBloco {
  const char* p;
  char Atual() const { return *p == '\n' ? '\0' : *p; }
  void Avanca() {
    if (Atual() != '\0') p++;
  }
};

// The blanks of EspacoInstancia but the newline, which ends a line that lies whole in the block.
inline bool EspacoNaLinha(char c) {
  return c == ' ' || (static_cast<unsigned char>(c - '\t') <= '\r' - '\t' && c != '\n');
}

// LeNumeroDe over a line that lies whole in the block, for the value alone: the same fields,
// the same saturation, without the text, which LeNumeroDe over a LinhaNoBloco from `texto`
// gives again when a message needs it. Returns false when no digit follows; `p` is then left
// where LeNumeroDe leaves its scan, else past the digits, and `texto` at the sign or the first
// digit.
inline bool LeValorNoBloco(const char*& p, long long& valor, const char*& texto) {
  while (EspacoNaLinha(*p)) p++;
  texto = p;
  const bool negativo = *p == '-';
  if (*p == '-' || *p == '+') p++;
  unsigned digito = static_cast<unsigned char>(*p) - unsigned{'0'};
  if (digito > 9) return false;
  long long v = 0;
  do {
    if (v < tetoNumeroInstancia) v = v * 10 + digito;
    digito = static_cast<unsigned char>(*++p) - unsigned{'0'};
  } while (digito <= 9);
  valor = negativo ? -v : v;
  return true;
}

struct FechaArquivoInstancia {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ArquivoInstancia = std::unique_ptr<std::FILE, FechaArquivoInstancia>;

// What tells one file from another, or from itself once written: a file put in its place
// changes the device or the inode, and a write changes the size, the modification time or the
// change time. The change time cannot be put back as the modification time can (touch -r,
// cp -p), but where timestamps are coarse a write within the same second keeps both:
// VigiaInstancia watches for that.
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
// a write is seen whatever the resolution of the file system's timestamps. Without inotify (no
// watches left, a kernel without it) there is no watch, and the identity alone tells.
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

inline bool FalhaInstancia(long linha, const std::string& falha) {
  std::cout << "linha " << linha << ": " << falha << std::endl;
  return false;
}

// The line that a failed read left unread or incomplete could not be read.
inline bool FalhaLeituraInstancia(const LinhasInstancia& linhas) {
  const int erro = linhas.ErroLeitura();
  if (erro == ENOMEM)
    return FalhaInstancia(linhas.LinhaDoErro(), "memória insuficiente para a linha");
  return FalhaInstancia(linhas.LinhaDoErro(),
                        "erro de leitura do arquivo (" + CausaInstancia(erro) + ")");
}

inline bool MudouInstancia() {
  std::cout << "o arquivo mudou durante a leitura" << std::endl;
  return false;
}

// Reads up to the first line that is not a comment; false at the end of the file.
[[nodiscard]] inline bool PulaComentariosInstancia(LinhasInstancia& linhas) {
  while (linhas.Proxima()) {
    if (linhas.Atual() != 'c') return true;
  }
  return false;
}

// The counts of a problem line.
struct ProblemaInstancia {
  long long vertices = 0;
  bool temArestas = false;
  long long arestas = 0;
  bool operator==(const ProblemaInstancia&) const = default;
};

// Scans the problem line, the first line that is not a comment, into `problema`. False when
// there is none or it is refused; `falha` then says why, for "linha <linha>: <falha>", unless
// the file could not be read (FalhouLeitura).
[[nodiscard]] inline bool LeProblemaInstancia(LinhasInstancia& linhas, ProblemaInstancia& problema,
                                              long& linha, std::string& falha) {
  const bool achada = PulaComentariosInstancia(linhas);
  linha = linhas.Numero();
  if (!achada) {
    linha++;
    falha = "fim do arquivo sem a linha de problema \"p formato vértices arestas\"";
    return false;
  }
  if (linhas.Atual() != 'p') {
    falha = "esperada a linha de problema \"p formato vértices arestas\"";
    return false;
  }
  linhas.Avanca();
  PulaEspacosInstancia(linhas);
  bool temFormato = false;  // the word is never examined
  for (; linhas.Atual() != '\0' && !EspacoInstancia(linhas.Atual()); linhas.Avanca()) {
    temFormato = true;
  }
  NumeroInstancia vertices, arestas;
  if (!temFormato || !LeNumeroDe(linhas, vertices)) {
    falha = "linha de problema sem o número de vértices";
    return false;
  }
  if (!vertices.cabeEmInt) {
    falha = "número de vértices " + vertices.Texto() + " não cabe em um int";
    return false;
  }
  if (vertices.valor <= 0) {
    falha = "número de vértices " + vertices.Texto() + " não é positivo";
    return false;
  }
  problema.vertices = vertices.valor;
  problema.temArestas = LeNumeroDe(linhas, arestas);
  if (problema.temArestas && !arestas.cabeEmInt) {
    falha = "número de arestas " + arestas.Texto() + " não cabe em um int";
    return false;
  }
  problema.arestas = problema.temArestas ? arestas.valor : 0;
  return true;
}

// Reads the problem line into `problema` and its counts into numVertice and numAresta, after
// comparing what the vertices will take with the memory left.
[[nodiscard]] inline bool LeCabecalhoInstancia(std::FILE* arquivo, int& numVertice, int& numAresta,
                                               ProblemaInstancia& problema,
                                               const ContextoExecucao& contexto) {
  LinhasInstancia linhas(arquivo, contexto.blocoDeLeitura);
  long numero = 0;
  std::string falha;
  const bool lido = LeProblemaInstancia(linhas, problema, numero, falha);
  if (linhas.FalhouLeitura() && (!lido || linhas.LinhaIncompleta())) {
    return FalhaLeituraInstancia(linhas);
  }
  if (!lido) return FalhaInstancia(numero, falha);
  // The room as the run's account will have it, less its folga.
  const std::size_t necessaria = MenorNecessidade(static_cast<int>(problema.vertices));
  const OrcamentoMemoria sala(contexto.memoriaDisponivel());
  if (!sala.Cabe(necessaria)) {
    return FalhaInstancia(numero, sala.Falta(necessaria, std::to_string(problema.vertices) +
                                                             " vértices precisam de"));
  }
  numVertice = static_cast<int>(problema.vertices);
  if (problema.temArestas) numAresta = static_cast<int>(problema.arestas);
  return true;
}

[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    std::FILE* arquivo, int& numVertice, int& numAresta,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  ProblemaInstancia problema;
  return LeCabecalhoInstancia(arquivo, numVertice, numAresta, problema, contexto);
}

// Reads the edge lines into G. Everything that reading and the colouring add to the graph built
// by the caller must fit in G's memory budget: each edge line, with its part of the sort that
// follows, is weighed before it is kept, and the rest by FechaGrafoInstancia. With
// `esperado`, the first line that is not a comment must be the problem line with those counts;
// without it, that line is skipped, whatever it is.
[[nodiscard]] inline bool LeArestasInstancia(std::FILE* arquivo, Grafo& G,
                                             const ProblemaInstancia* esperado = nullptr) {
  const CobrancaMemoria bloco(
      &G.Conta(), OrcamentoMemoria::Mapeados(G.Contexto().blocoDeLeitura, Mapa::pequenas),
      "a leitura das arestas");
  LinhasInstancia linhas(arquivo, G.Contexto().blocoDeLeitura);
  const int n = G.Vista().numVertice;
  auto foraDoIntervalo = [&](const NumeroInstancia& vertice) {
    if (linhas.LinhaIncompleta()) return FalhaLeituraInstancia(linhas);
    return FalhaInstancia(linhas.Numero(),
                          "vértice " + vertice.Texto() + " fora de 1.." + std::to_string(n));
  };
  auto valido = [&](const NumeroInstancia& vertice) {
    return vertice.cabeEmInt && vertice.valor >= 1 && vertice.valor <= n;
  };
  bool comeca;  // a line ended the comments; it is not an edge
  if (esperado) {
    ProblemaInstancia problema;
    long linha = 0;
    std::string falha;
    comeca = LeProblemaInstancia(linhas, problema, linha, falha);
    if (linhas.FalhouLeitura() && (!comeca || linhas.LinhaIncompleta())) {
      return FalhaLeituraInstancia(linhas);
    }
    if (!comeca || problema != *esperado) return MudouInstancia();
  } else {
    comeca = PulaComentariosInstancia(linhas);
  }
  // Every edge line is weighed, with its part of the rest of the run, before it is kept: the
  // room does not change while they are read, so the count that fits is worked out once.
  const std::size_t cabem = G.ArestasQueCabem();
  std::size_t arestas = 0;
  // The number of a line that lies whole in the block, whose text begins at `texto`, for its
  // message.
  auto numeroNoBloco = [](const char* texto) {
    LinhaNoBloco linha{texto};
    NumeroInstancia numero;
    (void)LeNumeroDe(linha, numero);
    return numero;
  };
  while (comeca) {
    long long v, w;  // the two numbers of an edge line, in range
    // Nearly every line lies whole in the block, and is scanned there as it stands; the rest
    // stream through the block a byte at a time. Both scans follow the same rules.
    if (const char* p = linhas.ProximaNoBloco()) {
      if (*p++ != 'e') continue;
      const char *textoV, *textoW;
      if (!LeValorNoBloco(p, v, textoV)) continue;
      if (v < INT_MIN || v > INT_MAX) return foraDoIntervalo(numeroNoBloco(textoV));
      if (!LeValorNoBloco(p, w, textoW)) continue;
      if (v < 1 || v > n) return foraDoIntervalo(numeroNoBloco(textoV));
      if (w < 1 || w > n) return foraDoIntervalo(numeroNoBloco(textoW));
    } else {
      if (!linhas.Proxima()) break;
      if (linhas.Atual() != 'e') continue;
      linhas.Avanca();
      NumeroInstancia primeiro, segundo;
      if (!LeNumeroDe(linhas, primeiro)) continue;
      if (!primeiro.cabeEmInt) return foraDoIntervalo(primeiro);
      if (!LeNumeroDe(linhas, segundo)) continue;
      if (!valido(primeiro)) return foraDoIntervalo(primeiro);
      if (!valido(segundo)) return foraDoIntervalo(segundo);
      v = primeiro.valor;
      w = segundo.valor;
    }
    if (v == w) continue;
    if (arestas == cabem) {
      return FalhaInstancia(
          linhas.Numero(),
          G.Orcamento().Falta(G.BytesDoResto(1), "as arestas lidas até aqui precisam de"));
    }
    G.AdicionaAresta(static_cast<int>(v), static_cast<int>(w));
    arestas++;
  }
  if (linhas.FalhouLeitura()) return FalhaLeituraInstancia(linhas);
  return true;
}

// Reading is over: sorts the edges into rows, once that is known to fit in G's budget, and
// fixes the colour bound once the search's least tables are known to fit beside the rows.
[[nodiscard]] inline bool FechaGrafoInstancia(Grafo& G) {
  const int n = G.Vista().numVertice;
  if (const std::size_t ordenacao = G.BytesDaConsolidacao(); !G.Orcamento().Cabe(ordenacao)) {
    std::cout << G.Orcamento().Falta(ordenacao, "ordenar as arestas lidas precisa de") << std::endl;
    return false;
  }
  if (const int cheio = G.ConsolidaArestas(); cheio >= 0) {
    std::cout << "vértice " << cheio + 1 << " com mais de " << INT_MAX << " arestas" << std::endl;
    return false;
  }
  if (const int vizinhos = G.CalculaLimiteSuperiorColoracao() - 1;
      vizinhos > maisVizinhosDistintos) {
    std::cout << "um vértice tem " << vizinhos << " vizinhos distintos, mais que os "
              << maisVizinhosDistintos << " que a busca comporta" << std::endl;
    return false;
  }
  if (const std::size_t resto = G.BytesDoResto(); !G.Orcamento().Cabe(resto)) {
    std::cout << G.Orcamento().Falta(resto, "o grafo de " + std::to_string(n) + " vértices e " +
                                                std::to_string(G.CalculaLimiteSuperiorColoracao()) +
                                                " cores possíveis precisa de")
              << std::endl;
    return false;
  }
  G.AtualizaMaiorCor();
  return true;
}

// Before the first edge line, the room taken again from what the process can take now: false,
// after its message, when the rest of the run on the vertices alone does not fit.
[[nodiscard]] inline bool OrcamentoInstancia(Grafo& G) {
  if (G.FixaOrcamento(G.Contexto().memoriaDisponivel())) return true;
  std::cout << G.Orcamento().Falta(G.BytesDoResto(),
                                   std::to_string(G.Vista().numVertice) + " vértices precisam de")
            << std::endl;
  return false;
}

[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(std::FILE* arquivo, Grafo& G) {
  return OrcamentoInstancia(G) && LeArestasInstancia(arquivo, G) && FechaGrafoInstancia(G);
}

// The instance between its two reads: the file that the header reader opened, held open until
// the edges are read from it too, its identity and problem line as they were, and a watch for
// writes made before the first read. So the edge reader reads the very file that the header
// reader read, and knows whether it is still the file at the path and what it was.
struct InstanciaAberta {
  ArquivoInstancia arquivo;
  IdentidadeInstancia identidade;
  ProblemaInstancia problema;
  VigiaInstancia vigia;
};

// Reads the counts of the problem line, and holds the file open in `instancia` for the edge
// reader. False, after its message, when the file cannot be opened or holds no usable problem
// line; the counts are then left as they were.
[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    const char* arquivo, int& numVertice, int& numAresta, InstanciaAberta& instancia,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  instancia = InstanciaAberta();
  ArquivoInstancia f = AbreArquivoInstancia(arquivo, &instancia.identidade);
  if (!f) return false;
  instancia.vigia = VigiaInstancia(fileno(f.get()));
  if (!LeCabecalhoInstancia(f.get(), numVertice, numAresta, instancia.problema, contexto)) {
    return false;
  }
  instancia.arquivo = std::move(f);
  return true;
}

// The same, for a caller that reads the header alone.
[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    const char* arquivo, int& numVertice, int& numAresta,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  InstanciaAberta instancia;
  return LeCabecalhoInstanciaColoracaoGrafo(arquivo, numVertice, numAresta, instancia, contexto);
}

// Reads every edge line into G, built for the vertex count of the problem line, without
// sorting them yet (FechaGrafoInstancia). False, after its message, on the first fault. The
// edges are read again from the file that the header reader holds in `instancia`, which must
// still be the file at the path, unwritten since before the header was read and until the end
// of its edges, with the same problem line.
[[nodiscard]] inline bool LeArestasDaInstancia(const char* arquivo, Grafo& G,
                                               InstanciaAberta& instancia) {
  IdentidadeInstancia identidade;
  if (!AbreArquivoInstancia(arquivo, &identidade)) return false;
  std::FILE* f = instancia.arquivo.get();
  struct stat estado;
  auto mudou = [&] {
    return instancia.vigia.Escrito() || fstat(fileno(f), &estado) != 0 ||
           IdentidadeInstancia(estado) != instancia.identidade;
  };
  if (f == nullptr || identidade != instancia.identidade || mudou()) return MudouInstancia();
  if (std::fseek(f, 0, SEEK_SET) != 0) {
    return FalhaInstancia(1, "erro de leitura do arquivo (" + CausaInstancia(errno) + ")");
  }
  if (!OrcamentoInstancia(G) || !LeArestasInstancia(f, G, &instancia.problema)) return false;
  if (mudou()) return MudouInstancia();
  instancia.vigia.Encerra();
  return true;
}

// Reads every edge line into G as LeArestasDaInstancia does, then sorts them into rows and fixes
// its colour bound.
[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(const char* arquivo, Grafo& G,
                                                           InstanciaAberta& instancia) {
  return LeArestasDaInstancia(arquivo, G, instancia) && FechaGrafoInstancia(G);
}

// Reads every edge line of the file at `arquivo` into G, with no header read before it: the
// first line that is not a comment is skipped, whatever it is.
[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(const char* arquivo, Grafo& G) {
  ArquivoInstancia f = AbreArquivoInstancia(arquivo);
  return f && LeArquivoInstanciaColoracaoGrafo(f.get(), G);
}

#endif
