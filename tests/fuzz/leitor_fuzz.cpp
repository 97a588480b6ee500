// libFuzzer target: any bytes as an instance file, through both readers and the building of the
// graph, with the program's block and again with a block of a few bytes, through which every line
// streams: the two must give the same verdict, message and graph; graphs of up to 50 vertices are
// also coloured, with the clock pinned, by the search checked move by move against the
// oracle-driven search, and the result checked against a recount. Anything the readers accept must
// colour without a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "entrada_fuzz.h"
#include "oraculo.h"

namespace {

// Graphs beyond this are refused by the target, not by the program: their arrays would only
// measure the fuzzer's memory limit.
constexpr int maiorGrafo = 200000;
constexpr int maiorColorido = 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static std::ostringstream silencio;
  std::cout.rdbuf(silencio.rdbuf());
  silencio.str("");
  ContextoExecucao contexto;  // the clock pinned
  contexto.segundo = [] { return std::time_t{1}; };

  int vertices = -7, arestas = -7;
  std::FILE* f = AbreEntradaFuzz(dados, tamanho);
  bool lido = LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas, contexto);
  std::fclose(f);
  if (!lido) {
    if (vertices != -7) std::abort();  // a refused header leaves the counts alone
    return 0;
  }
  if (vertices <= 0) std::abort();
  if (vertices > maiorGrafo) return 0;

  Grafo g(vertices, contexto);
  f = AbreEntradaFuzz(dados, tamanho);
  lido = LeArquivoInstanciaColoracaoGrafo(f, g);
  std::fclose(f);
  const std::string mensagem = silencio.str();

  // The same bytes through a block that no line but an empty one fits in whole.
  {
    ContextoExecucao pequeno = contexto;
    pequeno.blocoDeLeitura = 1 + tamanho % 7;
    silencio.str("");
    int outrosVertices = -7, outrasArestas = -7;
    f = AbreEntradaFuzz(dados, tamanho);
    const bool outroCabecalho =
        LeCabecalhoInstanciaColoracaoGrafo(f, outrosVertices, outrasArestas, pequeno);
    std::fclose(f);
    if (!outroCabecalho || outrosVertices != vertices || outrasArestas != arestas) std::abort();
    Grafo h(vertices, pequeno);
    f = AbreEntradaFuzz(dados, tamanho);
    const bool outroLido = LeArquivoInstanciaColoracaoGrafo(f, h);
    std::fclose(f);
    if (outroLido != lido || silencio.str() != mensagem) std::abort();
    if (h.Vista().grau != g.Vista().grau) std::abort();
    if (lido && h.Vista().plana.vizinhos != g.Vista().plana.vizinhos) std::abort();
  }
  if (!lido) return 0;
  if (g.Vista().maiorCor < 1 || g.Vista().maiorCor > vertices) std::abort();
  if (vertices > maiorColorido) return 0;

  // The search and the oracle-driven search side by side: every iteration's scan must choose
  // the oracle's move, so the first move on which they differ stops the run.
  g.ColoreGrafoBuscaTabu([&g](const int* s, int& v, int& c, int& fo, int iter) {
    int vOraculo = v, cOraculo = c, foOraculo = fo;
    MelhorVizinhoOraculo(g, s, vOraculo, cOraculo, foOraculo, iter);
    g.MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    if (v != vOraculo || c != cOraculo || fo != foOraculo) std::abort();
    if (!g.VerificaBusca().empty()) std::abort();
  });
  if (!g.VerificaBusca().empty()) std::abort();
  if (g.CalculaConflito() != 0) std::abort();
  for (int c : g.Vista().cor) {
    if (c < 0 || c >= g.Vista().maiorCor) std::abort();
  }
  return 0;
}
