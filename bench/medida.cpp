// One measured run of one instance file, as the program makes it, with the clock pinned to a
// given second, and its figures on one line:
//   medida <file> <second> [oraculo]
// With "oraculo" the search values its moves by the straightforward evaluation of the tests.
// Prints, separated by blanks:
//   vertices edges colour_bound initial_colours colours objective conflicts improvements
//   iterations read_ms build_ms initial_ms search_ms colouring_ms report_ms teardown_ms
//   evaluations_per_s peak_rss_kib
// colouring_ms is what "Tempo: " reports: the initial colouring (initial_ms, up to the first
// scan of the search) and the search. Evaluations count n x (colour bound - 1) moves per
// iteration over colouring_ms.

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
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
  if (!LeCabecalhoInstanciaColoracaoGrafo(argv[1], vertice, aresta)) return 1;
  std::optional<Grafo> g(std::in_place, vertice);
  Timer leitura, construcao;
  {
    leitura.start();
    const std::size_t disponivel = memoriaDisponivel();
    ArquivoInstancia f = AbreArquivoInstancia(argv[1]);
    if (!f || !LeArestasInstancia(f.get(), *g, disponivel)) return 1;
    leitura.stop();
    construcao.start();
    if (!FechaGrafoInstancia(*g, disponivel)) return 1;
    construcao.stop();
  }

  std::ostringstream descarte;  // the improving values and the report are not the figures
  std::streambuf* cout = std::cout.rdbuf(descarte.rdbuf());
  Timer colorir, inicial;
  int coresIniciais = -1, melhorias = 0;
  colorir.start();
  inicial.start();
  g->ColoreGrafoBuscaTabu([&](const int* s, int& v, int& c, int& fo, int iter) {
    if (iter == 1) {
      inicial.stop();
      coresIniciais = g->KColoracao();
    }
    if (oraculo) {
      MelhorVizinhoOraculo(*g, s, v, c, fo, iter);
    } else {
      g->MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    }
    if (v >= 0 && fo < g->FoStar()) melhorias++;
  });
  colorir.stop();
  Timer relatorio;
  relatorio.start();
  g->ImprimeFuncaoObjetivo();
  const int conflitos = g->CalculaConflito();
  relatorio.stop();
  std::cout.rdbuf(cout);

  const double ms = colorir.getElapsedTimeInMilliSec();
  const double avaliacoes =
      static_cast<double>(g->Iteracoes()) * g->NumVertice() * (g->MaiorCor() - 1);
  std::ostringstream linha;
  linha << g->NumVertice() << ' ' << g->Membros() / 2 << ' ' << g->MaiorCor() << ' '
        << coresIniciais << ' ' << g->KColoracao() << ' ' << g->FoStar() << ' ' << conflitos << ' '
        << melhorias << ' ' << g->Iteracoes() << ' ' << leitura.getElapsedTimeInMilliSec() << ' '
        << construcao.getElapsedTimeInMilliSec() << ' ' << inicial.getElapsedTimeInMilliSec() << ' '
        << ms - inicial.getElapsedTimeInMilliSec() << ' ' << ms << ' '
        << relatorio.getElapsedTimeInMilliSec();
  Timer desmonte;
  desmonte.start();
  g.reset();
  desmonte.stop();
  rusage uso;
  getrusage(RUSAGE_SELF, &uso);
  std::cout << linha.str() << ' ' << desmonte.getElapsedTimeInMilliSec() << ' '
            << avaliacoes / (ms / 1000.0) << ' ' << uso.ru_maxrss << std::endl;
  return 0;
}
