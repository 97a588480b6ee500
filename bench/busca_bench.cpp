// Speed of the colouring: the whole tabu search on benchmark and generated graphs, and the
// reading of a large instance. The clock is pinned. The search driven by the straightforward
// evaluation (oracle-search/...), which takes tens of seconds, runs only under a filter that
// names it, e.g. --benchmark_filter=oracle. A benchmark graph that is missing is named, and the
// run ends with status 1.
//
// Counters: evaluations/s counts n * (maiorCor - 1) candidate moves per iteration (the tabu
// moves, at most 48 at a time, included); time/iteration is the colouring time over the
// iterations (in seconds), initial colouring included.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "apoio.h"
#include "oraculo.h"

namespace {

struct Instancia {
  int n = 0;
  Arestas arestas;
};

Instancia LeInstancia(const std::string& caminho) {
  Instancia r;
  int m = 0;
  SaidaCapturada silencio;
  if (!LeCabecalhoInstanciaColoracaoGrafo(caminho.c_str(), r.n, m)) return {};
  Grafo g(r.n);
  if (!LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g)) return {};
  for (const auto& [v, vizinhos] : g.Adjacencia()) {
    for (int w : vizinhos) {
      if (v < w) r.arestas.emplace_back(v + 1, w + 1);
    }
  }
  return r;
}

Instancia Gerada(int n, double p, unsigned semente) { return {n, GrafoAleatorio(n, p, semente)}; }

template <class Busca>
void MedeBusca(benchmark::State& state, const Instancia& instancia, Busca busca) {
  SegundoFixo relogio(1000);
  double avaliacoes = 0;
  double iteracoes = 0;
  std::optional<Grafo> g;  // built and destroyed outside the timed part
  for (auto _ : state) {
    state.PauseTiming();
    g.reset();
    g.emplace(GrafoDeArestas(instancia.n, instancia.arestas));
    state.ResumeTiming();
    {
      SaidaCapturada silencio;
      busca(*g);
    }
    avaliacoes += static_cast<double>(g->Iteracoes()) * g->NumVertice() * (g->MaiorCor() - 1);
    iteracoes += g->Iteracoes();
  }
  state.counters["evaluations/s"] = benchmark::Counter(avaliacoes, benchmark::Counter::kIsRate);
  state.counters["iterations"] = iteracoes / static_cast<double>(state.iterations());
  state.counters["time/iteration"] =
      benchmark::Counter(iteracoes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Rapida(Grafo& g) { g.ColoreGrafoBuscaTabu(); }

void Oraculo(Grafo& g) {
  g.ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
    MelhorVizinhoOraculo(g, s, v, c, fo, iter);
  });
}

void Leitura(benchmark::State& state, const std::string& caminho) {
  for (auto _ : state) {
    int n = 0, m = 0;
    LeCabecalhoInstanciaColoracaoGrafo(caminho.c_str(), n, m);
    Grafo g(n);
    LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g);
    benchmark::DoNotOptimize(g.MaiorCor());
  }
}

// True when the command line has a filter that names the oracle-driven search.
bool PedeOraculo(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const std::string argumento = argv[i];
    if (argumento.rfind("--benchmark_filter=", 0) == 0 &&
        argumento.find("oracle") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dados = QUILVAR_DADOS_COMPARTILHADOS;
  for (const std::string& caminho : {std::string(QUILVAR_DADOS) + "/DSJC125.1.col",
                                     dados + "/DSJC500.5.col", dados + "/DSJC1000.5.col"}) {
    if (!std::filesystem::exists(caminho)) {
      std::cerr << "busca_bench: " << caminho << " not found" << std::endl;
      return 1;
    }
  }
  static const Instancia dsjc125 = LeInstancia(std::string(QUILVAR_DADOS) + "/DSJC125.1.col");
  static const Instancia dsjc500 = LeInstancia(dados + "/DSJC500.5.col");
  static const Instancia dsjc1000 = LeInstancia(dados + "/DSJC1000.5.col");
  static const Instancia denso250 = Gerada(250, 0.5, 250);
  static const Instancia esparso10k = Gerada(10000, 0.001, 10000);

  auto registra = [](const char* nome, const Instancia& instancia, auto busca) {
    return benchmark::RegisterBenchmark(
               nome, [&instancia, busca](benchmark::State& s) { MedeBusca(s, instancia, busca); })
        ->Unit(benchmark::kMillisecond);
  };
  registra("search/DSJC125.1", dsjc125, Rapida);
  registra("search/DSJC500.5", dsjc500, Rapida);
  registra("search/DSJC1000.5", dsjc1000, Rapida);
  registra("search/G(250,0.5)", denso250, Rapida);
  registra("search/sparse-10000-deg10", esparso10k, Rapida);
  if (PedeOraculo(argc, argv)) {
    registra("oracle-search/DSJC125.1", dsjc125, Oraculo);
    registra("oracle-search/G(250,0.5)", denso250, Oraculo)->Iterations(1);
    registra("oracle-search/DSJC500.5", dsjc500, Oraculo)->Iterations(1);
  }
  benchmark::RegisterBenchmark("read/DSJC1000.5", [dados](benchmark::State& s) {
    Leitura(s, dados + "/DSJC1000.5.col");
  })->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
