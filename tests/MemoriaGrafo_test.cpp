// The memory account's figure of a run against what the process really takes, and the needs
// that a reader weighs before each stage.

#include "MemoriaGrafo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

#include "Grafo.h"
#include "apoio.h"

namespace {

struct Medida {
  std::size_t pico = 0;       // the account's peak
  std::size_t residente = 0;  // what the process's peak resident memory grew by, less the
                              // pages of files (its code) that it brought in
  bool feita = false;         // false where the peak cannot be reset (no /proc)
};

// A whole run of the graph of n vertices and `arestas` in a child process of its own: its peak
// resident memory (VmHWM) is reset when it starts, so that its growth over the run is the run's
// own, which the account's peak is compared with. The pages of the code that the run is the
// first to execute are resident too, but they are the program's file and no array's: what the
// pages of files grew by is left out.
Medida MedeExecucao(int n, const Arestas& arestas) {
  int tubo[2];
  if (pipe(tubo) != 0) return {};
  const pid_t filho = fork();
  if (filho == 0) {
    close(tubo[0]);
    Medida m;
    m.feita = ZeraPicoDoProcesso();
    const std::size_t antes = StatusDoProcesso("VmRSS");
    const std::size_t arquivosAntes = StatusDoProcesso("RssFile");
    {
      SegundoFixo relogio(11);
      SaidaCapturada silencio;
      Grafo g(n, ContextoDeTeste());
      for (auto [v, w] : arestas) g.AdicionaAresta(v, w);
      g.AtualizaMaiorCor();
      g.ColoreGrafoBuscaTabu();
      m.pico = g.Orcamento().Pico();
    }
    const std::size_t depois = StatusDoProcesso("VmHWM");
    const std::size_t arquivos = StatusDoProcesso("RssFile") - arquivosAntes;
    m.residente = depois > antes + arquivos ? depois - antes - arquivos : 0;
    m.feita = m.feita && antes > 0 && depois > 0;
    const bool escrito = write(tubo[1], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
    _exit(escrito ? 0 : 1);
  }
  close(tubo[1]);
  Medida m;
  const bool lido = filho > 0 && read(tubo[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m);
  close(tubo[0]);
  int status = 0;
  if (filho > 0) waitpid(filho, &status, 0);
  if (!lido || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return m;
}

// `m` edges between pairs drawn at random from the first `de` of n vertices, ends numbered from 1.
Arestas ParesAoAcaso(int de, long m, unsigned semente) {
  std::mt19937 gerador(semente);
  std::uniform_int_distribution<int> ponta(1, de);
  Arestas arestas;
  arestas.reserve(static_cast<std::size_t>(m));
  while (static_cast<long>(arestas.size()) < m) {
    const int v = ponta(gerador), w = ponta(gerador);
    if (v != w) arestas.emplace_back(v, w);
  }
  return arestas;
}

// `hubs` hubs, 1 to hubs, and every other vertex of n a leaf of one of them.
Arestas HubsEFolhas(int n, int hubs) {
  Arestas arestas;
  for (int v = hubs + 1; v <= n; v++) arestas.emplace_back(v % hubs + 1, v);
  return arestas;
}

}  // namespace

// The account's peak is what the process really takes over a run, within a few percent, for
// shapes whose peaks fall in different stages: a star (the search), random pairs (the sort of
// the lines), a graph of many isolated vertices, hubs beside many leaves, and a dense graph.
TEST(MemoriaGrafo, TheAccountsPeakIsWhatTheProcessTakes) {
#ifdef QUILVAR_VERIFICA
  GTEST_SKIP() << "the recount after every move takes arrays of its own, which no run has";
#endif
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer maps memory of its own beside every block";
#endif
  const struct {
    const char* nome;
    int n;
    Arestas arestas;
  } casos[] = {
      {"star", 1000000, Estrela(1000000)},
      {"random pairs", 300000, ParesAoAcaso(300000, 1500000, 3)},
      {"many isolated vertices", 4000000, ParesAoAcaso(20000, 100000, 5)},
      {"hubs and leaves", 200000, HubsEFolhas(200000, 20)},
      {"dense", 1000, GrafoAleatorio(1000, 0.5, 9)},
  };
  for (const auto& c : casos) {
    const Medida m = MedeExecucao(c.n, c.arestas);
    if (!m.feita) GTEST_SKIP() << "the peak resident memory cannot be reset or read here";
    const double real = static_cast<double>(m.residente);
    const double conta = static_cast<double>(m.pico);
    // The account holds back 1 MiB for what it does not follow. It charges an array of large
    // pages whole, as the kernel maps it when it gives large pages; where it gives small ones
    // instead, the process takes less, by the arrays' last large page at most: some percent.
    EXPECT_GE(conta + static_cast<double>(OrcamentoMemoria::folga), real)
        << c.nome << ": the account counts too little (" << m.pico << " against " << m.residente
        << ")";
    EXPECT_LE(conta, 1.06 * real + 256 * 1024) << c.nome << ": the account counts too much ("
                                               << m.pico << " against " << m.residente << ")";
  }
}

// The need that a scheduler reads from a problem line covers the run's peak, the graph as built
// included, and passes it by less than its guess of the search's counts, which a star's search
// hardly has.
TEST(MemoriaGrafo, TheNeedOfAProblemLineCoversTheRun) {
  const struct {
    const char* nome;
    int n;
    Arestas arestas;
  } casos[] = {
      {"star", 50000, Estrela(50000)},
      {"random pairs", 30000, ParesAoAcaso(30000, 150000, 3)},
      {"dense", 300, GrafoAleatorio(300, 0.5, 9)},
  };
  for (const auto& c : casos) {
    SegundoFixo relogio(11);
    SaidaCapturada silencio;
    Grafo g(c.n, ContextoDeTeste());
    for (auto [v, w] : c.arestas) g.AdicionaAresta(v, w);
    g.AtualizaMaiorCor();
    g.ColoreGrafoBuscaTabu();
    const std::size_t necessidade = NecessidadeDoCabecalho(c.n, c.arestas.size());
    EXPECT_GE(necessidade, g.Orcamento().Pico()) << c.nome;
    EXPECT_LE(static_cast<double>(necessidade), 3 * static_cast<double>(g.Orcamento().Pico()))
        << c.nome;
  }
}
