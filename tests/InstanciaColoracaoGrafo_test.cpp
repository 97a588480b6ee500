// The readers of the instance file: every rule, every refusal and its line, the memory guard.

#include "InstanciaColoracaoGrafo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apoio.h"
#include "entradas.h"
#include "porta_de_teste.h"

namespace fs = std::filesystem;

namespace {

using Pares = std::set<std::pair<int, int>>;

// Edges of a graph numbered from 1, each once with the lower end first.
Pares ParesDe(const Grafo& g) {
  Pares pares;
  for (const auto& [v, vizinhos] : g.Vista().grafo) {
    for (int w : vizinhos) {
      if (v < w) pares.insert({v + 1, w + 1});
    }
  }
  return pares;
}

struct Leitura {
  bool lido = false;
  int vertices = -7;  // what the reader leaves alone stays -7
  int arestas = -7;
  Pares pares;
  std::vector<int> grau;
  std::string saida;
};

// The blocks that the files of the tests are read with: so small that every line crosses or
// outgrows the block and is scanned a byte at a time as it streams in, a few lines' worth, and
// the program's own, in which nearly every line lies whole and is taken where it stands.
const std::size_t blocos[] = {1, 2, 7, 64, 4096, ContextoExecucao().blocoDeLeitura};

Leitura Le(const std::string& caminho) {
  Leitura r;
  SaidaCapturada saida;
  InstanciaAberta instancia;
  if (LeCabecalhoInstanciaColoracaoGrafo(caminho.c_str(), r.vertices, r.arestas, instancia,
                                         ContextoDeTeste())) {
    Grafo g(r.vertices, ContextoDeTeste());
    r.lido = LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g, instancia);
    r.pares = ParesDe(g);
    r.grau = Inteiros(g.Vista().grau);
  }
  r.saida = saida.Texto();
  return r;
}

}  // namespace

TEST(Leitores, ReadableFiles) {
  const Pares triangulo{{1, 2}, {2, 3}, {1, 3}};
  struct Caso {
    const char* arquivo;
    int vertices, arestas;
    Pares pares;
  } casos[] = {
      {"exemplo.col", 5, 3, triangulo},
      {"formato-qualquer.col", 5, 3, triangulo},
      {"sem-contagem-de-arestas.col", 4, -7, {{1, 2}, {3, 4}}},
      {"mais-arestas-que-o-cabecalho.col", 4, 1, {{1, 2}, {2, 3}, {3, 4}}},
      {"menos-arestas-que-o-cabecalho.col", 4, 9, {{1, 2}}},
      {"arestas-repetidas.col", 3, 4, {{1, 2}, {2, 3}}},
      {"linhas-que-nada-acrescentam.col", 4, 5, {{1, 4}}},
      {"crlf.col", 3, 2, {{1, 2}, {2, 3}}},
      {"retorno-entre-numeros.col", 3, 2, {{1, 2}, {2, 3}}},
      {"tabulacoes.col", 3, 2, {{1, 2}, {2, 3}}},
      {"texto-depois-dos-numeros.col", 3, 2, {{1, 2}, {2, 3}}},
      {"comentario-longo.col", 3, 2, {{1, 2}, {2, 3}}},
      {"sem-fim-de-linha.col", 3, 1, {{1, 3}}},
  };
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    for (const Caso& c : casos) {
      Leitura r = Le(Entrada(c.arquivo));
      EXPECT_TRUE(r.lido) << c.arquivo << ", block " << bloco << ": " << r.saida;
      EXPECT_EQ(r.saida, "") << c.arquivo << ", block " << bloco;
      EXPECT_EQ(r.vertices, c.vertices) << c.arquivo << ", block " << bloco;
      EXPECT_EQ(r.arestas, c.arestas) << c.arquivo << ", block " << bloco;
      EXPECT_EQ(r.pares, c.pares) << c.arquivo << ", block " << bloco;
    }
  }
}

TEST(Leitores, RepeatedEdgesRaiseTheDegreeEachTime) {
  Leitura r = Le(Entrada("arestas-repetidas.col"));
  EXPECT_EQ(r.grau, std::vector<int>({3, 4, 1}));
}

TEST(Leitores, RefusedFilesSayWhyOnOneLine) {
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    for (const EntradaRuim& c : entradasRuins) {
      Leitura r = Le(Entrada(c.arquivo));
      EXPECT_FALSE(r.lido) << c.arquivo << ", block " << bloco;
      if (c.soOInicio) {
        EXPECT_EQ(r.saida.rfind(c.mensagem, 0), 0u)
            << c.arquivo << ", block " << bloco << ": " << r.saida;
        EXPECT_EQ(r.saida.find('\n'), r.saida.size() - 1) << c.arquivo << ", block " << bloco;
      } else {
        EXPECT_EQ(r.saida, c.mensagem + "\n") << c.arquivo << ", block " << bloco;
      }
    }
  }
}

TEST(Leitores, MissingFileIsNotFound) {
  Leitura r = Le(Entrada("nao-existe.col"));
  EXPECT_FALSE(r.lido);
  EXPECT_EQ(r.vertices, -7);
  EXPECT_EQ(r.saida, "Arquivo não encontrado\n");
}

// Anything but a regular file is refused at once, without waiting for a writer or reading a
// byte.
TEST(Leitores, OnlyARegularFileIsRead) {
  PastaTemporaria pasta;
  const fs::path fifo = pasta.Caminho() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = pasta.Caminho() / "zero.col";
  fs::create_symlink("/dev/zero", zero);
  const fs::path soquete = pasta.Caminho() / "soquete";
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un endereco{};
  endereco.sun_family = AF_UNIX;
  std::strncpy(endereco.sun_path, soquete.c_str(), sizeof endereco.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco), 0);
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  ASSERT_EQ(write(tubo[1], "p edge 3 0\n", 11), 11);
  const int escritor = open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // a writer of the FIFO
  // A block device of its own (the first loop device's numbers), which root may make.
  const fs::path bloco = pasta.Caminho() / "bloco.col";
  ASSERT_EQ(mknod(bloco.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0) << "mknod needs root";
  struct Caso {
    const char* nome;
    std::string caminho;
    const char* tipo;
  } casos[] = {
      {"directory", pasta.Caminho().string(), "é um diretório"},
      {"FIFO with a writer", fifo.string(), "é um FIFO ou pipe"},
      {"pipe", "/proc/self/fd/" + std::to_string(tubo[0]), "é um FIFO ou pipe"},
      {"link to /dev/zero", zero.string(), "é um dispositivo de caracteres"},
      {"socket", soquete.string(), "é um socket"},
      {"block device", bloco.string(), "é um dispositivo de blocos"},
  };
  for (int vez = 0; vez < 2; vez++) {
    for (const Caso& c : casos) {
      Leitura r = Le(c.caminho);
      EXPECT_FALSE(r.lido) << c.nome;
      EXPECT_EQ(r.vertices, -7) << c.nome;
      EXPECT_EQ(r.saida, std::string("a instância não é um arquivo regular (") + c.tipo + ")\n")
          << c.nome;
    }
    close(escritor);  // and then without a writer
    casos[1].nome = "FIFO without a writer";
  }
  char resto[16] = {};
  EXPECT_EQ(read(tubo[0], resto, sizeof resto), 11) << "the pipe is left unread";
  close(tubo[0]);
  close(tubo[1]);
  close(s);
}

// The file is opened for reading only: no write can reach it through the reader, even as root.
// Reading then waits for the disk as usual.
TEST(Leitores, TheFileIsOpenedForReadingOnly) {
  ArquivoInstancia f = AbreArquivoInstancia(Entrada("exemplo.col").c_str());
  ASSERT_TRUE(f);
  const int modo = fcntl(fileno(f.get()), F_GETFL);
  EXPECT_EQ(modo & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(modo & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fileno(f.get()), F_GETFD) & FD_CLOEXEC, 0);
}

namespace {

const std::string triangulo = "p edge 5 3\ne 1 2\ne 2 3\ne 1 3\n";

// Writes `conteudo` over the file, then puts back its modification time.
void EscreveNoMesmoInstante(const std::string& caminho, const std::string& conteudo) {
  struct stat antes;
  ASSERT_EQ(stat(caminho.c_str(), &antes), 0);
  std::ofstream(caminho, std::ios::binary) << conteudo;
  const timespec instantes[2] = {antes.st_atim, antes.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, caminho.c_str(), instantes, 0), 0);
}

