// Speed of the colouring: the whole tabu search on benchmark and generated graphs, and the
// reading of a large instance. The clock is pinned. The search driven by the straightforward
// evaluation (oracle-search/...), which takes tens of seconds, runs only under a filter that
// names it, e.g. --benchmark_filter=oracle. A benchmark graph that is missing is named, and the
// run ends with status 1.
//
// initial/... times the initial colouring alone, first-fit/... a plain first-fit pass over the
// same rows in the same vertex order, its yardstick.
//
// Counters: evaluations/s counts n * (maiorCor - 1) candidate moves per iteration (the tabu
// moves, at most 48 at a time, included); time/iteration is the colouring time over the
// iterations (in seconds), initial colouring included.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
  Grafo g(r.n, ContextoDeTeste());
  if (!LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g)) return {};
  for (const auto& [v, vizinhos] : g.Vista().grafo) {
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
    const VistaGrafo vista = g->Vista();
    avaliacoes += static_cast<double>(vista.iteracoes) * vista.numVertice * (vista.maiorCor - 1);
    iteracoes += vista.iteracoes;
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
    InstanciaAberta instancia;
    if (!LeCabecalhoInstanciaColoracaoGrafo(caminho.c_str(), n, m, instancia)) {
      state.SkipWithError("the header cannot be read");
      break;
    }
    Grafo g(n, ContextoDeTeste());
    if (!LeArquivoInstanciaColoracaoGrafo(caminho.c_str(), g, instancia)) {
      state.SkipWithError("the edges cannot be read");
      break;
    }
    benchmark::DoNotOptimize(g.Vista().maiorCor);
  }
}

// 5n random pairs of distinct vertices: average degree 10.
Instancia Esparsa(int n, unsigned semente) {
  std::mt19937_64 sorteio(semente);
  Instancia r{n, {}};
  r.arestas.reserve(static_cast<std::size_t>(5) * n);
  while (r.arestas.size() < static_cast<std::size_t>(5) * n) {
    const int v = static_cast<int>(sorteio() % n) + 1, w = static_cast<int>(sorteio() % n) + 1;
    if (v != w) r.arestas.emplace_back(v, w);
  }
  return r;
}

// The initial colouring alone, against a plain first-fit pass over the same rows in the same
// order (the shuffle of the pinned second), which every class of one second amounts to.
void MedeInicial(benchmark::State& state, const Instancia& instancia, bool primeiroAjuste) {
  SegundoFixo relogio(1000);
  std::optional<Grafo> g;
  std::vector<int> ordem(instancia.n), cor, marca;
  for (auto _ : state) {
    state.PauseTiming();
    g.reset();
    g.emplace(GrafoDeArestas(instancia.n, instancia.arestas));
    g->EmbaralhaVetor(ordem.data(), instancia.n);
    cor.assign(instancia.n, -1);
    marca.assign(instancia.n + 1, -1);
    state.ResumeTiming();
    if (!primeiroAjuste) {
      g->ColoreGrafoClasse();
      benchmark::DoNotOptimize(g->Vista().kcoloracao);
      continue;
    }
    const AdjacenciaPlana& plana = g->Vista().plana;
    for (int v : ordem) {
      for (std::size_t k = plana.inicio[v]; k < plana.inicio[v + 1]; k++) {
        const int c = cor[plana.vizinhos[k]];
        if (c >= 0) marca[c] = v;
      }
      int c = 0;
      while (marca[c] == v) c++;
      cor[v] = c;
    }
    benchmark::DoNotOptimize(cor.data());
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
  static const Instancia esparsa1m = Esparsa(1000000, 1);
  for (auto [nome, instancia] :
       {std::pair{"DSJC1000.5", &dsjc1000}, {"sparse-10^6-deg10", &esparsa1m}}) {
    for (bool primeiroAjuste : {false, true}) {
      benchmark::RegisterBenchmark(
          (std::string(primeiroAjuste ? "first-fit/" : "initial/") + nome).c_str(),
          [grafo = instancia, primeiroAjuste](benchmark::State& s) {
            MedeInicial(s, *grafo, primeiroAjuste);
          })
          ->Unit(benchmark::kMillisecond);
    }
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
