#include <iostream>
#include <new>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "Timer.h"

#ifndef QUILVAR_INSTANCE
#define QUILVAR_INSTANCE \
  "../../../../../../NetBeansProjects/Instancias/ColoracaoGrafo/DSJC125.1.col"
#endif

// One fixed run: read the instance, build the graph, time the colouring, report. Arguments are
// not read. A run that cannot go on has said why on standard output and ends with status 1.
int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  char arquivo[] = QUILVAR_INSTANCE;
  int vertice = 0;
  int aresta = 0;
  try {
    if (!LeCabecalhoInstanciaColoracaoGrafo(arquivo, vertice, aresta)) return 1;
    Grafo g(vertice);
    if (!LeArquivoInstanciaColoracaoGrafo(arquivo, g)) return 1;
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
    std::cout << falta.what() << std::endl;
    return 1;
  } catch (const std::bad_alloc&) {
    std::cout << "memória insuficiente para o grafo de " << vertice << " vértices" << std::endl;
    return 1;
  } catch (const EstadoDivergente& divergencia) {
    std::cout << "estado da busca divergente na " << divergencia.what() << std::endl;
    return 1;
  }
  return 0;
}