void Acrescenta(const std::string& caminho, const std::string& texto) {
  std::ofstream(caminho, std::ios::binary | std::ios::app) << texto;
}

}  // namespace

namespace {

// Opens `caminho` for writing without waiting: -1 with EWOULDBLOCK while a lease is held on it,
// which the attempt breaks.
int AbreParaEscritaSemEsperar(const std::string& caminho) {
  return open(caminho.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

// Why this process could not take a read lease on `caminho`, "" when it could.
std::string SemArrendamento(const std::filesystem::path& caminho) {
  const int descritor = open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  std::string falta;
  if (descritor < 0 || fcntl(descritor, F_SETLEASE, F_RDLCK) != 0) falta = std::strerror(errno);
  if (descritor >= 0) close(descritor);  // which gives the lease up
  return falta;
}

}  // namespace

// While its header and its edges are read, the file is leased: whoever opens it for writing
// breaks the lease, and the run is refused as soon as the reader sees it, the lease given up
// at once so that the writer does not wait; a run that reads its edges gives it up as well.
TEST(Leitores, AFileOpenedForWritingWhileLeasedIsRefused) {
  const struct {
    const char* nome;
    bool abreEntreAsLeituras;
  } casos[] = {{"unopened", false}, {"opened for writing between the reads", true}};
  for (const auto& c : casos) {
    ArquivoTemporario arquivo(triangulo);
    if (const std::string falta = SemArrendamento(arquivo.Caminho()); !falta.empty()) {
      GTEST_SKIP() << "no lease on a file of the temporary folder here: " << falta;
    }
    SaidaCapturada saida;
    int vertices = -7, arestas = -7;
    InstanciaAberta instancia;
    ASSERT_TRUE(LeCabecalhoInstanciaColoracaoGrafo(arquivo.Caminho().c_str(), vertices, arestas,
                                                   instancia, ContextoDeTeste()))
        << c.nome;
    if (c.abreEntreAsLeituras) {
      EXPECT_EQ(AbreParaEscritaSemEsperar(arquivo.Caminho()), -1) << c.nome;
      EXPECT_EQ(errno, EWOULDBLOCK) << c.nome;
    }
    Grafo g(vertices, ContextoDeTeste());
    const bool lido = LeArquivoInstanciaColoracaoGrafo(arquivo.Caminho().c_str(), g, instancia);
    EXPECT_EQ(lido, !c.abreEntreAsLeituras) << c.nome;
    EXPECT_EQ(saida.Texto(),
              c.abreEntreAsLeituras ? "o arquivo foi aberto para escrita durante a leitura\n" : "")
        << c.nome;
    // Given up, though the file is still open.
    const int escritor = AbreParaEscritaSemEsperar(arquivo.Caminho());
    EXPECT_GE(escritor, 0) << c.nome << ": " << std::strerror(errno);
    if (escritor >= 0) close(escritor);
  }
}

namespace {

// The instance read through a stream that counts its reads, and breaks the file's lease in the
// first of them as a writer would, without waiting.
struct FonteQueQuebra {
  int descritor;
  std::string caminho;
  int leituras = 0;
  bool quebrou = false;
};

}  // namespace

// A writer that breaks the lease while the edges are read waits for no more than a block: the
// reader asks the lease after each read, and gives it up. The file is 1 MiB, read in blocks of
// 4 KiB.
TEST(Leitores, ALeaseBrokenWhileTheEdgesAreReadIsGivenUpAtTheNextBlock) {
  std::string texto = "p edge 5 120000\n";
  for (int k = 0; k < 40000; k++) texto += "e 1 2\ne 2 3\ne 1 3\n";
  ArquivoTemporario arquivo(texto);
  if (const std::string falta = SemArrendamento(arquivo.Caminho()); !falta.empty()) {
    GTEST_SKIP() << "no lease on a file of the temporary folder here: " << falta;
  }
  FonteQueQuebra fonte{open(arquivo.Caminho().c_str(), O_RDONLY | O_CLOEXEC), arquivo.Caminho()};
  ASSERT_GE(fonte.descritor, 0);
  struct stat estado;
  ASSERT_EQ(fstat(fonte.descritor, &estado), 0);
  GuardaInstancia guarda(fonte.descritor, IdentidadeInstancia(estado));
  cookie_io_functions_t funcoes{};
  funcoes.read = [](void* c, char* destino, std::size_t tamanho) -> ssize_t {
    auto& f = *static_cast<FonteQueQuebra*>(c);
    if (f.leituras++ == 0) {
      f.quebrou = AbreParaEscritaSemEsperar(f.caminho) == -1 && errno == EWOULDBLOCK;
    }
    return read(f.descritor, destino, tamanho);
  };
  std::FILE* f = fopencookie(&fonte, "r", funcoes);
  ASSERT_NE(f, nullptr);
  BlocoFixo fixo(4096);
  Grafo g(5, ContextoDeTeste());
  SaidaCapturada saida;
  EXPECT_TRUE(OrcamentoInstancia(g));
  EXPECT_FALSE(LeArestasInstancia(f, g, nullptr, &guarda));
  std::fclose(f);
  EXPECT_TRUE(fonte.quebrou);
  EXPECT_EQ(saida.Texto(), "o arquivo foi aberto para escrita durante a leitura\n");
  EXPECT_LT(fonte.leituras, 4) << "of the " << texto.size() / 4096 << " blocks of the file";
  const int escritor = AbreParaEscritaSemEsperar(arquivo.Caminho());
  EXPECT_GE(escritor, 0) << "the lease given up: " << std::strerror(errno);
  if (escritor >= 0) close(escritor);
  close(fonte.descritor);
}

// The watch on an open file sees a write to it, through its path or another name of it, and
// nothing else: reading it, or writing another file.
TEST(Leitores, TheWatchSeesWritesToTheFileAlone) {
  struct Caso {
    const char* nome;
    void (*faz)(const std::string& caminho, const std::string& outro);
    bool escrito;
  } casos[] = {
      {"nothing", [](const std::string&, const std::string&) {}, false},
      {"read", [](const std::string& c, const std::string&) { (void)LeArquivo(c); }, false},
      {"another file written",
       [](const std::string&, const std::string& o) { std::ofstream(o) << "e 1 2\n"; }, false},
      {"the same bytes written again",
       [](const std::string& c, const std::string&) { std::ofstream(c) << triangulo; }, true},
      {"written through another name",
       [](const std::string& c, const std::string&) {
         const std::string ligacao = c + ".ligacao";
         ASSERT_EQ(link(c.c_str(), ligacao.c_str()), 0);
         Acrescenta(ligacao, "e 1 2\n");
         unlink(ligacao.c_str());
       },
       true},
  };
  for (const Caso& c : casos) {
    ArquivoTemporario arquivo(triangulo), outro("");
    ArquivoInstancia f = AbreArquivoInstancia(arquivo.Caminho().c_str());
    ASSERT_TRUE(f);
    VigiaInstancia vigia(fileno(f.get()));
    ASSERT_TRUE(vigia.Vigiando()) << "no inotify here";
    c.faz(arquivo.Caminho(), outro.Caminho());
    EXPECT_EQ(vigia.Escrito(), c.escrito) << c.nome;
    EXPECT_EQ(vigia.Escrito(), c.escrito) << c.nome << ", asked again";
  }
}

// A watch ended once the edges are read keeps a write seen before its end, and sees none after:
// only its queue stays open.
TEST(Leitores, AnEndedWatchKeepsWhatItSawAndSeesNothingMore) {
  const struct {
    const char* nome;
    bool escreveAntes;
    bool escrito;
  } casos[] = {{"written, then ended", true, true}, {"ended, then written", false, false}};
  for (const auto& c : casos) {
    ArquivoTemporario arquivo("p edge 2 1\ne 1 2\n");
    ArquivoInstancia f = AbreArquivoInstancia(arquivo.Caminho().c_str());
    ASSERT_TRUE(f);
    VigiaInstancia vigia(fileno(f.get()));
    ASSERT_TRUE(vigia.Vigiando()) << "no inotify here";
    if (c.escreveAntes) Acrescenta(arquivo.Caminho(), "e 1 2\n");
    vigia.Encerra();
    if (!c.escreveAntes) Acrescenta(arquivo.Caminho(), "e 1 2\n");
    EXPECT_EQ(vigia.Escrito(), c.escrito) << c.nome;
  }
}

// The instance is opened for reading only, so a read-only file is read.
TEST(Leitores, ReadOnlyFileIsRead) {
  ArquivoTemporario arquivo(LeArquivo(Entrada("exemplo.col")));
  chmod(arquivo.Caminho().c_str(), 0444);
  Leitura r = Le(arquivo.Caminho());
  EXPECT_TRUE(r.lido) << r.saida;
  EXPECT_EQ(r.pares, Pares({{1, 2}, {2, 3}, {1, 3}}));
}

// A comment line of several megabytes is one line: no piece of it ends the comment skipping.
TEST(Leitores, CommentOfSeveralMegabytesIsOneLine) {
  std::string conteudo = "c" + std::string(5 << 20, 'p') + "\np edge 2 1\ne 1 2\n";
  ArquivoTemporario arquivo(conteudo);
  Leitura r = Le(arquivo.Caminho());
  EXPECT_TRUE(r.lido) << r.saida;
  EXPECT_EQ(r.vertices, 2);
  EXPECT_EQ(r.pares, Pares({{1, 2}}));
}

// Lines are scanned as they stream in, whatever their length and wherever the reads cut them:
// long runs of blanks and leading zeros in a problem line and in edge lines, short lines across
// the reads, a NUL byte that ends what a scan sees of a long line.
TEST(Leitores, LinesOfAnyLengthWhereverTheReadsCutThem) {
  const std::string blancos(100000, ' '), zeros(100000, '0');
  std::string conteudo = "c" + std::string(70000, 'x') + "\n";
  conteudo += "p" + blancos + "edge" + blancos + zeros + "400 " + zeros + "7\n";
  Pares esperados;
  for (int v = 1; v < 400; v++) {
    // Appended piece by piece: GCC 12 takes "e" + std::string(...) for an overlapping copy.
    conteudo += 'e';
    conteudo.append(static_cast<std::size_t>(v * 37 % 300), ' ');
    conteudo += std::to_string(v);
    conteudo += ' ';
    conteudo.append(static_cast<std::size_t>(v % 5), '0');
    conteudo += std::to_string(v + 1);
    conteudo += '\n';
    esperados.insert({v, v + 1});
  }
  conteudo += "e" + blancos + "1" + blancos + "400\n";
  esperados.insert({1, 400});
  conteudo += std::string("e 2 ") + blancos + '\0' + "5\n";  // one number before the NUL
  conteudo += std::string("e 3") + '\0' + " 9\n";
  ArquivoTemporario arquivo(conteudo);
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    Leitura r = Le(arquivo.Caminho());
    EXPECT_TRUE(r.lido) << "block " << bloco << ": " << r.saida;
    EXPECT_EQ(r.vertices, 400) << "block " << bloco;
    EXPECT_EQ(r.arestas, 7) << "block " << bloco;
    EXPECT_EQ(r.pares, esperados) << "block " << bloco;
  }
}

namespace {

// Lines made of pieces whose meaning is known as they are drawn: edge lines with any blanks,
// signs and zeros in front of their numbers, text or a NUL byte after them, CRLF, a long run of
// blanks now and then; edge lines with fewer than two numbers; lines of other kinds. `grau` and
// `pares` receive what the lines add to a graph of `n` vertices.
std::string LinhasSorteadas(int linhas, int n, std::vector<int>& grau, Pares& pares) {
  std::mt19937 sorteio(20261225);
  auto um = [&](const std::vector<std::string>& opcoes) {
    return opcoes[sorteio() % opcoes.size()];
  };
  const std::string longo(5000, ' ');
  const std::vector<std::string> antes{"", " ", "\t", " \r ", "\v\f", "  "};
  const std::vector<std::string> entre{" ", "\t", " \r ", "\v\f", "   "};
  const std::vector<std::string> sinais{"", "", "+"};
  const std::vector<std::string> zeros{"", "", "0", "000"};
  // After a single number: nothing that a scan takes for a second one.
  const std::vector<std::string> depoisDeUm{"", " ", "\r", " x 3", std::string(" \0 3", 4)};
  const std::vector<std::string> depoisDeDois{
      "", " ", "\r", " x y", " 7 8", "\t9", std::string("\0 3", 3)};
  const std::vector<std::string> outras{
      "c e 1 2", " e 1 2",  "x 1 2",   "",        std::string("\0e 1 2", 6),
      "e",       "e x 1 2", "e - 1 2", "e + 1 2", "E 1 2"};
  grau.assign(static_cast<std::size_t>(n), 0);
  std::string texto = "p edge " + std::to_string(n) + " 0\n";
  for (int k = 0; k < linhas; k++) {
    const unsigned tipo = sorteio() % 10;
    const std::string fimDeLinha = sorteio() % 4 == 0 ? "\r\n" : "\n";
    auto numero = [&](int valor) { return um(sinais) + um(zeros) + std::to_string(valor); };
    const int v = 1 + static_cast<int>(sorteio() % static_cast<unsigned>(n));
    const int w = 1 + static_cast<int>(sorteio() % static_cast<unsigned>(n));
    const std::string primeiro = sorteio() % 50 == 0 ? longo : um(antes);
    const std::string segundo = sorteio() % 50 == 0 ? longo : um(entre);
    if (tipo < 7) {
      texto += "e" + primeiro + numero(v) + segundo + numero(w) + um(depoisDeDois) + fimDeLinha;
      if (v != w) {
        grau[static_cast<std::size_t>(v - 1)]++;
        grau[static_cast<std::size_t>(w - 1)]++;
        pares.insert({std::min(v, w), std::max(v, w)});
      }
    } else if (tipo < 8) {
      texto += "e" + primeiro + numero(v) + um(depoisDeUm) + fimDeLinha;
    } else {
      texto += um(outras) + fimDeLinha;
    }
  }
  return texto;
}

}  // namespace

// Whether a line lies whole in the block or crosses it, it adds what its pieces say; and the
// line of a fault is named by its number wherever the block stands.
TEST(Leitores, EveryBlockReadsTheSameEdgesAndNamesTheSameLine) {
  std::vector<int> grau;
  Pares pares;
  const int linhas = 3000;
  const std::string texto = LinhasSorteadas(linhas, 40, grau, pares);
  ArquivoTemporario bom(texto);
  // The fault on the line after the drawn ones, line linhas + 2.
  const std::string linha = "linha " + std::to_string(linhas + 2) + ": ";
  struct Caso {
    const char* linha;
    std::string mensagem;
  } faltas[] = {
      {"e 3 41\n", "vértice 41 fora de 1..40"},
      {"e\t-0 3\n", "vértice -0 fora de 1..40"},
      {"e 00000000000000000000000000000007 +0041 x\r\n", "vértice +0041 fora de 1..40"},
      {"e 4294967297\n", "vértice 4294967297 fora de 1..40"},
      {"e 123456789012345678901234567890 2\n", "vértice 123456789012345678901234... fora de 1..40"},
      {"e 2 -2147483649\n", "vértice -2147483649 fora de 1..40"},
  };
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    Leitura r = Le(bom.Caminho());
    EXPECT_TRUE(r.lido) << "block " << bloco << ": " << r.saida;
    EXPECT_EQ(r.grau, grau) << "block " << bloco;
    EXPECT_EQ(r.pares, pares) << "block " << bloco;
    for (const Caso& c : faltas) {
      ArquivoTemporario ruim(texto + c.linha + "e 1 2\n");
      Leitura falha = Le(ruim.Caminho());
      EXPECT_FALSE(falha.lido) << c.linha << ", block " << bloco;
      EXPECT_EQ(falha.saida, linha + c.mensagem + "\n") << c.linha << ", block " << bloco;
    }
  }
}

