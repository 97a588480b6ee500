// Measured runs of one instance file, as the program makes them, with the clock pinned to given
// seconds, and the figures of each run on one line:
//   medida <file> <second>... [oraculo] [--coloracao FILE | --coloracoes DIR]
//   medida --necessidade <file>
//   medida --help
// The file is read and its graph built once; then each second, in the order given, is run in a
// child forked from that state, whose clock is pinned to the second: its colouring, its
// figures and its colouring file are those of a process started afresh for that second alone.
// The parent flushes its streams before each fork and waits for the child, which prints its
// line and ends by _exit. A child that fails or is killed ends medida with one line on
// standard error that names the second and the cause (the child's own message, or "killed by
// SIGKILL", "status 3"), status 1, and the later seconds are not run. A child dies with the
// parent (PR_SET_PDEATHSIG, SIGTERM, checked against a parent that ended before it was set).
// With "oraculo" the search values its moves by the straightforward evaluation of the tests.
// With "--coloracao FILE" (one second only) the best colouring of the run (what the graph's cor
// holds after the search) is written to FILE; with "--coloracoes DIR", that of each run to
// DIR/<second>.txt, the second as a plain decimal ("007" writes 7.txt). One line "v c" per
// vertex, v from 1 to n as in the instance file and c its colour from 0. A colouring is written
// under a temporary name in the target's folder (.medida-XXXXXX) and renamed onto the target
// only once whole and closed; a failure removes the temporary file and ends the run with one
// line and status 1, before its figures; a catchable signal that ends the run while the file is
// written (HUP INT QUIT ABRT USR1 USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF IO PWR SYS, those
// not ignored) removes it too, so that neither a part of a file nor a temporary file is left. A
// target that is the instance file itself (the same device and inode) is refused before
// anything is read. Writing it is in none of the times. Figures that cannot be written end the
// run with one line and status 1. A wrong command line gets one line that names the fault and
// status 2; --help prints the usage on standard output. The program's own readers say why a
// file is refused on standard output, in their words, with status 1.
// With "--necessidade FILE" only the file's problem line is read, by the program's own header
// reader, and one line "NEED ROOM" is printed, in bytes: what a run on that graph needs at its
// peak (NecessidadeDoCabecalho, the edge count of the problem line taken as its edge lines, 0
// where it gives none or a negative one, or the most lines that the file's size allows where
// that count cannot account for the size) and what this process can take now (the context's
// memory probe), for a scheduler that starts runs side by side only while their needs fit
// together in the room. A header that the reader refuses gets the reader's own line and
// status 1, as a run would.
// Prints, separated by blanks:
//   vertices edges colour_bound initial_colours colours objective conflicts improvements
//   iterations read_ms build_ms initial_ms search_ms colouring_ms report_ms teardown_ms
//   evaluations_per_s peak_rss_kib process_ms
// colouring_ms is what "Tempo: " reports: the initial colouring (initial_ms, up to the first
// scan of the search) and the search. Evaluations count n x (colour bound - 1) moves per
// iteration over colouring_ms. peak_rss_kib is the larger of the parent's peak before the fork
// (the reading and building) and the child's own, as one process's peak would be. process_ms
// is the wall time that a process of its own would have taken: from the start of main to the
// graph built, plus the run's own time from its fork to its line.

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ContextoExecucao.h"
#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "MemoriaGrafo.h"
#include "Timer.h"
#include "oraculo.h"

