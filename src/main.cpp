// The run: read the instance, build the graph, time the colouring, print the report.

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "SaidaVigiada.h"
#include "Timer.h"

// The path of the instance file, relative to the working directory of a run, comes from the
// build (CMake's QUILVAR_INSTANCE).
#ifndef QUILVAR_INSTANCE
#error "QUILVAR_INSTANCE, the path of the instance file, is defined by CMakeLists.txt"
#endif

namespace {

// Read the instance, build the graph, time the colouring, report. A run that cannot go on says
// why on standard output, on a line of its own, and gives status 1.
int Executa(const SaidaVigiada& saida) {
  char arquivo[] = QUILVAR_INSTANCE;
  int vertice = 0;
  int aresta = 0;
  try {
    const ContextoExecucao contexto;  // the real clock and the kernel's memory figures
    // The file, held open from the first read to the end of the second; the watch's queue, to
    // the end of the run (VigiaInstancia::Encerra).
    InstanciaAberta instancia;
    if (!LeCabecalhoInstanciaColoracaoGrafo(arquivo, vertice, aresta, instancia, contexto))
      return 1;
    Grafo g(vertice, contexto);
    if (!LeArquivoInstanciaColoracaoGrafo(arquivo, g, instancia)) return 1;
    instancia.arquivo = ArquivoInstancia();
    Timer t;
    t.start();
    g.ColoreGrafoBuscaTabu();
    t.stop();
    g.ImprimeFuncaoObjetivo();
    int conflitos = g.CalculaConflito();
    std::cout << "Conflitos: " << conflitos << std::endl;
    std::cout << "Tempo: ";
    t.printElapsedTimeInMilliSec();
  } catch (const MemoriaInsuficiente& falta) {
    std::cout << LinhaPropria(saida) << falta.what() << std::endl;
    return 1;
  } catch (const std::bad_alloc&) {
    std::cout << LinhaPropria(saida) << "memória insuficiente para o grafo de " << vertice
              << " vértices" << std::endl;
    return 1;
  } catch (const EstadoDivergente& divergencia) {
    std::cout << LinhaPropria(saida) << "estado da busca divergente na " << divergencia.what()
              << std::endl;
    return 1;
  } catch (const std::exception& falha) {
    // Nothing else is thrown by design; whatever is, ends the run with its own words rather
    // than in std::terminate with the output redirected.
    std::cout << LinhaPropria(saida) << "erro interno: " << falha.what() << std::endl;
    return 1;
  }
  return 0;
}

}  // namespace

// One fixed run; arguments are not read. What it writes must reach standard output: when a
// write fails, the run says so in one line on standard error and ends with status 1. A pipe
// closed early ends it by SIGPIPE, as for any console program.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  SaidaVigiada saida(std::cout.rdbuf());
  std::cout.rdbuf(&saida);
  const int status = Executa(saida);
  std::cout.flush();
  std::cout.rdbuf(saida.Destino());
  if (saida.Erro() != 0 || !std::cout) {
    std::cerr << (status == 0 ? "erro ao escrever o relatório: " : "erro ao escrever a mensagem: ")
              << std::strerror(saida.Erro() != 0 ? saida.Erro() : EIO) << std::endl;
    return 1;
  }
  return status;
}