// The edge reader never takes the line that ends the comment skipping as an edge.
TEST(Leitores, FirstLineAfterTheCommentsIsNeverAnEdge) {
  char texto[] = "c x\ne 1 2\ne 2 3\n";
  std::FILE* f = fmemopen(texto, sizeof texto - 1, "r");
  Grafo g(3, ContextoDeTeste());
  SaidaCapturada saida;
  EXPECT_TRUE(LeArquivoInstanciaColoracaoGrafo(f, g));
  std::fclose(f);
  EXPECT_EQ(ParesDe(g), Pares({{2, 3}}));
  EXPECT_EQ(g.Vista().maiorCor, 2);
}

namespace {

// A graph of 1000 vertices with every pair of 1..400 as an edge line in both orders: 159600
// lines, 79800 distinct edges.
std::string ParesNosDoisSentidos() {
  std::string texto = "p edge 1000 0\n";
  for (int v = 1; v <= 400; v++) {
    for (int w = v + 1; w <= 400; w++) {
      const std::string a = std::to_string(v), b = std::to_string(w);
      texto += "e " + a + " " + b + "\ne " + b + " " + a + "\n";
    }
  }
  return texto;
}

}  // namespace

// The refusals of a graph too large for the memory left, with that memory set small, a MiB of
// it (OrcamentoMemoria::folga) held back. The figures are worked by hand from what each array
// maps: pages of 4 KiB from 64 KiB on, of 2 MiB from 2 MiB on, and below 64 KiB blocks of the
// heap with their header of 16, in units of 16. The need is rounded up to whole MiB, the room
// down.
// - 100000 vertices need, beside the graph as built (its colouring and degrees, 98 pages each,
//   and its marks, 25: 905216 bytes), the offsets of the rows, 100002 x 8 in 196 pages
//   (802816), and the search at its least (1122400), which is more than the class step
//   (905216): its working colouring (401408) and the copy in bytes (102400), the index of the
//   rows (1563 words and as many ints, 12528 + 6272), the levels (401408), the summaries of the
//   blocks of rows (185760) and the bits of the cache (12624): 2830432 bytes.
// - Among 1000 vertices (9056 bytes built), with the 256 KiB block that the lines are read
//   through, the k-th edge line needs k lines and their rows with both ends of each, 8k bytes
//   each, beside the offsets, 1002 x 8 in a block of 8032; up to 1 MiB of lines in small pages,
//   and from there in large ones: 3 MiB at their peak, while the first MiB is copied into them.
//   In 2000000 bytes, the 107520th line fits, its lines and rows in 210 pages each, and the next
//   does not: 9056 + 262144 + 2 x 864256 + 8032 = 2007744 bytes.
TEST(Leitores, RefuseAGraphLargerThanTheMemoryLeft) {
  MemoriaFixa memoria(std::size_t{0});
  struct Caso {
    const char* nome;
    std::string conteudo;
    std::size_t bytes;  // the room, beside the folga
    std::string mensagem;
  } casos[] = {
      {"vertices", "p edge 100000 0\n", 2830431,
       "linha 1: 100000 vértices precisam de 3 MiB em tudo e há 2 MiB disponíveis"},
      {"edge lines", ParesNosDoisSentidos(), 2000000,
       "linha 107522: as arestas lidas até aqui precisam de 2 MiB em tudo e há 1 MiB "
       "disponíveis"},
  };
  for (const Caso& c : casos) {
    memoria.Muda(c.bytes + OrcamentoMemoria::folga);
    ArquivoTemporario arquivo(c.conteudo);
    Leitura r = Le(arquivo.Caminho());
    EXPECT_FALSE(r.lido) << c.nome;
    EXPECT_EQ(r.saida, c.mensagem + "\n") << c.nome;
  }
}