namespace {

using Relogio = std::chrono::steady_clock;

double Ms(Relogio::time_point de, Relogio::time_point ate) {
  return std::chrono::duration<double, std::milli>(ate - de).count();
}

// True when both paths name one file that exists (a link to it included).
bool MesmoArquivo(const char* a, const char* b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The signals that end a process and that it can catch; while a colouring is written, each that
// is not ignored removes the temporary file before it ends the run.
constexpr int kSinais[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGABRT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                           SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr std::size_t kQuantosSinais = sizeof kSinais / sizeof kSinais[0];

// The temporary file being written, for the handler; set and cleared with the signals blocked.
char temporario[4096];
volatile std::sig_atomic_t comTemporario = 0;

// Removes the temporary file, then ends the process by the same signal, by its default action.
// Only async-signal-safe calls.
void ApagaTemporario(int sinal) {
  if (comTemporario != 0) unlink(temporario);
  struct sigaction padrao {};
  padrao.sa_handler = SIG_DFL;
  sigemptyset(&padrao.sa_mask);
  sigaction(sinal, &padrao, nullptr);
  sigset_t esse;
  sigemptyset(&esse);
  sigaddset(&esse, sinal);
  raise(sinal);
  sigprocmask(SIG_UNBLOCK, &esse, nullptr);
}

// The handlers of kSinais, in place from its making to its end, where each signal was not
// ignored; and the blocking of those signals, by Bloqueia and Libera, around the moments when
// the temporary file comes and goes.
class VigiaDeSinais {
 public:
  VigiaDeSinais() {
    sigemptyset(&sinais);
    for (int s : kSinais) sigaddset(&sinais, s);
    Bloqueia();
    struct sigaction acao {};
    acao.sa_handler = ApagaTemporario;
    acao.sa_mask = sinais;
    for (std::size_t i = 0; i < kQuantosSinais; i++) {
      sigaction(kSinais[i], nullptr, &antigas[i]);
      if (antigas[i].sa_handler != SIG_IGN) sigaction(kSinais[i], &acao, nullptr);
    }
    Libera();
  }
  ~VigiaDeSinais() {
    Bloqueia();
    for (std::size_t i = 0; i < kQuantosSinais; i++) sigaction(kSinais[i], &antigas[i], nullptr);
    Libera();
  }
  VigiaDeSinais(const VigiaDeSinais&) = delete;
  VigiaDeSinais& operator=(const VigiaDeSinais&) = delete;
  void Bloqueia() { sigprocmask(SIG_BLOCK, &sinais, &mascara); }
  void Libera() { sigprocmask(SIG_SETMASK, &mascara, nullptr); }

 private:
  sigset_t sinais;
  sigset_t mascara;  // the mask before the latest Bloqueia
  struct sigaction antigas[kQuantosSinais];
};

// The folder of a path, for its temporary file: "." for a bare name.
std::string Pasta(const std::string& caminho) {
  const std::size_t barra = caminho.rfind('/');
  if (barra == std::string::npos) return ".";
  if (barra == 0) return "/";
  return caminho.substr(0, barra);
}

// Writes cor to `destino`, one line "v c" per vertex, v from 1, under a temporary name in its
// folder renamed onto it once whole and closed. Empty when done, else the message that names the
// file and the cause: the temporary file cannot be made, a line cannot be written, the close
// fails (a full disk may show only there) or the rename does; the temporary file is then gone.
std::string EscreveColoracao(const std::string& destino, const ArranjoGrande<int>& cor,
                             mode_t modo) {
  VigiaDeSinais vigia;
  int erro = 0;
  std::FILE* f = nullptr;
  const std::string modelo = Pasta(destino) + "/.medida-XXXXXX";
  vigia.Bloqueia();
  if (modelo.size() >= sizeof temporario) {
    erro = ENAMETOOLONG;
  } else {
    std::memcpy(temporario, modelo.c_str(), modelo.size() + 1);
    const int fd = mkostemp(temporario, O_CLOEXEC);
    if (fd < 0) {
      erro = errno;
    } else {
      comTemporario = 1;
      if (fchmod(fd, modo) != 0 || (f = fdopen(fd, "w")) == nullptr) {
        erro = errno != 0 ? errno : EIO;
        close(fd);
      }
    }
  }
  vigia.Libera();
  if (f != nullptr) {
    std::setvbuf(f, nullptr, _IOFBF, std::size_t{1} << 20);
    for (std::size_t v = 0; erro == 0 && v < cor.size(); v++) {
      if (std::fprintf(f, "%zu %d\n", v + 1, cor[v]) < 0) erro = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(f) != 0 && erro == 0) erro = errno != 0 ? errno : EIO;
  }
  vigia.Bloqueia();
  if (erro == 0 && std::rename(temporario, destino.c_str()) != 0) erro = errno;
  if (erro != 0 && comTemporario != 0) unlink(temporario);
  comTemporario = 0;
  vigia.Libera();
  if (erro == 0) return "";
  return "colouring not written to " + destino + ": " + std::strerror(erro);
}

// The usage text that --help prints on standard output.
const char* const textoDeUso =
    "usage: medida FILE SECOND... [oraculo] [--coloracao FILE | --coloracoes DIR]\n"
    "       medida --necessidade FILE\n"
    "Reads the instance FILE and builds its graph once, then colours it once for each SECOND,\n"
    "in the order given, each in a process of its own forked from the graph built, with the\n"
    "clock pinned to that second, and prints one line per run of 19 figures: vertices edges\n"
    "colour_bound initial_colours colours objective conflicts improvements iterations read_ms\n"
    "build_ms initial_ms search_ms colouring_ms report_ms teardown_ms evaluations_per_s\n"
    "peak_rss_kib process_ms (what a process of its own would have taken: the reading and\n"
    "building, and the run). A run that fails ends medida with one line, status 1.\n"
    "  SECOND             a whole number: decimal digits, a leading '-' allowed\n"
    "  oraculo            the search values its moves by the straightforward evaluation of the\n"
    "                     tests\n"
    "  --coloracao FILE   write the run's best colouring to FILE, one line \"v c\" per vertex\n"
    "                     (one SECOND only)\n"
    "  --coloracoes DIR   write each run's best colouring to DIR/SECOND.txt\n"
    "  --necessidade FILE read only the problem line of FILE and print one line NEED ROOM, in\n"
    "                     bytes: what a run on its graph needs at its peak, from the counts of\n"
    "                     that line, and what this process can take now\n"
    "  -h, --help         print this text\n";

// What the command line asks for.
struct Pedido {
  const char* arquivo = nullptr;
  std::vector<std::time_t> segundos;
  bool oraculo = false;
  const char* coloracao = nullptr;    // --coloracao FILE
  const char* coloracoes = nullptr;   // --coloracoes DIR
  const char* necessidade = nullptr;  // --necessidade FILE, which goes alone
};

// A second: an optional '-', then decimal digits only, within the range of time_t.
bool LeSegundo(const char* texto, std::time_t& segundo) {
  const char* digitos = texto + (*texto == '-' ? 1 : 0);
  if (*digitos == '\0') return false;
  for (const char* c = digitos; *c != '\0'; c++) {
    if (*c < '0' || *c > '9') return false;
  }
  errno = 0;
  char* fim = nullptr;
  const long long valor = std::strtoll(texto, &fim, 10);
  static_assert(sizeof(std::time_t) >= sizeof(long long), "a second as long long fits time_t");
  segundo = static_cast<std::time_t>(valor);
  return errno == 0 && *fim == '\0';
}

// Reads the command line into `p`; empty when it is sound, else the fault, in a few words.
std::string LePedido(int argc, char** argv, Pedido& p) {
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--coloracao" || a == "--coloracoes") {
      if (i + 1 == argc) return a + " needs " + (a == "--coloracao" ? "a file" : "a folder");
      const char*& alvo = a == "--coloracao" ? p.coloracao : p.coloracoes;
      if (alvo != nullptr) return a + " given twice";
      alvo = argv[++i];
    } else if (a == "--necessidade") {
      if (i + 1 == argc) return a + " needs a file";
      if (p.necessidade != nullptr) return a + " given twice";
      p.necessidade = argv[++i];
    } else if (a == "-h" || a == "--help") {
      return a + " goes alone";
    } else if (a.size() > 1 && a[0] == '-' && (a[1] < '0' || a[1] > '9')) {
      return "unknown option '" + a + "'";
    } else if (p.arquivo == nullptr) {
      p.arquivo = argv[i];
    } else if (a == "oraculo") {
      if (p.oraculo) return "oraculo given twice";
      p.oraculo = true;
    } else {
      std::time_t s = 0;
      if (!LeSegundo(argv[i], s)) return "second '" + a + "' is not a whole number";
      p.segundos.push_back(s);
    }
  }
  if (p.necessidade != nullptr) {
    if (p.arquivo != nullptr || p.coloracao != nullptr || p.coloracoes != nullptr) {
      return "--necessidade takes its file alone";
    }
    return "";
  }
  if (p.arquivo == nullptr) return "no instance file given";
  if (p.segundos.empty()) return "no second given";
  if (p.coloracao != nullptr && p.coloracoes != nullptr) {
    return "--coloracao and --coloracoes together";
  }
  if (p.coloracao != nullptr && p.segundos.size() > 1) {
    return "--coloracao takes one second only; --coloracoes DIR takes several";
  }
  return "";
}

// What a child has to say of its failure, through a pipe to the parent: one line.
void Conta(int canal, std::string mensagem) {
  std::replace(mensagem.begin(), mensagem.end(), '\n', ' ');
  const char* p = mensagem.data();
  std::size_t falta = mensagem.size();
  while (falta > 0) {
    const ssize_t escritos = write(canal, p, falta);
    if (escritos < 0 && errno == EINTR) continue;
    if (escritos <= 0) break;
    p += escritos;
    falta -= static_cast<std::size_t>(escritos);
  }
}

// The run of one second in the forked child, on the graph built, its clock already pinned; the
// status of the child, after its line, or after its message to `canal`.
int Corrida(std::optional<Grafo>& g, const Pedido& pedido, const char* destino, mode_t modo,
            double leituraMs, double construcaoMs, double comumMs, long picoDoPai,
            Relogio::time_point garfo, int canal) {
  std::ostringstream descarte;  // the improving values and the report are not the figures
  std::streambuf* cout = std::cout.rdbuf(descarte.rdbuf());
  Timer colorir, inicial;
  int coresIniciais = -1, melhorias = 0;
  colorir.start();
  inicial.start();
  g->ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
    if (iter == 1) {
      inicial.stop();
      coresIniciais = g->Vista().kcoloracao;
    }
    if (pedido.oraculo) {
      MelhorVizinhoOraculo(*g, s, v, c, fo, iter);
    } else {
      g->MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    }
    if (v >= 0 && fo < g->Vista().foStar) melhorias++;
  });
  colorir.stop();
  Timer relatorio;
  relatorio.start();
  g->ImprimeFuncaoObjetivo();
  const int conflitos = g->CalculaConflito();
  relatorio.stop();
  std::cout.rdbuf(cout);
  const VistaGrafo vista = g->Vista();
  if (destino != nullptr) {
    const std::string falha = EscreveColoracao(destino, vista.cor, modo);
    if (!falha.empty()) {
      Conta(canal, falha);
      return 1;
    }
  }

  const double ms = colorir.getElapsedTimeInMilliSec();
  const double avaliacoes =
      static_cast<double>(vista.iteracoes) * vista.numVertice * (vista.maiorCor - 1);
  std::ostringstream linha;
  linha << vista.numVertice << ' ' << vista.plana.vizinhos.size() / 2 << ' ' << vista.maiorCor
        << ' ' << coresIniciais << ' ' << vista.kcoloracao << ' ' << vista.foStar << ' '
        << conflitos << ' ' << melhorias << ' ' << vista.iteracoes << ' ' << leituraMs << ' '
        << construcaoMs << ' ' << inicial.getElapsedTimeInMilliSec() << ' '
        << ms - inicial.getElapsedTimeInMilliSec() << ' ' << ms << ' '
        << relatorio.getElapsedTimeInMilliSec();
  Timer desmonte;
  desmonte.start();
  g.reset();
  desmonte.stop();
  rusage uso;
  getrusage(RUSAGE_SELF, &uso);
  const double processoMs = comumMs + Ms(garfo, Relogio::now());
  errno = 0;
  if (!(std::cout << linha.str() << ' ' << desmonte.getElapsedTimeInMilliSec() << ' '
                  << avaliacoes / (ms / 1000.0) << ' ' << std::max(picoDoPai, uso.ru_maxrss) << ' '
                  << processoMs << std::endl)) {
    Conta(canal, std::string("figures not written: ") + std::strerror(errno != 0 ? errno : EIO));
    return 1;
  }
  return 0;
}

