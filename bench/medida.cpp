// One measured colouring of one instance file: reads it as the program does, colours it with the
// clock pinned to a given second, and prints one line of figures for the scaling run.
//   medida <file> <second> [oraculo]
// With "oraculo" the search values its moves by the straightforward evaluation of the tests.
// prints: vertices edges maiorCor colours conflicts iterations read_ms colouring_ms
//         evaluations_per_s peak_rss_kib

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "Timer.h"
#include "oraculo.h"

int main(int argc, char** argv) {
  const bool oraculo = argc == 4 && std::string(argv[3]) == "oraculo";
  if (argc != 3 && !oraculo) {
    std::cout << "uso: medida <arquivo> <segundo> [oraculo]" << std::endl;
    return 2;
  }
  static std::time_t segundo = std::atol(argv[2]);
  segundoCalendario = [] { return segundo; };
  int vertice = 0, aresta = 0;
  Timer leitura;
  leitura.start();
  if (!LeCabecalhoInstanciaColoracaoGrafo(argv[1], vertice, aresta)) return 1;
  Grafo g(vertice);
  if (!LeArquivoInstanciaColoracaoGrafo(argv[1], g)) return 1;
  leitura.stop();
  std::ostringstream melhorias;  // the improving values are not part of the figures
  std::streambuf* cout = std::cout.rdbuf(melhorias.rdbuf());
  Timer t;
  t.start();
  if (oraculo) {
    g.ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
      MelhorVizinhoOraculo(g, s, v, c, fo, iter);
    });
  } else {
    g.ColoreGrafoBuscaTabu();
  }
  t.stop();
  int conflitos = g.CalculaConflito();
  std::cout.rdbuf(cout);
  std::size_t arestas = 0;
  for (const auto& [v, vizinhos] : g.Adjacencia()) arestas += vizinhos.size();
  const double avaliacoes =
      static_cast<double>(g.Iteracoes()) * g.NumVertice() * (g.MaiorCor() - 1);
  rusage uso;
  getrusage(RUSAGE_SELF, &uso);
  std::cout << g.NumVertice() << ' ' << arestas / 2 << ' ' << g.MaiorCor() << ' ' << g.KColoracao()
            << ' ' << conflitos << ' ' << g.Iteracoes() << ' ' << leitura.getElapsedTimeInMilliSec()
            << ' ' << t.getElapsedTimeInMilliSec() << ' '
            << avaliacoes / (t.getElapsedTimeInMilliSec() / 1000.0) << ' ' << uso.ru_maxrss
            << std::endl;
  return 0;
}