// Each guard at its boundary: a need of exactly the room passes it, one byte more does not.
// The needs are worked out as above: the graph of 100000 vertices needs 2830432 bytes; the
// 159600 lines among 1000 vertices, 9056 + 262144 bytes beside 3 MiB of lines, the offsets
// (8032) and 319200 ends of rows in 312 pages (1277952): 4702912. With a byte less, the lines
// fit up to the 159232nd, whose rows take 311 pages.
TEST(Leitores, EachGuardAcceptsANeedOfExactlyWhatIsLeft) {
  MemoriaFixa memoria(std::size_t{0});
  struct Caso {
    const char* nome;
    std::string conteudo;
    std::size_t bytes;     // what the run needs, beside the folga
    const char* umAMenos;  // the refusal with a byte less
  } casos[] = {
      {"vertices", "p edge 100000 0\n", 2830432,
       "linha 1: 100000 vértices precisam de 3 MiB em tudo e há 2 MiB disponíveis"},
      {"edge lines", ParesNosDoisSentidos(), 4702912,
       "linha 159234: as arestas lidas até aqui precisam de 5 MiB em tudo e há 4 MiB "
       "disponíveis"},
  };
  for (const Caso& c : casos) {
    ArquivoTemporario arquivo(c.conteudo);
    memoria.Muda(c.bytes - 1 + OrcamentoMemoria::folga);
    Leitura menos = Le(arquivo.Caminho());
    EXPECT_FALSE(menos.lido) << c.nome;
    EXPECT_EQ(menos.saida, std::string(c.umAMenos) + "\n") << c.nome;
    memoria.Muda(c.bytes + OrcamentoMemoria::folga);
    Leitura exata = Le(arquivo.Caminho());
    EXPECT_TRUE(exata.lido) << c.nome << ": " << exata.saida;
  }
}

// The sort, and then the colouring's least need, are weighed on their own when reading is
// over: the edge lines of a reader have been weighed with both, so only lines added by hand
// reach them. A path of 11 vertices among 100000 (905216 bytes built): its 10 lines, in a page
// of 4 KiB, are sorted into offsets of 100002 x 8 in 196 pages (802816) and 20 ends in a block
// of 96, beside them: 807008 bytes. Then the colouring needs the rows (802816, once the offsets
// shrink to 100001, and the 96), and beside them the search at its least, 1122400 bytes (as
// above): 1925312 beside the graph as built.
TEST(Leitores, SortingTheEdgeLinesIsWeighedBeforeItRuns) {
  struct Caso {
    std::size_t bytes;  // the room beside the graph as built and the folga
    bool cabeSemArestas;
    const char* saida;  // "" when reading is over
  } casos[] = {
      {807007, false, "ordenar as arestas lidas precisa de 2 MiB em tudo e há 1 MiB disponíveis\n"},
      {1925311, true,
       "o grafo de 100000 vértices e 3 cores possíveis precisa de 3 MiB em tudo e há 2 MiB "
       "disponíveis\n"},
      {1925312, true, ""},
  };
  for (const Caso& c : casos) {
    Grafo g(100000, ContextoDeTeste());
    EXPECT_EQ(g.FixaOrcamento(c.bytes + OrcamentoMemoria::folga), c.cabeSemArestas) << c.bytes;
    for (int v = 1; v <= 10; v++) g.AdicionaAresta(v, v + 1);
    SaidaCapturada saida;
    EXPECT_EQ(FechaGrafoInstancia(g), *c.saida == '\0') << c.bytes;
    EXPECT_EQ(saida.Texto(), c.saida) << c.bytes;
  }
}

TEST(Leitores, RefuseADegreePastTheLargestInt) {
  Grafo g(3, ContextoDeTeste());
  PortaDeTeste::DefineGrau(g, 1, 2147483646);
  g.AdicionaAresta(1, 2);
  g.AdicionaAresta(3, 2);
  SaidaCapturada saida;
  EXPECT_FALSE(FechaGrafoInstancia(g));
  EXPECT_EQ(saida.Texto(), "vértice 2 com mais de 2147483647 arestas\n");
}

// A repeated edge adds no member: 70000 copies of one edge are read, with 2 MiB left, into one,
// and coloured with two colours. Reading and sorting them take 70000 x 8 bytes of lines and
// 140000 ends of rows, 137 pages of 4 KiB each, and the offsets, 8032, beside the 9056 bytes of
// the vertices and the 256 KiB block that the lines are read through: 1401536 bytes. The rows
// keep 2 members.
TEST(Leitores, RepeatsOfOneEdgeAddNoMember) {
  MemoriaFixa memoria((2 << 20) + OrcamentoMemoria::folga);
  std::string repetidas = "p edge 1000 0\n";
  for (int k = 0; k < 70000; k++) repetidas += k % 2 ? "e 1 2\n" : "e 2 1\n";
  ArquivoTemporario arquivo(repetidas);
  Leitura r = Le(arquivo.Caminho());
  EXPECT_TRUE(r.lido) << r.saida;
  EXPECT_EQ(r.pares, Pares({{1, 2}}));
  EXPECT_EQ(r.grau[0], 70000);
  SegundoFixo relogio(4);
  SaidaCapturada saida;
  Grafo g(1000, ContextoDeTeste());
  ASSERT_TRUE(LeArquivoInstanciaColoracaoGrafo(arquivo.Caminho().c_str(), g));
  EXPECT_EQ(g.Vista().plana.vizinhos.size(), 2u);
  g.ColoreGrafoBuscaTabu();
  EXPECT_EQ(g.Vista().kcoloracao, 2);
  EXPECT_EQ(g.CalculaConflito(), 0);
}

