// libFuzzer target of the readers alone: any bytes as an instance file, through both readers and
// the building of the rows, with nothing coloured, so that it runs thousands of inputs a second
// where the target that colours against the oracle (leitor_fuzz.cpp) runs tens. What the readers
// accept must give rows that are ascending, free of repeats, within the graph and symmetric,
// degrees that count the rows' members at least once each, and a colour bound in [1,n]; what
// they refuse must leave the counts alone and say why in one line; the summary of a header
// accepted must be that of a prefix of the bytes, in any block.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "entrada_fuzz.h"

namespace {

// Larger graphs are refused by the target: their arrays would only slow the fuzzer down.
constexpr int maiorGrafo = 5000;

// One line, and only one, ends a refusal.
bool UmaLinha(const std::string& texto) {
  return !texto.empty() && texto.find('\n') == texto.size() - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static std::ostringstream silencio;
  std::cout.rdbuf(silencio.rdbuf());
  silencio.str("");

  int vertices = -7, arestas = -7;
  std::FILE* f = AbreEntradaFuzz(dados, tamanho);
  bool lido = LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas, ContextoExecucao());
  std::fclose(f);
  if (!lido) {
    if (vertices != -7 || arestas != -7 || !UmaLinha(silencio.str())) std::abort();
    return 0;
  }
  if (vertices <= 0 || !silencio.str().empty()) std::abort();
  // The header's summary is that of a prefix of the bytes, whatever the block it was read in.
  for (const std::size_t bloco : {ContextoExecucao().blocoDeLeitura, 1 + tamanho % 7}) {
    f = AbreEntradaFuzz(dados, tamanho);
    ProblemaInstancia problema;
    long linha = 0;
    std::string falha;
    bool achado = false;
    {
      LinhasInstancia linhas(f, bloco);
      achado = LeProblemaInstancia(linhas, problema, linha, falha);
    }
    std::fclose(f);
    if (!achado || problema.cabecalho.bytes > tamanho) std::abort();
    ResumoInstancia prefixo;
    prefixo.Acrescenta(reinterpret_cast<const char*>(dados), problema.cabecalho.bytes);
    if (prefixo != problema.cabecalho) std::abort();
  }
  if (vertices > maiorGrafo) return 0;

  Grafo g(vertices, ContextoExecucao());
  f = AbreEntradaFuzz(dados, tamanho);
  lido = LeArquivoInstanciaColoracaoGrafo(f, g);
  std::fclose(f);
  if (!lido) {
    if (!UmaLinha(silencio.str())) std::abort();
    return 0;
  }
  const VistaGrafo vista = g.Vista();
  if (vista.maiorCor < 1 || vista.maiorCor > vertices) std::abort();
  if (!g.VerificaBusca().empty()) std::abort();
  for (int v = 0; v < vertices; v++) {
    const VizinhosGrafo vizinhos = vista.grafo.Vizinhos(v);
    if (vista.grau[v] < static_cast<int>(vizinhos.size())) std::abort();
    if (vista.grafo.TemEntrada(v) == vizinhos.empty()) std::abort();
  }
  return 0;
}