// The child's run of a second, its status, with what the program says of a lack of memory or
// a fault, as it says it, sent to the parent.
int CorridaProtegida(std::optional<Grafo>& g, const Pedido& pedido, const char* destino,
                     mode_t modo, double leituraMs, double construcaoMs, double comumMs,
                     long picoDoPai, Relogio::time_point garfo, int canal) {
  const int vertices = g->Vista().numVertice;
  std::streambuf* cout = std::cout.rdbuf();
  std::string falha;
  try {
    return Corrida(g, pedido, destino, modo, leituraMs, construcaoMs, comumMs, picoDoPai, garfo,
                   canal);
  } catch (const MemoriaInsuficiente& falta) {
    falha = falta.what();
  } catch (const std::bad_alloc&) {
    falha = "memória insuficiente para o grafo de " + std::to_string(vertices) + " vértices";
  } catch (const EstadoDivergente& divergencia) {
    falha = std::string("estado da busca divergente na ") + divergencia.what();
  } catch (const std::exception& erro) {
    falha = std::string("erro interno: ") + erro.what();
  }
  std::cout.rdbuf(cout);
  Conta(canal, falha);
  return 1;
}

// The signal's name, "SIGKILL", or its number.
std::string NomeDoSinal(int sinal) {
  if (sinal == SIGIO) return "SIGIO";  // the C library calls it POLL, its other name
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  if (const char* nome = sigabbrev_np(sinal)) return std::string("SIG") + nome;
#endif
  return "signal " + std::to_string(sinal);
}