namespace {

// A stream that yields `texto` and then fails with `erro`, as a disk or a lack of memory would.
struct FonteQueFalha {
  std::string texto;
  int erro;
  std::size_t lido = 0;
};

std::FILE* AbreFonteQueFalha(FonteQueFalha& fonte) {
  cookie_io_functions_t funcoes{};
  funcoes.read = [](void* c, char* destino, std::size_t tamanho) -> ssize_t {
    auto& f = *static_cast<FonteQueFalha*>(c);
    if (f.lido == f.texto.size()) {
      errno = f.erro;
      return -1;
    }
    const std::size_t n = std::min(tamanho, f.texto.size() - f.lido);
    std::memcpy(destino, f.texto.data() + f.lido, n);
    f.lido += n;
    return static_cast<ssize_t>(n);
  };
  return fopencookie(&fonte, "r", funcoes);
}

}  // namespace

// Only the true end of the file ends the reading: a line that cannot be read stops it with the
// line's number and the cause, in either reader.
TEST(Leitores, ALineThatCannotBeReadIsNoEndOfFile) {
  struct Caso {
    const char* nome;
    bool cabecalho;  // read by the header reader, else by the edge reader
    std::string texto;
    int erro;
    std::string mensagem;
  } casos[] = {
      {"edge lines, input/output error", false, "p edge 3 2\ne 1 2\n", EIO,
       "linha 3: erro de leitura do arquivo (erro de entrada e saída)"},
      {"edge lines, no memory", false, "p edge 3 2\ne 1 2\n", ENOMEM,
       "linha 3: memória insuficiente para a linha"},
      {"edge lines, other error", false, "p edge 3 2\n", EBADF,
       "linha 2: erro de leitura do arquivo (erro 9 do sistema)"},
      {"comments before the problem line", true, "c um\nc dois\n", EIO,
       "linha 3: erro de leitura do arquivo (erro de entrada e saída)"},
      {"first line", true, "", ENOMEM, "linha 1: memória insuficiente para a linha"},
      // A line that a failed read cut short is no line to judge: its text is not all there.
      {"problem line cut short", true, "p edge 12", EIO,
       "linha 1: erro de leitura do arquivo (erro de entrada e saída)"},
      {"edge line cut short", false, "p edge 3 1\ne 1 0", EIO,
       "linha 2: erro de leitura do arquivo (erro de entrada e saída)"},
  };
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    for (const Caso& c : casos) {
      FonteQueFalha fonte{c.texto, c.erro};
      std::FILE* f = AbreFonteQueFalha(fonte);
      ASSERT_NE(f, nullptr);
      SaidaCapturada saida;
      int vertices = -7, arestas = -7;
      Grafo g(3, ContextoDeTeste());
      const bool lido =
          c.cabecalho ? LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas, ContextoDeTeste())
                      : LeArquivoInstanciaColoracaoGrafo(f, g);
      std::fclose(f);
      EXPECT_FALSE(lido) << c.nome << ", block " << bloco;
      EXPECT_EQ(saida.Texto(), c.mensagem + "\n") << c.nome << ", block " << bloco;
      EXPECT_EQ(vertices, -7) << c.nome << ", block " << bloco;
    }
  }
}

// A stream on a descriptor is read by read(2) past the stream: a descriptor that read(2) refuses
// (a directory's) is a read error of the first line for either reader, not an empty file.
TEST(Leitores, ADescriptorThatCannotBeReadIsNoEndOfFile) {
  PastaTemporaria pasta;
  for (const bool cabecalho : {true, false}) {
    const int descritor = open(pasta.Caminho().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descritor, 0);
    std::FILE* f = fdopen(descritor, "rb");
    ASSERT_NE(f, nullptr);
    SaidaCapturada saida;
    int vertices = -7, arestas = -7;
    Grafo g(3, ContextoDeTeste());
    const bool lido =
        cabecalho ? LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas, ContextoDeTeste())
                  : LeArquivoInstanciaColoracaoGrafo(f, g);
    std::fclose(f);
    EXPECT_FALSE(lido) << cabecalho;
    EXPECT_EQ(saida.Texto(), "linha 1: erro de leitura do arquivo (é um diretório)\n") << cabecalho;
  }
}

TEST(LeNumeroInstancia, ScansAsPercentDWithoutOverflow) {
  struct Caso {
    const char* texto;
    bool lido;
    long long valor;
    bool cabe;
    const char* resto;
  } casos[] = {
      {"  42 x", true, 42, true, " x"},
      {"\t-7\r\n", true, -7, true, "\r\n"},
      {"+3", true, 3, true, ""},
      {"- 3", false, 0, false, "- 3"},
      {"x1", false, 0, false, "x1"},
      {"2147483647", true, 2147483647, true, ""},
      {"-2147483648", true, -2147483648LL, true, ""},
      {"2147483648", true, 2147483648LL, false, ""},
      {"123456789012345678901234567890", true, 0, false, ""},
  };
  for (const Caso& c : casos) {
    const char* p = c.texto;
    NumeroInstancia numero;
    ASSERT_EQ(LeNumeroInstancia(p, numero), c.lido) << c.texto;
    EXPECT_STREQ(p, c.resto) << c.texto;
    if (!c.lido) continue;
    EXPECT_EQ(numero.cabeEmInt, c.cabe) << c.texto;
    if (c.cabe) {
      EXPECT_EQ(numero.valor, c.valor) << c.texto;
    }
  }
}

TEST(LeNumeroInstancia, ANumberPastTheLongestIntegerSaturatesRatherThanWraps) {
  // 2^64 + 5 and 2^63 + 3 would wrap to 5 and to -2^63 + 3.
  for (const char* texto :
       {"18446744073709551621", "-18446744073709551621", "9223372036854775811"}) {
    const char* p = texto;
    NumeroInstancia numero;
    ASSERT_TRUE(LeNumeroInstancia(p, numero)) << texto;
    EXPECT_FALSE(numero.cabeEmInt) << texto;
    EXPECT_EQ(numero.Texto(), texto);
  }
  Grafo g(5, ContextoDeTeste());
  char texto[] = "p edge 5 1\ne 18446744073709551621 2\n";
  for (const std::size_t bloco : blocos) {
    std::FILE* f = fmemopen(texto, sizeof texto - 1, "r");
    ASSERT_NE(f, nullptr);
    BlocoFixo fixo(bloco);
    SaidaCapturada saida;
    EXPECT_FALSE(LeArquivoInstanciaColoracaoGrafo(f, g)) << "block " << bloco;
    std::fclose(f);
    EXPECT_EQ(saida.Texto(), "linha 2: vértice 18446744073709551621 fora de 1..5\n")
        << "block " << bloco;
  }
}

// In a line that lies whole in the block, a number of any length has the value of its digits,
// up to the first that reaches 2^40, whatever byte ends it, and the scan stands on that byte.
// Here 2^40 = 1099511627776 is reached at the 13th digit.
TEST(LeNumeroInstancia, InTheBlockANumberOfAnyLengthHasTheValueOfItsDigits) {
  const std::string algarismos = "98765432109876543";
  for (std::size_t k = 1; k <= algarismos.size(); k++) {
    for (const char fim : {'\n', ' ', '/', ':', '\0', '\x80'}) {
      for (const char* sinal : {"", "-", "+"}) {
        const std::string numero = sinal + algarismos.substr(0, k);
        // Eight bytes and more after the number, as the block holds after a line's newline.
        std::string texto = numero + fim + "\nc eight bytes\n";
        LinhaNoBloco linha{texto.data()};
        NumeroInstancia lido;
        ASSERT_TRUE(LeNumeroDe(linha, lido)) << numero;
        EXPECT_EQ(lido.valor, std::stoll(numero.substr(0, std::strlen(sinal) + 13))) << numero;
        EXPECT_EQ(lido.Texto(), numero);
        EXPECT_EQ(linha.Aqui(), texto.data() + numero.size()) << numero;
      }
    }
  }
}

