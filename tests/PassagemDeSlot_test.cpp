// Passing a colour's slot on (ContextoExecucao::passaSlots) against moves that never pass it:
// the same runs, move for move, on every family of graph that the program is run on.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "apoio.h"

namespace {

// What a run leaves to compare: every move that it made, with its value; its report, as
// printed; and its best colouring. The state is recounted before every selection.
struct Execucao {
  // One entry for each selection, "v c fo" in the order made; a recount that differs adds an entry
  // of its own just before the move of that iteration.
  std::vector<std::string> movimentos;
  std::string relatorio;
  std::vector<int> cores;
};

// The two runs of a pair get contexts that differ in passaSlots alone, so a difference between
// them comes from that switch.
ContextoExecucao Contexto(bool passaSlots) {
  ContextoExecucao contexto = ContextoDeTeste();
  contexto.passaSlots = passaSlots;
  return contexto;
}

// Expects a graph with its edges in and AtualizaMaiorCor already called. The function given to the
// search stands where a move is chosen: it recounts, lets MelhorVizinhoBuscaTabu choose, and notes
// the choice.
Execucao Colore(Grafo& g) {
  Execucao execucao;
  SaidaCapturada saida;
  g.ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
    if (const std::string diferenca = g.VerificaBusca(); !diferenca.empty()) {
      execucao.movimentos.push_back("iteration " + std::to_string(iter) + ": " + diferenca);
    }
    // v, c and fo are references that this call fills, so the entry is written after it: vertex 12
    // to colour 3 with value 5 gives "12 3 5".
    g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    execucao.movimentos.push_back(std::to_string(v) + " " + std::to_string(c) + " " +
                                  std::to_string(fo));
  });
  // Printed while `saida` still captures, and before its text is read, so that the objective
  // becomes part of the report.
  g.ImprimeFuncaoObjetivo();
  const int conflitos = g.CalculaConflito();
  execucao.relatorio = saida.Texto() + "Conflitos: " + std::to_string(conflitos) + "\n";
  execucao.cores = Inteiros(g.Vista().cor);
  return execucao;
}

Execucao ColoreArestas(int n, const Arestas& arestas, bool passaSlots) {
  Grafo g(n, Contexto(passaSlots));
  for (auto [v, w] : arestas) g.AdicionaAresta(v, w);
  g.AtualizaMaiorCor();
  return Colore(g);
}

// The file is read twice: the header first, for the number of vertices that sizes the graph, then
// the whole for its edges. EXPECT_TRUE and not ASSERT_TRUE, which cannot be used in a function
// that returns a value.
Execucao ColoreArquivo(const std::string& arquivo, bool passaSlots) {
  int vertices = 0, arestas = 0;
  EXPECT_TRUE(
      LeCabecalhoInstanciaColoracaoGrafo(arquivo.c_str(), vertices, arestas, Contexto(passaSlots)));
  Grafo g(vertices, Contexto(passaSlots));
  EXPECT_TRUE(LeArquivoInstanciaColoracaoGrafo(arquivo.c_str(), g));
  return Colore(g);
}

}  // namespace

TEST(PassagemDeSlot, SameRunsWithAndWithoutPassingSlots) {
  struct Familia {
    const char* nome;
    int n;
    Arestas arestas;
  } familias[] = {
      {"star", 400, Estrela(400)},
      {"hubs", 300, ComHubs(300, 4, 0.01, 3)},
      {"power law", 500, PotenciaChungLu(500, 1500, 2.1, 5)},
      {"preferential", 400, Preferencial(400, 3, 7)},
      {"sparse", 600, GrafoAleatorio(600, 0.008, 11)},
      {"dense", 90, GrafoAleatorio(90, 0.5, 13)},
  };
  const char* dimacs[] = {"DSJC125.1.col", "miles250.col", "queen10_10.col", "le450_15a.col"};
  for (const std::time_t segundo :
       {std::time_t{1}, std::time_t{7}, std::time_t{60}, std::time_t{1700000000}}) {
    // Holds for both runs of every pair below, so that the clock cannot make them differ; each run
    // also builds its own graph, and nothing carries over from one to the other.
    SegundoFixo relogio(segundo);
    for (const Familia& f : familias) {
      const Execucao passando = ColoreArestas(f.n, f.arestas, true);
      const Execucao semPassar = ColoreArestas(f.n, f.arestas, false);
      EXPECT_EQ(passando.movimentos, semPassar.movimentos) << f.nome << ", second " << segundo;
      EXPECT_EQ(passando.relatorio, semPassar.relatorio) << f.nome << ", second " << segundo;
      EXPECT_EQ(passando.cores, semPassar.cores) << f.nome << ", second " << segundo;
    }
    for (const char* nome : dimacs) {
      const std::string arquivo = std::string(QUILVAR_DADOS) + "/" + nome;
      const Execucao passando = ColoreArquivo(arquivo, true);
      const Execucao semPassar = ColoreArquivo(arquivo, false);
      EXPECT_EQ(passando.movimentos, semPassar.movimentos) << nome << ", second " << segundo;
      EXPECT_EQ(passando.relatorio, semPassar.relatorio) << nome << ", second " << segundo;
      EXPECT_EQ(passando.cores, semPassar.cores) << nome << ", second " << segundo;
    }
  }
}