// Reads what the child sent until it closes its end; the text, at most 4 KiB of it.
std::string Escuta(int canal) {
  std::string texto;
  char bloco[512];
  for (;;) {
    const ssize_t lidos = read(canal, bloco, sizeof bloco);
    if (lidos < 0 && errno == EINTR) continue;
    if (lidos <= 0) break;
    if (texto.size() < 4096) texto.append(bloco, static_cast<std::size_t>(lidos));
  }
  return texto;
}

// Runs `passos`, steps of reading and building as the program takes them, which say in the
// program's words why they cannot go on and return false; a lack of memory that they throw is
// said as the program says it, the graph of `vertice` vertices named. False after any message.
template <class Passos>
bool ComoOPrograma(const int& vertice, Passos passos) {
  try {
    return passos();
  } catch (const MemoriaInsuficiente& falta) {
    std::cout << falta.what() << std::endl;
  } catch (const std::bad_alloc&) {
    std::cout << "memória insuficiente para o grafo de " << vertice << " vértices" << std::endl;
  }
  return false;
}

// --necessidade: the need of a run on the file's graph from its problem line alone, and the room
// that this process can take now, on one line; the status of medida.
int Necessidade(const char* arquivo) {
  const ContextoExecucao contexto;
  int vertice = 0, aresta = 0;
  if (!ComoOPrograma(vertice, [&] {
        return LeCabecalhoInstanciaColoracaoGrafo(arquivo, vertice, aresta, contexto);
      })) {
    return 1;
  }
  // The problem line may understate the edge lines, which no reader can tell before it reads
  // them: a file larger than its count of lines could hold, at 64 bytes a line beside 64 KiB of
  // comments, is taken to hold as many as it could, a line being 6 bytes at the least ("e 1 2").
  std::size_t linhas = static_cast<std::size_t>(std::max(aresta, 0));
  struct stat estado;
  if (stat(arquivo, &estado) == 0 && estado.st_size > 0) {
    const auto bytes = static_cast<std::size_t>(estado.st_size);
    if (bytes > SomaSaturada(ProdutoSaturado(linhas, 64), std::size_t{1} << 16)) {
      linhas = std::max(linhas, bytes / 6);
    }
  }
  errno = 0;
  if (!(std::cout << NecessidadeDoCabecalho(vertice, linhas) << ' ' << contexto.memoriaDisponivel()
                  << std::endl)) {
    std::cerr << "medida: need not written: " << std::strerror(errno != 0 ? errno : EIO)
              << std::endl;
    return 1;
  }
  return 0;
}

