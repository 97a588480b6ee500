// The built program, run as a user runs it: from a working directory from which its compiled
// relative path reaches the instance.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "apoio.h"
#include "entradas.h"

namespace fs = std::filesystem;

namespace {

struct Execucao {
  int status = -1;
  std::string saida;
  std::string erro;
};

// The path compiled into the test program, relative to its working directory.
constexpr const char* caminhoCompilado =
    "../../../../../../NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col";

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
  const fs::path& Instancia() const { return instancia; }

  // Runs the program; with limiteMemoria, under that limit of address space in bytes.
  Execucao Executa(const std::vector<std::string>& argumentos = {},
                   rlim_t limiteMemoria = RLIM_INFINITY) const {
    const fs::path saida = raiz / "saida.txt";
    const fs::path erro = raiz / "erro.txt";
    pid_t filho = fork();
    if (filho == 0) {
      const rlimit limite{limiteMemoria, limiteMemoria};
      if (limiteMemoria != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limite) != 0) _exit(119);
      if (chdir(trabalho.c_str()) != 0) _exit(120);
      if (!freopen(saida.c_str(), "w", stdout) || !freopen(erro.c_str(), "w", stderr)) _exit(121);
      std::vector<char*> argv{const_cast<char*>(QUILVAR_BINARIO)};
      for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QUILVAR_BINARIO, argv.data());
      _exit(122);
    }
    Execucao r;
    int estado = 0;
    waitpid(filho, &estado, 0);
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
  bancada.ColocaDiretorio();
  EsperaRecusa(bancada.Executa(), "a instância não é um arquivo regular (é um diretório)", false,
               "directory");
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

// A line is scanned as it streams in: a comment, a problem line or an edge line of 64 MiB, with
// blanks and zeros in front of its numbers, is read under 48 MiB of address space, in which
// the line itself could not be held.
TEST(Quilvar, ALineLongerThanTheMemoryLeftIsRead) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#else
  const std::string longa(64 << 20, ' '), zeros(64 << 20, '0');
  struct Caso {
    const char* nome;
    std::string conteudo;
  } casos[] = {
      {"comment", "p edge 3 3\ne 1 2\nc" + longa + "\ne 2 3\ne 1 3\n"},
      {"problem line", "p edge" + longa + zeros + "3" + longa + zeros + "3\ne 1 2\ne 2 3\ne 1 3\n"},
      {"edge line", "p edge 3 3\ne 1 2\ne" + longa + zeros + "2" + longa + zeros + "3\ne 1 3\n"},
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
