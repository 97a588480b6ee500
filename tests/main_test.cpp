// The built program, run as a user runs it: from a working directory from which its compiled
// relative path reaches the instance.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apoio.h"
#include "entradas.h"

namespace fs = std::filesystem;

namespace {

struct Execucao {
  int status = -1;  // the exit status, or 128 + the signal that ended the run
  std::string saida;
  std::string erro;
  bool parou = false;    // the program stopped between its two reads, as asked
  bool esgotou = false;  // the run outlasted its time and was killed
};

// Where the program's standard output goes.
enum class Saida { arquivo, discoCheio, fechada, tuboSemLeitor };

// How a run is made.
struct Opcoes {
  rlim_t limiteMemoria = RLIM_INFINITY;  // of address space, in bytes
  rlim_t limitePilha = RLIM_INFINITY;    // of the stack, in bytes
  Saida saida = Saida::arquivo;
  const char* entradaPorTubo = nullptr;  // standard input: a pipe holding this text
  // When set, the program stops between its two reads of the instance, this runs, and then the
  // program goes on.
  std::function<void()> entreAsLeituras;
  int segundo = -1;  // when 0 or more, the program's clock pinned to it (tools/relogio_fixo.cpp)
  // When 0 or more, the memory that the program's probe finds, in KiB (tools/memoria_fixa.cpp).
  long memoriaKib = -1;
  const char* programa = QUILVAR_BINARIO;  // the program run
};

// No run of a test takes this long: beyond it the run is killed, rather than hang the suite.
constexpr auto tempoMaximo = std::chrono::seconds(30);

// The path compiled into the test program, relative to its working directory (CMake's default
// of QUILVAR_INSTANCE).
constexpr const char* caminhoCompilado = QUILVAR_INSTANCE;

// A temporary tree: the working directory six levels down, the instance where the compiled
// path leads from there. Everything a test writes stays inside the tree.
class Bancada {
 public:
  Bancada()
      : raiz(pasta.Caminho()),
        trabalho(raiz / "1" / "2" / "3" / "4" / "5" / "6"),
        instancia((trabalho / caminhoCompilado).lexically_normal()) {
    fs::create_directories(trabalho);
    fs::create_directories(instancia.parent_path());
  }