int Medida(int argc, char** argv, Relogio::time_point inicio) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << textoDeUso << std::flush;
    return std::cout ? 0 : 1;
  }
  Pedido pedido;
  const std::string falhaDeUso = LePedido(argc, argv, pedido);
  if (!falhaDeUso.empty()) {
    std::cerr << "medida: " << falhaDeUso << " (try 'medida --help')" << std::endl;
    return 2;
  }
  if (pedido.necessidade != nullptr) return Necessidade(pedido.necessidade);
  const char* arquivo = pedido.arquivo;
  // The colouring file of each second, when asked.
  std::vector<std::string> destinos;
  for (std::time_t s : pedido.segundos) {
    if (pedido.coloracao != nullptr) destinos.push_back(pedido.coloracao);
    if (pedido.coloracoes != nullptr) {
      destinos.push_back(std::string(pedido.coloracoes) + "/" + std::to_string(s) + ".txt");
    }
  }
  for (const std::string& destino : destinos) {
    if (MesmoArquivo(destino.c_str(), arquivo)) {
      std::cerr << "medida: colouring not written to " << destino << ": it is the instance file"
                << std::endl;
      return 1;
    }
  }
  const mode_t mascara = umask(0);
  umask(mascara);
  const mode_t modo = 0666 & ~mascara;  // the colouring files', as a file created afresh

  // The clock of every run reads this second, which each child sets to its own.
  std::time_t segundo = pedido.segundos.front();
  ContextoExecucao contexto;
  contexto.segundo = [&segundo] { return segundo; };

  int vertice = 0, aresta = 0;
  InstanciaAberta instancia;
  std::optional<Grafo> g;
  Timer leitura, construcao;
  if (!ComoOPrograma(vertice, [&] {
        if (!LeCabecalhoInstanciaColoracaoGrafo(arquivo, vertice, aresta, instancia, contexto)) {
          return false;
        }
        g.emplace(vertice, contexto);
        leitura.start();
        if (!LeArestasDaInstancia(arquivo, *g, instancia)) return false;
        instancia.arquivo =
            ArquivoInstancia();  // the watch's queue closes with the run, as in main
        leitura.stop();
        construcao.start();
        if (!FechaGrafoInstancia(*g)) return false;
        construcao.stop();
        return true;
      })) {
    return 1;
  }
  const double comumMs = Ms(inicio, Relogio::now());
  const pid_t pai = getpid();

  for (std::size_t k = 0; k < pedido.segundos.size(); k++) {
    rusage uso;
    getrusage(RUSAGE_SELF, &uso);
    int canal[2];
    if (pipe2(canal, O_CLOEXEC) != 0) {
      std::cerr << "medida: second " << pedido.segundos[k] << ": no pipe: " << std::strerror(errno)
                << std::endl;
      return 1;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const Relogio::time_point garfo = Relogio::now();
    const pid_t filho = fork();
    if (filho == 0) {
      close(canal[0]);
      // Ends with the parent: by TERM, which removes a colouring file in the making, or by KILL
      // where TERM is ignored.
      struct sigaction termo {};
      sigaction(SIGTERM, nullptr, &termo);
      prctl(PR_SET_PDEATHSIG, termo.sa_handler == SIG_IGN ? SIGKILL : SIGTERM);
      if (getppid() != pai) _exit(1);  // the parent ended before the line above
      segundo = pedido.segundos[k];
      const int status = CorridaProtegida(
          g, pedido, destinos.empty() ? nullptr : destinos[k].c_str(), modo,
          leitura.getElapsedTimeInMilliSec(), construcao.getElapsedTimeInMilliSec(), comumMs,
          uso.ru_maxrss, garfo, canal[1]);
      std::cout.flush();
      std::fflush(nullptr);
      _exit(status);
    }
    close(canal[1]);
    if (filho < 0) {
      close(canal[0]);
      std::cerr << "medida: second " << pedido.segundos[k]
                << ": no process: " << std::strerror(errno) << std::endl;
      return 1;
    }
    const std::string mensagem = Escuta(canal[0]);
    close(canal[0]);
    int estado = 0;
    while (waitpid(filho, &estado, 0) < 0) {
      if (errno != EINTR) {
        std::cerr << "medida: second " << pedido.segundos[k] << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
      }
    }
    if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) continue;
    std::string causa = WIFSIGNALED(estado) ? "killed by " + NomeDoSinal(WTERMSIG(estado))
                                            : "status " + std::to_string(WEXITSTATUS(estado));
    if (!mensagem.empty()) {
      causa =
          WIFEXITED(estado) && WEXITSTATUS(estado) == 1 ? mensagem : mensagem + " (" + causa + ")";
    }
    std::cerr << "medida: second " << pedido.segundos[k] << ": " << causa << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Medida(argc, argv, Relogio::now()); }