// A number's digits end at the first byte that is no digit, whatever the byte and wherever it
// stands among the eight that follow the number's first digit, and a number of any length up to
// and past eight digits has the value of its digits; a number outside the graph is named as
// written. The same in every block: the lines stream through the small ones, and lie whole,
// with more than eight bytes after them, in the large ones.
TEST(Leitores, ANumberEndsAtItsFirstByteThatIsNoDigit) {
  using namespace std::string_literals;
  const struct {
    std::string linha;
    Pares pares;
    const char* saida;
  } casos[] = {
      {"e 3 4", {{3, 4}}, ""},
      {"e 0000003 00000004", {{3, 4}}, ""},
      {"e 000000003 0000000000004", {{3, 4}}, ""},
      {"e 00000000000003 4", {{3, 4}}, ""},
      {"e 0000002\t0000005\r", {{2, 5}}, ""},
      {"e 000003/4 2", {}, ""},
      {"e 03:4 1", {}, ""},
      {"e 0000004\x80 1", {}, ""},
      {"e 1 000002\xff", {{1, 2}}, ""},
      {"e 1 2\0 3"s, {{1, 2}}, ""},
      {"e 1 00\0"s + "4", {}, "linha 2: vértice 00 fora de 1..5\n"},
      {"e 2 0000006e", {}, "linha 2: vértice 0000006 fora de 1..5\n"},
      {"e 1234567 1", {}, "linha 2: vértice 1234567 fora de 1..5\n"},
      {"e -0000001 2", {}, "linha 2: vértice -0000001 fora de 1..5\n"},
      {"e +00000005 1", {{1, 5}}, ""},
  };
  for (const std::size_t bloco : blocos) {
    BlocoFixo fixo(bloco);
    for (const auto& c : casos) {
      std::string texto = "p edge 5 1\n" + c.linha + "\nc and more than eight bytes after it\n";
      std::FILE* f = fmemopen(texto.data(), texto.size(), "r");
      ASSERT_NE(f, nullptr);
      Grafo g(5, ContextoDeTeste());
      SaidaCapturada saida;
      const bool lido = LeArquivoInstanciaColoracaoGrafo(f, g);
      std::fclose(f);
      EXPECT_EQ(lido, *c.saida == '\0') << c.linha << ", block " << bloco;
      EXPECT_EQ(saida.Texto(), c.saida) << c.linha << ", block " << bloco;
      if (lido) {
        EXPECT_EQ(ParesDe(g), c.pares) << c.linha << ", block " << bloco;
      }
    }
  }
}

// The summary is FNV-1a of 64 bits: its published values.
TEST(ResumoInstancia, IsFnv1aOf64Bits) {
  const struct {
    const char* texto;
    std::uint64_t hash;
  } casos[] = {
      {"", 0xcbf29ce484222325ULL}, {"a", 0xaf63dc4c8601ec8cULL}, {"foobar", 0x85944171f73967e8ULL}};
  for (const auto& c : casos) {
    ResumoInstancia resumo;
    resumo.Acrescenta(c.texto, std::strlen(c.texto));
    EXPECT_EQ(resumo.hash, c.hash) << c.texto;
    EXPECT_EQ(resumo.bytes, std::strlen(c.texto)) << c.texto;
  }
}

// What the problem line's scan summarises is every byte before the place where it ended, in
// whatever blocks it was read: after the edge count, or past the newline that ends the line
// there.
TEST(ResumoInstancia, TheHeaderIsSummedUpToWhereItsScanEnded) {
  const std::string longo = "c" + std::string(5000, 'x') + "\n";
  const struct {
    std::string texto;
    std::size_t bytes;
  } casos[] = {
      {"p edge 5 3\ne 1 2\n", 11},     {"c x\np edge 5 3 tail\ne 1 2\n", 14},
      {"p edge 4\ne 1 2\n", 9},        {"p edge 4", 8},
      {longo + "p e 2 1\n", 5002 + 8},
  };
  for (const std::size_t bloco : blocos) {
    for (const auto& c : casos) {
      std::string texto = c.texto;
      std::FILE* f = fmemopen(texto.data(), texto.size(), "r");
      ASSERT_NE(f, nullptr);
      ProblemaInstancia problema;
      long linha = 0;
      std::string falha;
      {
        LinhasInstancia linhas(f, bloco);
        EXPECT_TRUE(LeProblemaInstancia(linhas, problema, linha, falha)) << falha;
      }
      std::fclose(f);
      ResumoInstancia esperado;
      esperado.Acrescenta(c.texto.data(), c.bytes);
      EXPECT_EQ(problema.cabecalho, esperado) << c.texto.substr(0, 20) << ", block " << bloco;
    }
  }
}

// Each field of the identity tells two files apart on its own.
TEST(IdentidadeInstancia, EveryFieldTellsTwoFilesApart) {
  struct stat base {};
  base.st_dev = 1;
  base.st_ino = 2;
  base.st_size = 3;
  base.st_mtim = {4, 5};
  base.st_ctim = {6, 7};
  using Muda = void (*)(struct stat&);
  const struct {
    const char* campo;
    Muda muda;
  } casos[] = {
      {"device", [](struct stat& e) { e.st_dev++; }},
      {"inode", [](struct stat& e) { e.st_ino++; }},
      {"size", [](struct stat& e) { e.st_size++; }},
      {"modification second", [](struct stat& e) { e.st_mtim.tv_sec++; }},
      {"modification nanosecond", [](struct stat& e) { e.st_mtim.tv_nsec++; }},
      {"change second", [](struct stat& e) { e.st_ctim.tv_sec++; }},
      {"change nanosecond", [](struct stat& e) { e.st_ctim.tv_nsec++; }},
  };
  EXPECT_EQ(IdentidadeInstancia(base), IdentidadeInstancia(base));
  for (const auto& c : casos) {
    struct stat outro = base;
    c.muda(outro);
    EXPECT_NE(IdentidadeInstancia(outro), IdentidadeInstancia(base)) << c.campo;
  }
}

namespace {

// The end-to-end tests' copy of the program run on an instance of a temporary folder of its
// own, with seams of tools/pausa_leituras.cpp turned on. Each run is killed by SIGALRM after a
// minute, so that none outlives the test.
class Corrida {
 public:
  struct Fim {
    int status = -1;
    std::string saida;
  };

  explicit Corrida(const std::string& conteudo)
      : trabalho(pasta.Caminho() / "a/b/c/d/e/f"),
        instancia((trabalho / QUILVAR_INSTANCE).lexically_normal()) {
    fs::create_directories(trabalho);
    fs::create_directories(instancia.parent_path());
    std::ofstream(instancia, std::ios::binary) << conteudo;
  }
  const fs::path& Instancia() const { return instancia; }
  const fs::path& Pasta() const { return pasta.Caminho(); }

