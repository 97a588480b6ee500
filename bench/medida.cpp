// One measured run of one instance file, as the program makes it, with the clock pinned to a
// given second, and its figures on one line:
//   medida <file> <second> [oraculo] [--coloracao FILE]
//   medida --help
// With "oraculo" the search values its moves by the straightforward evaluation of the tests.
// With "--coloracao FILE" the best colouring of the run (what the graph's cor holds after the
// search) is written to FILE, one line "v c" per vertex, v from 1 to n as in the instance file
// and c its colour from 0; a file that cannot be written whole ends the run with one line and
// status 1, before the figures; so does a FILE that is the instance file itself, before anything
// is read. Writing it is in none of the times. Figures that cannot be written end the run with
// one line on standard error and status 1.
// Prints, separated by blanks:
//   vertices edges colour_bound initial_colours colours objective conflicts improvements
//   iterations read_ms build_ms initial_ms search_ms colouring_ms report_ms teardown_ms
//   evaluations_per_s peak_rss_kib
// colouring_ms is what "Tempo: " reports: the initial colouring (initial_ms, up to the first
// scan of the search) and the search. Evaluations count n x (colour bound - 1) moves per
// iteration over colouring_ms.

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "Timer.h"
#include "oraculo.h"

// True when both paths name one file that exists (a link to it included).
bool MesmoArquivo(const char* a, const char* b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Writes cor to `caminho`, one line "v c" per vertex, v from 1. False, after one line on
// standard output that names the file and the cause, when the file cannot be opened, a line
// cannot be written or the close fails (a full disk may show only there).
bool EscreveColoracao(const char* caminho, const VetorGrande<int>& cor) {
  errno = 0;
  std::FILE* f = std::fopen(caminho, "w");
  int erro = f ? 0 : (errno != 0 ? errno : EIO);
  for (std::size_t v = 0; f && erro == 0 && v < cor.size(); v++) {
    if (std::fprintf(f, "%zu %d\n", v + 1, cor[v]) < 0) erro = errno != 0 ? errno : EIO;
  }
  if (f && std::fclose(f) != 0 && erro == 0) erro = errno != 0 ? errno : EIO;
  if (erro == 0) return true;
  std::cout << "medida: coloração não escrita em " << caminho << ": " << std::strerror(erro)
            << std::endl;
  return false;
}

// The usage text that --help prints on standard output and a wrong command line on standard
// error.
const char* const textoDeUso =
    "uso: medida <arquivo> <segundo> [oraculo] [--coloracao ARQUIVO]\n"
    "Uma execução do programa sobre <arquivo>, com o relógio fixo no <segundo>, e suas fases\n"
    "numa linha: vertices edges colour_bound initial_colours colours objective conflicts\n"
    "improvements iterations read_ms build_ms initial_ms search_ms colouring_ms report_ms\n"
    "teardown_ms evaluations_per_s peak_rss_kib.\n"
    "  oraculo              a busca avalia os movimentos pela avaliação direta dos testes\n"
    "  --coloracao ARQUIVO  escreve a melhor coloração em ARQUIVO, uma linha \"v c\" por vértice\n"
    "  -h, --help           mostra este texto\n";

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << textoDeUso << std::flush;
    return std::cout ? 0 : 1;
  }
  std::vector<const char*> posicionais;
  const char* coloracao = nullptr;  // where to write the best colouring, when asked
  bool repetida = false;
  for (int i = 1; i < argc; i++) {
    if (std::string(argv[i]) == "--coloracao" && i + 1 < argc) {
      repetida = repetida || coloracao != nullptr;
      coloracao = argv[++i];
    } else {
      posicionais.push_back(argv[i]);
    }
  }
  const bool oraculo = posicionais.size() == 3 && std::string(posicionais[2]) == "oraculo";
  char* fimDoSegundo = nullptr;
  errno = 0;
  const std::time_t segundo =
      posicionais.size() >= 2 ? std::strtoll(posicionais[1], &fimDoSegundo, 10) : 0;
  const bool segundoLido = fimDoSegundo != nullptr && fimDoSegundo != posicionais[1] &&
                           *fimDoSegundo == '\0' && errno == 0;
  if ((posicionais.size() != 2 && !oraculo) || repetida || !segundoLido) {
    std::cerr << textoDeUso << std::flush;
    return 2;
  }
  const char* arquivo = posicionais[0];
  ContextoExecucao contexto;  // the clock pinned to the second given
  contexto.segundo = [segundo] { return segundo; };
  if (coloracao && MesmoArquivo(coloracao, arquivo)) {
    std::cout << "medida: coloração não escrita em " << coloracao << ": é o arquivo da instância"
              << std::endl;
    return 1;
  }

  int vertice = 0, aresta = 0;
  InstanciaAberta instancia;
  if (!LeCabecalhoInstanciaColoracaoGrafo(arquivo, vertice, aresta, instancia, contexto)) {
    return 1;
  }
  std::optional<Grafo> g(std::in_place, vertice, contexto);
  Timer leitura, construcao;
  {
    leitura.start();
    if (!LeArestasDaInstancia(arquivo, *g, instancia)) return 1;
    instancia.arquivo = ArquivoInstancia();  // the watch's queue closes with the run, as in main
    leitura.stop();
    construcao.start();
    if (!FechaGrafoInstancia(*g)) return 1;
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
      coresIniciais = g->Vista().kcoloracao;
    }
    if (oraculo) {
      MelhorVizinhoOraculo(*g, s, v, c, fo, iter);
    } else {
      g->MelhorVizinhoBuscaTabu(s, v, c, fo, iter);
    }
    if (v >= 0 && fo < g->Vista().foStar) melhorias++;
  });
  colorir.stop();
  Timer relatorio;
  relatorio.start();
  g->ImprimeFuncaoObjetivo();
  const int conflitos = g->CalculaConflito();
  relatorio.stop();
  std::cout.rdbuf(cout);
  const VistaGrafo vista = g->Vista();
  if (coloracao && !EscreveColoracao(coloracao, vista.cor)) return 1;

  const double ms = colorir.getElapsedTimeInMilliSec();
  const double avaliacoes =
      static_cast<double>(vista.iteracoes) * vista.numVertice * (vista.maiorCor - 1);
  std::ostringstream linha;
  linha << vista.numVertice << ' ' << vista.plana.vizinhos.size() / 2 << ' ' << vista.maiorCor
        << ' ' << coresIniciais << ' ' << vista.kcoloracao << ' ' << vista.foStar << ' '
        << conflitos << ' ' << melhorias << ' ' << vista.iteracoes << ' '
        << leitura.getElapsedTimeInMilliSec() << ' ' << construcao.getElapsedTimeInMilliSec() << ' '
        << inicial.getElapsedTimeInMilliSec() << ' ' << ms - inicial.getElapsedTimeInMilliSec()
        << ' ' << ms << ' ' << relatorio.getElapsedTimeInMilliSec();
  Timer desmonte;
  desmonte.start();
  g.reset();
  desmonte.stop();
  rusage uso;
  getrusage(RUSAGE_SELF, &uso);
  errno = 0;
  if (!(std::cout << linha.str() << ' ' << desmonte.getElapsedTimeInMilliSec() << ' '
                  << avaliacoes / (ms / 1000.0) << ' ' << uso.ru_maxrss << std::endl)) {
    std::cerr << "medida: números não escritos: " << std::strerror(errno != 0 ? errno : EIO)
              << std::endl;
    return 1;
  }
  return 0;
}
