// Each fast path of the search (AtalhosBusca) switched off against all of them taken: the same
// runs, move for move, on every family of graph that the program is run on.

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "apoio.h"

namespace {

// What a run leaves to compare: every move that it made, with its value; its report, as
// printed; and its best colouring. The state is recounted before every selection.
struct Execucao {
  std::vector<std::string> movimentos;
  std::string relatorio;
  std::vector<int> cores;
};

ContextoExecucao Contexto(AtalhosBusca atalhos) {
  ContextoExecucao contexto = ContextoDeTeste();
  contexto.atalhos = atalhos;
  return contexto;
}

// A run stops at the first difference from the recount, or past iteracoesAoMaximo: a fault may
// keep a search improving forever. A build that recounts after every move (QUILVAR_VERIFICA)
// stops the run itself.
constexpr int iteracoesAoMaximo = 100000;

Execucao Colore(Grafo& g) {
  Execucao execucao;
  SaidaCapturada saida;
  try {
    g.ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
#ifndef QUILVAR_VERIFICA
      if (const std::string diferenca = g.VerificaBusca(); !diferenca.empty()) {
        throw std::runtime_error("iteration " + std::to_string(iter) + ": " + diferenca);
      }
#endif
      if (iter > iteracoesAoMaximo) throw std::runtime_error("a search without end");
      g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
      execucao.movimentos.push_back(std::to_string(v) + " " + std::to_string(c) + " " +
                                    std::to_string(fo));
    });
  } catch (const std::exception& parada) {
    execucao.relatorio = parada.what();
    return execucao;
  }
  g.ImprimeFuncaoObjetivo();
  const int conflitos = g.CalculaConflito();
  execucao.relatorio = saida.Texto() + "Conflitos: " + std::to_string(conflitos) + "\n";
  execucao.cores = Inteiros(g.Vista().cor);
  return execucao;
}

Execucao ColoreArestas(int n, const Arestas& arestas, AtalhosBusca atalhos) {
  Grafo g(n, Contexto(atalhos));
  for (auto [v, w] : arestas) g.AdicionaAresta(v, w);
  g.AtualizaMaiorCor();
  return Colore(g);
}

Execucao ColoreArquivo(const std::string& arquivo, AtalhosBusca atalhos) {
  int vertices = 0, arestas = 0;
  EXPECT_TRUE(
      LeCabecalhoInstanciaColoracaoGrafo(arquivo.c_str(), vertices, arestas, Contexto(atalhos)));
  Grafo g(vertices, Contexto(atalhos));
  EXPECT_TRUE(LeArquivoInstanciaColoracaoGrafo(arquivo.c_str(), g));
  return Colore(g);
}

// Runs with the fast paths of `atalhos` off against runs with all of them taken, on each
// family at four pinned seconds.
void ComparaComTodos(AtalhosBusca atalhos) {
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
  const char* dimacs[] = {"DSJC125.1.col", "DSJC250.5.col", "miles250.col", "queen10_10.col",
                          "le450_15a.col"};
  for (const std::time_t segundo :
       {std::time_t{1}, std::time_t{7}, std::time_t{60}, std::time_t{1700000000}}) {
    SegundoFixo relogio(segundo);
    const auto compara = [&](const std::string& nome, const Execucao& todos, const Execucao& sem) {
      const std::string onde = nome + ", second " + std::to_string(segundo);
      EXPECT_EQ(todos.movimentos, sem.movimentos) << onde;
      EXPECT_EQ(todos.relatorio, sem.relatorio) << onde;
      EXPECT_EQ(todos.cores, sem.cores) << onde;
    };
    for (const Familia& f : familias) {
      compara(f.nome, ColoreArestas(f.n, f.arestas, AtalhosBusca{}),
              ColoreArestas(f.n, f.arestas, atalhos));
    }
    for (const char* nome : dimacs) {
      const std::string arquivo = std::string(QUILVAR_DADOS) + "/" + nome;
      compara(nome, ColoreArquivo(arquivo, AtalhosBusca{}), ColoreArquivo(arquivo, atalhos));
    }
  }
}

}  // namespace

TEST(AtalhosBusca, PassingSlotsMakesThePlainMoves) {
  ComparaComTodos({.passaSlots = false, .caminhaEmBlocos = true});
}

TEST(AtalhosBusca, TheWalkInBlocksMakesThePlainMoves) {
  ComparaComTodos({.passaSlots = true, .caminhaEmBlocos = false});
}

TEST(AtalhosBusca, BothTogetherMakeThePlainMoves) {
  ComparaComTodos({.passaSlots = false, .caminhaEmBlocos = false});
}