  // Starts the program with the given seams set.
  void Inicia(const std::vector<const char*>& costuras) {
    const std::string saida = (pasta.Caminho() / "saida.txt").string();
    filho = fork();
    if (filho == 0) {
      // A group of its own, so that no other process's end in the test's group, which may be
      // orphaned, has the kernel send the stopped run SIGHUP.
      setpgid(0, 0);
      setenv("LD_PRELOAD", QUILVAR_PAUSA_LEITURAS, 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      const std::string opcoes =
          (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
      setenv("ASAN_OPTIONS", opcoes.c_str(), 1);
      for (const char* costura : costuras) setenv(costura, "1", 1);
      if (chdir(trabalho.c_str()) != 0 || !std::freopen(saida.c_str(), "w", stdout)) _exit(120);
      alarm(60);
      execl(QUILVAR_BINARIO, QUILVAR_BINARIO, static_cast<char*>(nullptr));
      _exit(122);
    }
  }
  // Waits until the program stops itself; false when it ends instead.
  bool EsperaParar() {
    int estado = 0;
    return waitpid(filho, &estado, WUNTRACED) == filho && WIFSTOPPED(estado);
  }
  void Continua() const { kill(filho, SIGCONT); }
  // Whether the program holds a read lease (/proc/locks: "n: LEASE ACTIVE READ <pid> ...").
  bool Arrendou() const {
    std::ifstream travas("/proc/locks");
    const std::string dono = " " + std::to_string(filho) + " ";
    for (std::string linha; std::getline(travas, linha);) {
      if (linha.find("LEASE") != std::string::npos && linha.find(" READ ") != std::string::npos &&
          linha.find(dono) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  Fim Espera() {
    Fim fim;
    int estado = 0;
    if (filho > 0) {
      kill(filho, SIGCONT);
      waitpid(filho, &estado, 0);
      fim.status = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    filho = -1;
    fim.saida = LeArquivo((pasta.Caminho() / "saida.txt").string());
    return fim;
  }
  ~Corrida() {
    if (filho > 0) {
      kill(filho, SIGKILL);
      waitpid(filho, nullptr, 0);
    }
  }
  Corrida(const Corrida&) = delete;
  Corrida& operator=(const Corrida&) = delete;

 private:
  PastaTemporaria pasta;
  fs::path trabalho, instancia;
  pid_t filho = -1;
};

bool Relatou(const Corrida::Fim& fim) {
  return fim.status == 0 && fim.saida.find("\nConflitos: 0\nTempo: ") != std::string::npos;
}

// A graph of 5 vertices in many blocks: a triangle 1-2-3 repeated 40000 times, 1 MiB of lines.
std::string TriangulosEmMuitosBlocos() {
  std::string texto = "p edge 5 120000\n";
  for (int k = 0; k < 40000; k++) texto += "e 1 2\ne 2 3\ne 1 3\n";
  return texto;
}

// Writes "e 4 5" over the last edge line of the file, through a shared mapping of it.
void EscreveNoMapeamento(int descritor, std::size_t tamanho) {
  void* mapa = mmap(nullptr, tamanho, PROT_READ | PROT_WRITE, MAP_SHARED, descritor, 0);
  ASSERT_NE(mapa, MAP_FAILED) << std::strerror(errno);
  std::memcpy(static_cast<char*>(mapa) + tamanho - 6, "e 4 5\n", 6);
  munmap(mapa, tamanho);
}

}  // namespace

// The edge reader must meet the file that the header reader read, unchanged: the same device,
// inode, size and modification time, and the same bytes up to its problem line's counts. The
// run gets no lease, as on a file system without leases: these are the watch's and the
// identity's cases.
TEST(LeiturasDoPrograma, AFileChangedBetweenItsReadsIsRefused) {
  using Muda = void (*)(const std::string&);
  struct Caso {
    const char* nome;
    Muda entreAsLeituras;
    bool depoisDeAbrir;  // then also appends an edge within the second read
    bool lido;
  } casos[] = {
      {"unchanged", [](const std::string&) {}, false, true},
      {"truncated before its problem line",
       [](const std::string& c) { std::ofstream(c, std::ios::binary) << "c x\n"; }, false, false},
      {"another problem line, same size and time",
       [](const std::string& c) { EscreveNoMesmoInstante(c, "p edge 3 1\ne 1 2\ne 2 3\ne 1 3\n"); },
       false, false},
      {"another edge count, same size and time",
       [](const std::string& c) { EscreveNoMesmoInstante(c, "p edge 5 4\ne 1 2\ne 2 3\ne 1 3\n"); },
       false, false},
      {"edge count gone, same size and time",
       [](const std::string& c) { EscreveNoMesmoInstante(c, "p edge 5  \ne 1 2\ne 2 3\ne 1 3\n"); },
       false, false},
      {"other edges, same size, problem line and time",
       [](const std::string& c) { EscreveNoMesmoInstante(c, "p edge 5 3\ne 1 2\ne 2 3\ne 1 4\n"); },
       false, false},
      {"another format word, same size, counts and time",
       [](const std::string& c) { EscreveNoMesmoInstante(c, "p edgy 5 3\ne 1 2\ne 2 3\ne 1 3\n"); },
       false, false},
      {"an edge appended, time put back",
       [](const std::string& c) { EscreveNoMesmoInstante(c, triangulo + "e 4 5\n"); }, false,
       false},
      {"the same bytes written again",
       [](const std::string& c) {
         const timespec umSegundoDepois[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
         std::ofstream(c, std::ios::binary) << triangulo;
         ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), umSegundoDepois, 0), 0);
       },
       false, false},
      {"the same bytes written again within the same second",
       [](const std::string& c) {
         struct stat antes;
         ASSERT_EQ(stat(c.c_str(), &antes), 0);
         std::ofstream(c, std::ios::binary) << triangulo;
         const timespec outroNanossegundo[2] = {
             {0, UTIME_OMIT}, {antes.st_mtim.tv_sec, (antes.st_mtim.tv_nsec + 1) % 1000000000}};
         ASSERT_EQ(utimensat(AT_FDCWD, c.c_str(), outroNanossegundo, 0), 0);
       },
       false, false},
      {"replaced by a copy with the same time",
       [](const std::string& c) {
         struct stat antes;
         ASSERT_EQ(stat(c.c_str(), &antes), 0);
         const std::string copia = c + ".copia";
         std::ofstream(copia, std::ios::binary) << triangulo;
         const timespec instantes[2] = {antes.st_atim, antes.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, copia.c_str(), instantes, 0), 0);
         fs::rename(copia, c);
       },
       false, false},
      // Refused before a line of it is read, rather than for its new line.
      {"an edge outside the graph appended", [](const std::string& c) { Acrescenta(c, "e 4 9\n"); },
       false, false},
      {"an edge appended while the edges are read", [](const std::string&) {}, true, false},
  };
  for (const Caso& c : casos) {
    Corrida corrida(triangulo);
    std::vector<const char*> costuras = {"QUILVAR_SEM_ARRENDAMENTO",
                                         "QUILVAR_PAUSA_ENTRE_LEITURAS"};
    if (c.depoisDeAbrir) costuras.push_back("QUILVAR_PAUSA_NA_SEGUNDA_LEITURA");
    corrida.Inicia(costuras);
    ASSERT_TRUE(corrida.EsperaParar()) << c.nome << ": " << corrida.Espera().saida;
    ASSERT_FALSE(corrida.Arrendou()) << c.nome;
    c.entreAsLeituras(corrida.Instancia().string());
    if (c.depoisDeAbrir) {
      corrida.Continua();
      ASSERT_TRUE(corrida.EsperaParar()) << c.nome << ": " << corrida.Espera().saida;
      Acrescenta(corrida.Instancia().string(), "e 4 5\n");
    }
    const Corrida::Fim fim = corrida.Espera();
    if (c.lido) {
      EXPECT_TRUE(Relatou(fim)) << c.nome << ": status " << fim.status << ": " << fim.saida;
      EXPECT_NE(fim.saida.find("K-coloracao do Grafo: 3\n"), std::string::npos) << c.nome;
    } else {
      EXPECT_EQ(fim.status, 1) << c.nome;
      EXPECT_EQ(fim.saida, "o arquivo mudou durante a leitura\n") << c.nome;
    }
  }
}

// A write through a shared mapping needs the file open for writing, which breaks the run's
// lease: made between the reads or within the second, it is never read with the run, which is
// refused once the writer has asked, and lets the writer go on without waiting for it.
TEST(LeiturasDoPrograma, AMappedWriteIsNeverReadWithTheRun) {
  const std::string texto = TriangulosEmMuitosBlocos();
  for (const char* costura : {"QUILVAR_PAUSA_ENTRE_LEITURAS", "QUILVAR_PAUSA_NA_SEGUNDA_LEITURA"}) {
    Corrida corrida(texto);
    corrida.Inicia({costura});
    ASSERT_TRUE(corrida.EsperaParar()) << costura << ": " << corrida.Espera().saida;
    if (const std::string falta = SemArrendamento(corrida.Instancia()); !falta.empty()) {
      GTEST_SKIP() << "no lease on a file of the temporary folder here: " << falta;
    }
    ASSERT_TRUE(corrida.Arrendou()) << costura;
    // The writer's first attempt does not wait: it breaks the lease, and the run goes on.
    EXPECT_EQ(open(corrida.Instancia().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC), -1) << costura;
    EXPECT_EQ(errno, EWOULDBLOCK) << costura;
    corrida.Continua();
    // Then it waits for the run to give the lease up, and writes.
    const int escritor = open(corrida.Instancia().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(escritor, 0) << std::strerror(errno);
    EscreveNoMapeamento(escritor, texto.size());
    close(escritor);
    const Corrida::Fim fim = corrida.Espera();
    EXPECT_EQ(fim.status, 1) << costura;
    EXPECT_EQ(fim.saida, "o arquivo foi aberto para escrita durante a leitura\n") << costura;
    EXPECT_EQ(LeArquivo(corrida.Instancia().string()).substr(texto.size() - 6), "e 4 5\n");
  }
}

namespace {

// A file system of whole-second timestamps, ext2 with inodes of 128 bytes, in an image of
// `pasta` mounted on pasta/segundos (and unmounted with the object), holding `conteudo` as
// g.col; empty `falha` once mounted, else why not.
class SegundosInteiros {
 public:
  SegundosInteiros(const fs::path& pasta, const std::string& conteudo)
      : ponto(pasta / "segundos"), imagem(pasta / "segundos.img") {
    fs::create_directories(pasta / "conteudo");
    std::ofstream(pasta / "conteudo/g.col", std::ios::binary) << conteudo;
    fs::create_directories(ponto);
    const std::string erro = (pasta / "erro.txt").string();
    const std::string faz =
        "truncate -s 4M '" + imagem.string() + "' && mke2fs -q -F -t ext2 -I 128 -d '" +
        (pasta / "conteudo").string() + "' '" + imagem.string() + "' >/dev/null 2>'" + erro + "'";
    if (std::system(faz.c_str()) != 0) {
      falha = "no ext2 image made: " + LeArquivo(erro);
      return;
    }
    const std::string monta = "mount -o loop '" + imagem.string() + "' '" + ponto.string() +
                              "' >/dev/null 2>'" + erro + "'";
    if (std::system(monta.c_str()) != 0) {
      falha = "mounting a loop device is not permitted here: " + LeArquivo(erro);
      return;
    }
    montado = true;
  }
  ~SegundosInteiros() {
    if (montado) std::system(("umount '" + ponto.string() + "'").c_str());
  }
  SegundosInteiros(const SegundosInteiros&) = delete;
  SegundosInteiros& operator=(const SegundosInteiros&) = delete;
  fs::path Arquivo() const { return ponto / "g.col"; }
  std::string falha;

 private:
  fs::path ponto, imagem;
  bool montado = false;
};

}  // namespace

// With no inotify instance left, a run is guarded by its lease, else by its identity where the
// file system's timestamps can tell a rewrite within a second, and else refused before reading.
// The lease is refused here as a file system without leases refuses it.
TEST(LeiturasDoPrograma, WithoutInotifyARunIsGuardedOrRefused) {
  const std::string trianguloDeTres = "p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n";
  const std::string recusa =
      "o arquivo não pode ser vigiado entre as leituras: sem arrendamento nem inotify, e seus "
      "instantes são de segundos inteiros\n";
  const struct {
    const char* nome;
    bool segundosInteiros, semArrendamento, relata;
  } casos[] = {
      {"leased", false, false, true},
      {"no lease, fine timestamps", false, true, true},
      {"leased, whole seconds", true, false, true},
      {"no lease, whole seconds", true, true, false},
  };
  for (const auto& c : casos) {
    Corrida corrida(trianguloDeTres);
    std::unique_ptr<SegundosInteiros> segundos;
    if (c.segundosInteiros) {
      segundos = std::make_unique<SegundosInteiros>(corrida.Pasta(), trianguloDeTres);
      if (!segundos->falha.empty()) {
        std::cout << "skipped " << c.nome << ": " << segundos->falha << std::endl;
        continue;
      }
      struct stat estado;
      ASSERT_EQ(stat(segundos->Arquivo().c_str(), &estado), 0);
      ASSERT_EQ(estado.st_ctim.tv_nsec, 0) << "ext2 with small inodes keeps whole seconds";
      fs::remove(corrida.Instancia());
      fs::create_symlink(segundos->Arquivo(), corrida.Instancia());
    }
    if (c.semArrendamento) {
      corrida.Inicia({"QUILVAR_SEM_INOTIFY", "QUILVAR_SEM_ARRENDAMENTO"});
    } else {
      corrida.Inicia({"QUILVAR_SEM_INOTIFY"});
    }
    const Corrida::Fim fim = corrida.Espera();
    if (c.relata) {
      EXPECT_TRUE(Relatou(fim)) << c.nome << ": status " << fim.status << ": " << fim.saida;
    } else {
      EXPECT_EQ(fim.status, 1) << c.nome;
      EXPECT_EQ(fim.saida, recusa) << c.nome;
    }
  }
}

// A read interrupted by a signal before any byte is made again, and an fstat that fails on
// opening is a fault of the opening.
TEST(LeiturasDoPrograma, AnInterruptedReadIsReadAgainAndAFailedFstatRefused) {
  Corrida interrompida("p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n");
  interrompida.Inicia({"QUILVAR_LEITURA_INTERROMPIDA"});
  const Corrida::Fim lida = interrompida.Espera();
  EXPECT_TRUE(Relatou(lida)) << "status " << lida.status << ": " << lida.saida;
  EXPECT_NE(lida.saida.find("K-coloracao do Grafo: 3\n"), std::string::npos) << lida.saida;

  Corrida semEstado("p edge 3 3\ne 1 2\ne 2 3\ne 1 3\n");
  semEstado.Inicia({"QUILVAR_FSTAT_FALHA"});
  const Corrida::Fim recusada = semEstado.Espera();
  EXPECT_EQ(recusada.status, 1);
  EXPECT_EQ(recusada.saida, "erro ao abrir o arquivo (erro de entrada e saída)\n");
}

// A file open for writing when the run begins gets no lease, and a write through its writer
// could go unseen by any watch: through a descriptor of another process, or through a mapping
// made before the run, which holds the file open for writing once its descriptor is closed. The
// run is refused before reading, and a lease refused otherwise (a file system without leases)
// leaves the run to its watch.
TEST(LeiturasDoPrograma, AFileOpenForWritingWhenTheRunBeginsIsRefused) {
  const std::string texto = "p edge 5 3\ne 1 2\ne 2 3\ne 1 3\n";
  const std::string recusa = "o arquivo está aberto para escrita por outro processo\n";
  {
    Corrida corrida(texto);
    // Another process opens the file for writing, says so on a pipe, and holds it open until
    // the pipe that it waits on is closed.
    int pronto[2], segue[2];
    ASSERT_EQ(pipe2(pronto, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(segue, O_CLOEXEC), 0);
    const pid_t escritor = fork();
    ASSERT_GE(escritor, 0);
    if (escritor == 0) {
      close(pronto[0]);
      close(segue[1]);
      const int descritor = open(corrida.Instancia().c_str(), O_WRONLY | O_CLOEXEC);
      const char sinal = descritor >= 0 ? 'a' : 'x';
      if (write(pronto[1], &sinal, 1) != 1) _exit(1);
      char fim;
      while (read(segue[0], &fim, 1) > 0) {
      }
      _exit(0);
    }
    close(pronto[1]);
    close(segue[0]);
    char sinal = '\0';
    ASSERT_EQ(read(pronto[0], &sinal, 1), 1);
    close(pronto[0]);
    ASSERT_EQ(sinal, 'a') << "the writer could not open the file";
    corrida.Inicia({});
    const Corrida::Fim fim = corrida.Espera();
    close(segue[1]);
    int estado = 0;
    ASSERT_EQ(waitpid(escritor, &estado, 0), escritor);
    EXPECT_EQ(fim.status, 1) << fim.saida;
    EXPECT_EQ(fim.saida, recusa);
  }
  {
    Corrida corrida(texto);
    const int descritor = open(corrida.Instancia().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descritor, 0);
    void* mapa = mmap(nullptr, texto.size(), PROT_READ | PROT_WRITE, MAP_SHARED, descritor, 0);
    close(descritor);
    ASSERT_NE(mapa, MAP_FAILED) << std::strerror(errno);
    corrida.Inicia({});
    const Corrida::Fim fim = corrida.Espera();
    munmap(mapa, texto.size());
    EXPECT_EQ(fim.status, 1) << fim.saida;
    EXPECT_EQ(fim.saida, recusa);
  }
  {
    Corrida corrida(texto);
    corrida.Inicia({"QUILVAR_SEM_ARRENDAMENTO"});
    const Corrida::Fim fim = corrida.Espera();
    EXPECT_TRUE(Relatou(fim)) << "status " << fim.status << ": " << fim.saida;
  }
}