  void Coloca(const std::string& conteudo) {
    fs::remove_all(instancia);
    std::ofstream(instancia, std::ios::binary) << conteudo;
  }
  void ColocaArquivo(const std::string& origem) { Coloca(LeArquivo(origem)); }
  void ColocaDiretorio() {
    fs::remove_all(instancia);
    fs::create_directory(instancia);
  }
  void ColocaFifo() {
    fs::remove_all(instancia);
    if (mkfifo(instancia.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
  }
  // The instance as a symbolic link to `alvo`.
  void ColocaLink(const fs::path& alvo) {
    fs::remove_all(instancia);
    fs::create_symlink(alvo, instancia);
  }
  const fs::path& Instancia() const { return instancia; }

  // Runs the program; with limiteMemoria, under that limit of address space in bytes.
  Execucao Executa(const std::vector<std::string>& argumentos = {},
                   rlim_t limiteMemoria = RLIM_INFINITY) const {
    Opcoes opcoes;
    opcoes.limiteMemoria = limiteMemoria;
    return Executa(opcoes, argumentos);
  }

  Execucao Executa(const Opcoes& opcoes, const std::vector<std::string>& argumentos = {}) const {
    const fs::path saida = raiz / "saida.txt";
    const fs::path erro = raiz / "erro.txt";
    int entrada[2] = {-1, -1}, tubo[2] = {-1, -1};
    if (opcoes.entradaPorTubo && pipe(entrada) != 0) throw std::runtime_error("pipe");
    if (opcoes.saida == Saida::tuboSemLeitor) {
      if (pipe(tubo) != 0) throw std::runtime_error("pipe");
      close(tubo[0]);  // before the program starts: no one ever reads
    }
    // A program built with AddressSanitizer refuses a library loaded before the sanitizer's
    // own unless told not to check.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string opcoesAsan =
        (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    const std::string segundo = std::to_string(opcoes.segundo);
    const std::string memoria = std::to_string(opcoes.memoriaKib);
    pid_t filho = fork();
    if (filho == 0) {
      // A group of its own: a run stopped between its reads, in the group of the test, whose
      // group may be orphaned (as under ctest run from a script), would be sent SIGHUP by the
      // kernel when any other process of that group ended.
      setpgid(0, 0);
      // The libraries preloaded: the clock pinned, the memory pinned, and the stop between the
      // two reads.
      std::string bibliotecas;
      if (opcoes.segundo >= 0) {
        bibliotecas = QUILVAR_RELOGIO_FIXO;
        setenv("QUILVAR_SEGUNDO", segundo.c_str(), 1);
      }
      if (opcoes.memoriaKib >= 0) {
        bibliotecas += (bibliotecas.empty() ? "" : ":") + std::string(QUILVAR_MEMORIA_FIXA);
        setenv("QUILVAR_MEMORIA_KIB", memoria.c_str(), 1);
      }
      if (opcoes.entreAsLeituras) {
        bibliotecas += (bibliotecas.empty() ? "" : ":") + std::string(QUILVAR_PAUSA_LEITURAS);
        setenv("QUILVAR_PAUSA_ENTRE_LEITURAS", "1", 1);
      }
      if (!bibliotecas.empty()) {
        setenv("LD_PRELOAD", bibliotecas.c_str(), 1);
        setenv("ASAN_OPTIONS", opcoesAsan.c_str(), 1);
      }
      const rlimit limite{opcoes.limiteMemoria, opcoes.limiteMemoria};
      if (opcoes.limiteMemoria != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limite) != 0) _exit(119);
      const rlimit pilha{opcoes.limitePilha, opcoes.limitePilha};
      if (opcoes.limitePilha != RLIM_INFINITY && setrlimit(RLIMIT_STACK, &pilha) != 0) _exit(119);
      if (chdir(trabalho.c_str()) != 0) _exit(120);
      if (!freopen(erro.c_str(), "w", stderr)) _exit(121);
      switch (opcoes.saida) {
        case Saida::arquivo:
          if (!freopen(saida.c_str(), "w", stdout)) _exit(121);
          break;
        case Saida::discoCheio: {
          const int cheio = open("/dev/full", O_WRONLY);
          if (cheio < 0 || dup2(cheio, STDOUT_FILENO) < 0) _exit(121);
          close(cheio);
          break;
        }
        case Saida::fechada:
          close(STDOUT_FILENO);
          break;
        case Saida::tuboSemLeitor:
          if (dup2(tubo[1], STDOUT_FILENO) < 0) _exit(121);
          close(tubo[1]);
          break;
      }
      if (opcoes.entradaPorTubo) {
        if (dup2(entrada[0], STDIN_FILENO) < 0) _exit(121);
        close(entrada[0]);
        close(entrada[1]);
      }
      signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
      std::vector<char*> argv{const_cast<char*>(opcoes.programa)};
      for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(opcoes.programa, argv.data());
      _exit(122);
    }
    if (opcoes.saida == Saida::tuboSemLeitor) close(tubo[1]);
    if (opcoes.entradaPorTubo) {
      close(entrada[0]);
      const std::size_t tamanho = std::strlen(opcoes.entradaPorTubo);
      if (write(entrada[1], opcoes.entradaPorTubo, tamanho) != static_cast<ssize_t>(tamanho)) {
        ADD_FAILURE() << "the pipe took less than the whole text";
      }
      close(entrada[1]);
    }
    Execucao r;
    const auto prazo = std::chrono::steady_clock::now() + tempoMaximo;
    int estado = 0;
    while (true) {
      const pid_t visto = waitpid(filho, &estado, WNOHANG | WUNTRACED);
      if (visto == filho && WIFSTOPPED(estado)) {
        r.parou = true;
        if (opcoes.entreAsLeituras) opcoes.entreAsLeituras();
        kill(filho, SIGCONT);
      } else if (visto == filho) {
        break;
      } else if (std::chrono::steady_clock::now() > prazo) {
        kill(filho, SIGKILL);
        waitpid(filho, &estado, 0);
        r.esgotou = true;
        break;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    r.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    r.saida = LeArquivo(saida.string());
    r.erro = LeArquivo(erro.string());
    return r;
  }

 private:
  PastaTemporaria pasta;
  fs::path raiz, trabalho, instancia;
};

// The five lines of a report; the improving values run into the first.
const std::regex relatorio(
    "([0-9]*)K-coloracao do Grafo: ([0-9]+)\n"
    "Funcao Objetivo: ([0-9]+)\n"
    "([0-9]+) Vertice\\(s\\) sem cor\n"
    "Conflitos: ([0-9]+)\n"
    "Tempo: [0-9.e+-]+ ms\n");

void EsperaRelatorio(const Execucao& r, const std::string& nome) {
  EXPECT_EQ(r.status, 0) << nome << ": " << r.saida;
  EXPECT_EQ(r.erro, "") << nome;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(r.saida, m, relatorio)) << nome << ":\n" << r.saida;
  const std::string melhorias = m[1], k = m[2], fo = m[3];
  EXPECT_EQ(m[4], "0") << nome;
  EXPECT_EQ(m[5], "0") << nome;
  EXPECT_EQ(fo, k) << nome << ": without conflicts the value is the colour count";
  if (!melhorias.empty()) {
    EXPECT_TRUE(melhorias.ends_with(fo)) << nome << ": the last improving value is the objective";
  }
}

void EsperaRecusa(const Execucao& r, const std::string& mensagem, bool soOInicio,
                  const std::string& nome) {
  EXPECT_EQ(r.status, 1) << nome;
  EXPECT_EQ(r.erro, "") << nome;
  if (soOInicio) {
    EXPECT_EQ(r.saida.rfind(mensagem, 0), 0u) << nome << ": " << r.saida;
    EXPECT_EQ(r.saida.find('\n'), r.saida.size() - 1) << nome << ": one line";
  } else {
    EXPECT_EQ(r.saida, mensagem + "\n") << nome;
  }
}

}  // namespace

TEST(Quilvar, ColoursTheBundledGraph) {
  Bancada bancada;
  bancada.ColocaArquivo(std::string(QUILVAR_DADOS) + "/DSJC125.1.col");
  EsperaRelatorio(bancada.Executa(), "DSJC125.1");
}

// Under a pinned clock a run makes the same moves every time, so its whole report but the time
// is known: the reports of the program as it was before its tables followed the colours in use
// (and not the colour bound), on each kind of graph, at seconds with an improvement and without.
TEST(Quilvar, APinnedClockGivesTheKnownReport) {
  const std::string relatorios = QUILVAR_RELATORIOS;
  const struct {
    std::string grafo;
    int segundo;
    const char* esperado;
  } casos[] = {
      {std::string(QUILVAR_DADOS) + "/DSJC125.1.col", 7,
       "K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {std::string(QUILVAR_DADOS) + "/DSJC125.1.col", 60,
       "8K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/estrela-50.col", 1,
       "K-coloracao do Grafo: 2\nFuncao Objetivo: 2\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/potencia-300.col", 7,
       "8K-coloracao do Grafo: 8\nFuncao Objetivo: 8\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/potencia-300.col", 60,
       "K-coloracao do Grafo: 7\nFuncao Objetivo: 7\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/preferencial-200.col", 1,
       "K-coloracao do Grafo: 6\nFuncao Objetivo: 6\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/denso-60.col", 14,
       "13K-coloracao do Grafo: 13\nFuncao Objetivo: 13\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/denso-60.col", 18,
       "15K-coloracao do Grafo: 15\nFuncao Objetivo: 15\n0 Vertice(s) sem cor\nConflitos: 0\n"},
      {relatorios + "/denso-60.col", 60,
       "K-coloracao do Grafo: 14\nFuncao Objetivo: 14\n0 Vertice(s) sem cor\nConflitos: 0\n"},
  };
  const std::regex tempo("Tempo: [0-9.e+-]+ ms\n$");
  // The tests' copy of the program, and the program that ships when it reads the same path.
  std::vector<const char*> programas{QUILVAR_BINARIO};
  if (*QUILVAR_PROGRAMA != '\0') programas.push_back(QUILVAR_PROGRAMA);
  for (const char* programa : programas)
    for (const auto& c : casos) {
      const std::string nome =
          std::string(programa) + ": " + c.grafo + " at second " + std::to_string(c.segundo);
      Bancada bancada;
      bancada.ColocaArquivo(c.grafo);
      Opcoes opcoes;
      opcoes.segundo = c.segundo;
      opcoes.programa = programa;
      const Execucao r = bancada.Executa(opcoes);
      EXPECT_EQ(r.status, 0) << nome;
      EXPECT_EQ(r.erro, "") << nome;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(r.saida, m, tempo)) << nome << ":\n" << r.saida;
      EXPECT_EQ(m.prefix().str(), c.esperado) << nome;
    }
}

// The measuring driver counts the improvements that quilvar prints: at each (graph, second)
// the improving values run in front of the report, and the driver's improvements figure is how
// many they are. Every improvement lowers a colouring without conflicts by one colour, so the
// values count down by one to the final count: 15 then 14 print as "1514".
TEST(Quilvar, TheDriverCountsTheImprovementsThatTheProgramPrints) {
  if (*QUILVAR_MEDIDA == '\0')
    GTEST_SKIP() << "bench/medida is built with the measuring tools only";
  const std::string dados = QUILVAR_DADOS, relatorios = QUILVAR_RELATORIOS;
  const struct {
    std::string grafo;
    int segundo;
    std::vector<int> melhorias;  // the improving values, in the order printed
  } casos[] = {
      {dados + "/DSJC125.1.col", 7, {}},
      {dados + "/miles250.col", 10, {8}},
      {dados + "/DSJR500.1.col", 7, {14}},
      {dados + "/queen10_10.col", 38, {15, 14}},
      {relatorios + "/denso-60.col", 107, {16, 15}},
  };
  for (const auto& c : casos) {
    const std::string nome = c.grafo + " at second " + std::to_string(c.segundo);
    std::string impressas;
    for (int valor : c.melhorias) impressas += std::to_string(valor);
    Bancada bancada;
    bancada.ColocaArquivo(c.grafo);
    Opcoes opcoes;
    opcoes.segundo = c.segundo;
    const Execucao programa = bancada.Executa(opcoes);
    EsperaRelatorio(programa, nome);
    EXPECT_EQ(programa.saida.substr(0, programa.saida.find('K')), impressas) << nome;
    Opcoes medida;
    medida.programa = QUILVAR_MEDIDA;
    const Execucao driver =
        bancada.Executa(medida, {bancada.Instancia().string(), std::to_string(c.segundo)});
    EXPECT_EQ(driver.status, 0) << nome << ": " << driver.erro;
    std::istringstream figuras(driver.saida);
    std::vector<std::string> campos{std::istream_iterator<std::string>(figuras), {}};
    ASSERT_EQ(campos.size(), 19u) << nome << ": " << driver.saida;
    EXPECT_EQ(campos[7], std::to_string(c.melhorias.size())) << nome << ": " << driver.saida;
  }
}

TEST(Quilvar, ArgumentsChangeNothing) {
  Bancada bancada;
  bancada.ColocaArquivo(Entrada("exemplo.col"));
  EsperaRelatorio(bancada.Executa({"--help", "outro.col", "-v"}), "with arguments");
  fs::remove(bancada.Instancia());
  EsperaRecusa(bancada.Executa({QUILVAR_DADOS "/DSJC125.1.col"}), "Arquivo não encontrado", false,
               "a path as argument");
}

TEST(Quilvar, MissingInstanceIsNotFound) {
  Bancada bancada;
  EsperaRecusa(bancada.Executa(), "Arquivo não encontrado", false, "missing");
}

TEST(Quilvar, RefusesEachMalformedInstanceOnOneLine) {
  for (const EntradaRuim& c : entradasRuins) {
    Bancada bancada;
    bancada.ColocaArquivo(Entrada(c.arquivo));
    EsperaRecusa(bancada.Executa(), c.mensagem, c.soOInicio, c.arquivo);
  }
}

TEST(Quilvar, ColoursEachUnusualButValidInstance) {
  for (const char* arquivo : entradasBoas) {
    Bancada bancada;
    bancada.ColocaArquivo(Entrada(arquivo));
    EsperaRelatorio(bancada.Executa(), arquivo);
  }
}

TEST(Quilvar, ReadsAReadOnlyInstanceAndNeverWritesIt) {
  Bancada bancada;
  bancada.ColocaArquivo(Entrada("exemplo.col"));
  const std::string antes = LeArquivo(bancada.Instancia().string());
  chmod(bancada.Instancia().c_str(), 0444);
  EsperaRelatorio(bancada.Executa(), "read-only");
  EXPECT_EQ(LeArquivo(bancada.Instancia().string()), antes);
}

TEST(Quilvar, CommentOfSeveralMegabytes) {
  Bancada bancada;
  bancada.Coloca("c" + std::string(6 << 20, 'e') + "\np edge 3 2\ne 1 2\ne 2 3\n");
  EsperaRelatorio(bancada.Executa(), "long comment");
}

// A star of a million vertices has a colour bound of a million, but two colours colour it, and
// the run's tables are as wide as the colours in use: the run fits and colours it with two.
// The build that recounts the search after every move colours a smaller star.
TEST(Quilvar, ColoursAStarOfAMillionVerticesWithTwoColours) {
#ifdef QUILVAR_VERIFICA
  const int n = 5000;
#else
  const int n = 1000000;
#endif
  std::string estrela = "p edge " + std::to_string(n) + " " + std::to_string(n - 1) + "\n";
  for (int v = 2; v <= n; v++) estrela += "e 1 " + std::to_string(v) + "\n";
  Bancada bancada;
  bancada.Coloca(estrela);
  Execucao r = bancada.Executa();
  EsperaRelatorio(r, "star");
  EXPECT_EQ(r.saida.rfind("K-coloracao do Grafo: 2\nFuncao Objetivo: 2\n", 0), 0u) << r.saida;
}

// With the memory that its probe finds pinned, the program refuses a graph whose search tables
// do not fit, at the search's stage, once the reading and the rows have fitted. A clique of 100
// vertices takes 100 colours whatever the second; beside it a hub of 300 neighbours, whose degree
// needs cells of 2 bytes, and 9900 vertices in two halves, each vertex of the first joined to 15
// of the second, so that every vertex has more neighbours than an eighth of the width and a row
// in the table. The counts are then 10000 x 114 cells of 2 bytes (100 colours, an eighth more and
// 2), 2280000 bytes in 557 pages, where the reading weighed them at the least width, 3 colours.
// Beside them the graph holds its colouring, degrees and marks (90048 bytes of the heap) and its
// rows, 10001 offsets in 20 pages and 159000 members in 156 (720896), and the search its other
// arrays, some 0.1 MB: 3.1 MB in all, 4 MiB rounded up, of the 2 MiB that 3072 KiB leaves
// beside the MiB that the account holds back. With 8 MiB the same run reports its 100 colours,
// but for the build that recounts the search after every move, in which that search takes many
// seconds.
TEST(Quilvar, RefusesSearchTablesThatTheMemoryPinnedCannotHold) {
  std::vector<std::pair<int, int>> arestas;
  for (int a = 1; a <= 100; a++)
    for (int b = a + 1; b <= 100; b++) arestas.emplace_back(a, b);
  for (int folha = 102; folha <= 401; folha++) arestas.emplace_back(101, folha);
  for (int i = 0; i < 4950; i++)
    for (int j = 0; j < 15; j++) arestas.emplace_back(102 + i, 5052 + (i * 15 + j) % 4949);
  std::string grafo = "p edge 10000 " + std::to_string(arestas.size()) + "\n";
  for (const auto& [a, b] : arestas)
    grafo += "e " + std::to_string(a) + " " + std::to_string(b) + "\n";
  const struct {
    long kib;
    const char* recusa;  // the one line of the refusal, or nullptr for a report
  } casos[] = {
      {3072,
       "a busca em 10000 vértices e 114 cores precisa de 4 MiB em tudo e há 2 MiB disponíveis\n"},
#ifndef QUILVAR_VERIFICA
      {8192, nullptr},
#endif
  };
  // The tests' copy of the program, and the program that ships when it reads the same path.
  std::vector<const char*> programas{QUILVAR_BINARIO};
  if (*QUILVAR_PROGRAMA != '\0') programas.push_back(QUILVAR_PROGRAMA);
  for (const char* programa : programas)
    for (const auto& c : casos) {
      const std::string nome = std::string(programa) + " in " + std::to_string(c.kib) + " KiB";
      Bancada bancada;
      bancada.Coloca(grafo);
      Opcoes opcoes;
      opcoes.segundo = 7;
      opcoes.memoriaKib = c.kib;
      opcoes.programa = programa;
      const Execucao r = bancada.Executa(opcoes);
      if (c.recusa) {
        EXPECT_EQ(r.status, 1) << nome;
        EXPECT_EQ(r.saida, c.recusa) << nome << ": one line and no report";
        EXPECT_EQ(r.erro, "") << nome;
      } else {
        EsperaRelatorio(r, nome);
        EXPECT_EQ(r.saida.rfind("K-coloracao do Grafo: 100\n", 0), 0u) << nome << ":\n" << r.saida;
      }
    }
}

// Nothing large lives on the stack: under a stack of 64 KiB, set before the program starts, a run
// reads, colours and reports as under any stack.
TEST(Quilvar, RunsUnderAStackOf64KiB) {
  Opcoes opcoes;
  opcoes.limitePilha = rlim_t{64} << 10;
  Bancada bancada;
  bancada.ColocaArquivo(std::string(QUILVAR_DADOS) + "/DSJC125.1.col");
  EsperaRelatorio(bancada.Executa(opcoes), "DSJC125.1 under 64 KiB of stack");
}

// A line is scanned as it streams in: a comment, a problem line or an edge line of 64 MiB, with
// blanks and zeros in front of its numbers, is read under 48 MiB of address space, in which
// the line itself could not be held.
TEST(Quilvar, ALineLongerThanTheMemoryLeftIsRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#else
  const std::string brancos(32 << 20, ' '), zeros(32 << 20, '0');
  struct Caso {
    const char* nome;
    std::string conteudo;
  } casos[] = {
      {"comment", "p edge 3 3\ne 1 2\nc" + brancos + zeros + "\ne 2 3\ne 1 3\n"},
      {"problem line", "p edge" + brancos + zeros + "3 3\ne 1 2\ne 2 3\ne 1 3\n"},
      {"edge line", "p edge 3 3\ne 1 2\ne" + brancos + zeros + "2 3\ne 1 3\n"},
  };
  for (const Caso& c : casos) {
    Bancada bancada;
    bancada.Coloca(c.conteudo);
    const Execucao r = bancada.Executa({}, rlim_t{48} << 20);
    EsperaRelatorio(r, c.nome);
    EXPECT_NE(r.saida.find("K-coloracao do Grafo: 3\n"), std::string::npos)
        << c.nome << ": the triangle needs three colours:\n"
        << r.saida;
  }
#endif
}

namespace {

const std::string trianguloDeTres = "p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n";

Opcoes ComSaida(Saida saida) {
  Opcoes opcoes;
  opcoes.saida = saida;
  return opcoes;
}

Opcoes EntreAsLeituras(std::function<void()> muda) {
  Opcoes opcoes;
  opcoes.entreAsLeituras = std::move(muda);
  return opcoes;
}

}  // namespace

// Every way in which a run could lose its report, colour a graph that no file held, or wait
// for ever: each ends with status 1 and one line that says why, or is ended by SIGPIPE as any
// console program is.
TEST(Quilvar, NoLostReportNoChangedFileNoWait) {
  int escritor = -1;  // a writer holding the FIFO open
  struct Caso {
    const char* nome;
    std::function<Opcoes(Bancada&)> prepara;  // lays the instance out; how to run
    int status;
    std::string saida, erro;
  } casos[] = {
      {"report to a full disk",
       [](Bancada& b) {
         b.Coloca(trianguloDeTres);
         return ComSaida(Saida::discoCheio);
       },
       1, "", "erro ao escrever o relatório: No space left on device\n"},
      {"report to a closed standard output",
       [](Bancada& b) {
         b.Coloca(trianguloDeTres);
         return ComSaida(Saida::fechada);
       },
       1, "", "erro ao escrever o relatório: Bad file descriptor\n"},
      {"refusal to a full disk", [](Bancada&) { return ComSaida(Saida::discoCheio); }, 1, "",
       "erro ao escrever a mensagem: No space left on device\n"},
      {"report to a pipe that no one reads",
       [](Bancada& b) {
         b.Coloca(trianguloDeTres);
         return ComSaida(Saida::tuboSemLeitor);
       },
       128 + SIGPIPE, "", ""},
      {"truncated before its problem line between the reads",
       [](Bancada& b) {
         b.Coloca(trianguloDeTres);
         return EntreAsLeituras([&b] { b.Coloca("c x\n"); });
       },
       1, "o arquivo mudou durante a leitura\n", ""},
      {"another problem line between the reads",
       [](Bancada& b) {
         b.Coloca("p edge 5 4\ne 1 2\ne 2 3\ne 3 4\ne 4 5\n");
         return EntreAsLeituras([&b] { b.Coloca("p edge 3 1\ne 1 2\n"); });
       },
       1, "o arquivo mudou durante a leitura\n", ""},
      {"linked to /dev/stdin, a pipe",
       [](Bancada& b) {
         b.ColocaLink("/dev/stdin");
         Opcoes opcoes;
         opcoes.entradaPorTubo = "p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n";
         return opcoes;
       },
       1, "a instância não é um arquivo regular (é um FIFO ou pipe)\n", ""},
      {"FIFO without a writer",
       [](Bancada& b) {
         b.ColocaFifo();
         return Opcoes();
       },
       1, "a instância não é um arquivo regular (é um FIFO ou pipe)\n", ""},
      {"FIFO with a writer",
       [&escritor](Bancada& b) {
         b.ColocaFifo();
         escritor = open(b.Instancia().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         return Opcoes();
       },
       1, "a instância não é um arquivo regular (é um FIFO ou pipe)\n", ""},
      {"linked to /dev/zero",
       [](Bancada& b) {
         b.ColocaLink("/dev/zero");
         return Opcoes();
       },
       1, "a instância não é um arquivo regular (é um dispositivo de caracteres)\n", ""},
      {"a directory",
       [](Bancada& b) {
         b.ColocaDiretorio();
         return Opcoes();
       },
       1, "a instância não é um arquivo regular (é um diretório)\n", ""},
  };
  for (const Caso& c : casos) {
    Bancada bancada;
    const Opcoes opcoes = c.prepara(bancada);
    const Execucao r = bancada.Executa(opcoes);
    EXPECT_FALSE(r.esgotou) << c.nome << ": never ended";
    EXPECT_EQ(r.parou, static_cast<bool>(opcoes.entreAsLeituras)) << c.nome;
    EXPECT_EQ(r.status, c.status) << c.nome;
    EXPECT_EQ(r.saida, c.saida) << c.nome;
    EXPECT_EQ(r.erro, c.erro) << c.nome;
    if (escritor >= 0) close(escritor);
    escritor = -1;
  }
}

// "Tempo: " is the colouring alone: a run held for a second before it reads the edges reports
// the few microseconds that a triangle takes to colour, far below that second.
TEST(Quilvar, TheColouringIsTimedWithoutTheReading) {
  Bancada bancada;
  bancada.Coloca(trianguloDeTres);
  Opcoes opcoes;
  opcoes.entreAsLeituras = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
  const Execucao r = bancada.Executa(opcoes);
  EXPECT_TRUE(r.parou);
  EsperaRelatorio(r, "held between the reads");
  std::smatch tempo;
  ASSERT_TRUE(std::regex_search(r.saida, tempo, std::regex("Tempo: ([0-9.e+-]+) ms\n"))) << r.saida;
  EXPECT_LT(std::stod(tempo[1]), 500.0) << r.saida;
}
