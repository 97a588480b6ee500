#include "InstanciaColoracaoGrafo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "apoio.h"
#include "entradas.h"

namespace {

using Pares = std::set<std::pair<int, int>>;

// Edges of a graph numbered from 1, each once with the lower end first.
Pares ParesDe(const Grafo& g) {
  Pares pares;
  for (const auto& [v, vizinhos] : g.Adjacencia()) {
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

Leitura Le(const std::string& caminho) {
  Leitura r;
  SaidaCapturada saida;
  if (LeCabecalhoInstanciaColoracaoGrafo(caminho.c_str(), r.vertices, r.arestas)) {
    Grafo g(r.vertices);
    r.lido = LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g);
    r.pares = ParesDe(g);
    r.grau = g.Grau();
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
  for (const Caso& c : casos) {
    Leitura r = Le(Entrada(c.arquivo));
    EXPECT_TRUE(r.lido) << c.arquivo << ": " << r.saida;
    EXPECT_EQ(r.saida, "") << c.arquivo;
    EXPECT_EQ(r.vertices, c.vertices) << c.arquivo;
    EXPECT_EQ(r.arestas, c.arestas) << c.arquivo;
    EXPECT_EQ(r.pares, c.pares) << c.arquivo;
  }
}

TEST(Leitores, RepeatedEdgesRaiseTheDegreeEachTime) {
  Leitura r = Le(Entrada("arestas-repetidas.col"));
  EXPECT_EQ(r.grau, std::vector<int>({3, 4, 1}));
}

TEST(Leitores, RefusedFilesSayWhyOnOneLine) {
  for (const EntradaRuim& c : entradasRuins) {
    Leitura r = Le(Entrada(c.arquivo));
    EXPECT_FALSE(r.lido) << c.arquivo;
    if (c.soOInicio) {
      EXPECT_EQ(r.saida.rfind(c.mensagem, 0), 0u) << c.arquivo << ": " << r.saida;
      EXPECT_EQ(r.saida.find('\n'), r.saida.size() - 1) << c.arquivo;
    } else {
      EXPECT_EQ(r.saida, c.mensagem + "\n") << c.arquivo;
    }
  }
}

TEST(Leitores, MissingFileOrDirectoryIsNotFound) {
  for (std::string caminho : {Entrada("nao-existe.col"), std::string(QUILVAR_ENTRADAS)}) {
    Leitura r = Le(caminho);
    EXPECT_FALSE(r.lido) << caminho;
    EXPECT_EQ(r.vertices, -7) << caminho;
    EXPECT_EQ(r.saida, "Arquivo não encontrado\n") << caminho;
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

// The edge reader never takes the line that ends the comment skipping as an edge.
TEST(Leitores, FirstLineAfterTheCommentsIsNeverAnEdge) {
  char texto[] = "c x\ne 1 2\ne 2 3\n";
  std::FILE* f = fmemopen(texto, sizeof texto - 1, "r");
  Grafo g(3);
  SaidaCapturada saida;
  EXPECT_TRUE(LeArquivoInstanciaColoracaoGrafo(f, g));
  std::fclose(f);
  EXPECT_EQ(ParesDe(g), Pares({{2, 3}}));
  EXPECT_EQ(g.MaiorCor(), 2);
}

// The three refusals of a graph too large for the memory left, with that memory set small. The
// limits lie between the true need and an undercount of it by a third, and the figures are
// worked by hand from the sizes that a 64-bit libstdc++ and glibc take (Grafo_test measures
// the set and map nodes): 180 bytes per vertex before any edge, of which 96 are its map entry;
// 8 per edge line while reading goes on; 44 per member of a neighbour set (its node and its int
// in the rows); 8 per cell of the search's two n x width tables, counted here at the least width
// that a colouring can give them, 3 columns (the true width is weighed when the colouring has
// counted its colours). The need is rounded up to whole MiB.
TEST(Leitores, RefuseAGraphLargerThanTheMemoryLeft) {
  MemoriaFixa memoria(0);
  std::string nosDoisSentidos = "p edge 1000 0\n";  // every pair of 1..400, both ways: 159600 lines
  for (int v = 1; v <= 400; v++) {
    for (int w = v + 1; w <= 400; w++) {
      const std::string a = std::to_string(v), b = std::to_string(w);
      nosDoisSentidos += "e " + a + " " + b + "\ne " + b + " " + a + "\n";
    }
  }
  struct Caso {
    const char* nome;
    std::string conteudo;
    std::size_t mebibytes;
    std::string mensagem;
  } casos[] = {
      // 100000 x 180 = 18000000 bytes
      {"vertices", "p edge 100000 0\n", 16,
       "linha 1: 100000 vértices precisam de 18 MiB e há 16 MiB disponíveis"},
      // after 131072 edge lines: 1000 x 96 + 131072 x 8 = 1144576 bytes
      {"edge lines", nosDoisSentidos, 1,
       "linha 131073: as arestas lidas até aqui precisam de 2 MiB e há 1 MiB disponíveis"},
      // 1000 x 96 + 159600 x 44 + 1000 x 3 x 8 = 7142400 bytes
      {"neighbour sets", nosDoisSentidos, 6,
       "o grafo de 1000 vértices e 400 cores possíveis precisa de 7 MiB e há 6 MiB disponíveis"},
  };
  for (const Caso& c : casos) {
    memoria.Muda(c.mebibytes << 20);
    ArquivoTemporario arquivo(c.conteudo);
    Leitura r = Le(arquivo.Caminho());
    EXPECT_FALSE(r.lido) << c.nome;
    EXPECT_EQ(r.saida, c.mensagem + "\n") << c.nome;
  }
}

TEST(Leitores, RefuseADegreePastTheLargestInt) {
  Grafo g(3);
  AcessoDeTeste::DefineGrau(g, 1, 2147483646);
  g.AdicionaAresta(1, 2);
  g.AdicionaAresta(3, 2);
  SaidaCapturada saida;
  EXPECT_FALSE(FechaGrafoInstancia(g, SIZE_MAX));
  EXPECT_EQ(saida.Texto(), "vértice 2 com mais de 2147483647 arestas\n");
}

// A repeated edge adds no member: 70000 copies of one edge are read, with 1 MiB left, into one,
// and coloured with two colours.
TEST(Leitores, RepeatsOfOneEdgeAddNoMember) {
  MemoriaFixa memoria(1 << 20);
  std::string repetidas = "p edge 1000 0\n";
  for (int k = 0; k < 70000; k++) repetidas += k % 2 ? "e 1 2\n" : "e 2 1\n";
  ArquivoTemporario arquivo(repetidas);
  Leitura r = Le(arquivo.Caminho());
  EXPECT_TRUE(r.lido) << r.saida;
  EXPECT_EQ(r.pares, Pares({{1, 2}}));
  EXPECT_EQ(r.grau[0], 70000);
  SegundoFixo relogio(4);
  SaidaCapturada saida;
  Grafo g(1000);
  ASSERT_TRUE(LeArquivoInstanciaColoracaoGrafo(arquivo.Caminho().c_str(), g));
  EXPECT_EQ(g.Membros(), 2u);
  g.ColoreGrafoBuscaTabu();
  EXPECT_EQ(g.KColoracao(), 2);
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
  };
  for (const Caso& c : casos) {
    FonteQueFalha fonte{c.texto, c.erro};
    std::FILE* f = AbreFonteQueFalha(fonte);
    ASSERT_NE(f, nullptr);
    SaidaCapturada saida;
    int vertices = -7, arestas = -7;
    Grafo g(3);
    const bool lido = c.cabecalho ? LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas)
                                  : LeArquivoInstanciaColoracaoGrafo(f, g);
    std::fclose(f);
    EXPECT_FALSE(lido) << c.nome;
    EXPECT_EQ(saida.Texto(), c.mensagem + "\n") << c.nome;
    EXPECT_EQ(vertices, -7) << c.nome;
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
