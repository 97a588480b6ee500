// The run: read the instance, build the graph, time the colouring, print the report.

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <streambuf>

#include "Grafo.h"
#include "InstanciaColoracaoGrafo.h"
#include "Timer.h"

// The path of the instance file, relative to the working directory of a run, comes from the
// build (CMake's QUILVAR_INSTANCE).
#ifndef QUILVAR_INSTANCE
#error "QUILVAR_INSTANCE, the path of the instance file, is defined by CMakeLists.txt"
#endif

namespace {

// Passes everything written to std::cout on to the stream's own buffer, and keeps the errno of
// the first write or flush that fails, for the line that says why the output was lost.
class SaidaVigiada : public std::streambuf {
 public:
  explicit SaidaVigiada(std::streambuf* proprio) : destino(proprio) {}
  std::streambuf* Destino() const { return destino; }
  int Erro() const { return erro; }
  // Whether a line was begun and not ended: the search's improving values are written without
  // a line end.
  bool LinhaAberta() const { return aberta; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (traits_type::eq_int_type(destino->sputc(traits_type::to_char_type(c)),
                                 traits_type::eof())) {
      return Falha();
    }
    aberta = traits_type::to_char_type(c) != '\n';
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    errno = 0;
    const std::streamsize escritos = destino->sputn(s, n);
    if (escritos != n) Falha();
    if (escritos > 0) aberta = s[escritos - 1] != '\n';
    return escritos;
  }
  int sync() override {
    errno = 0;
    if (destino->pubsync() == 0) return 0;
    Falha();
    return -1;
  }

 private:
  int_type Falha() {
    if (erro == 0) erro = errno != 0 ? errno : EIO;
    return traits_type::eof();
  }
  std::streambuf* destino;
  int erro = 0;
  bool aberta = false;  // the last character written was not a line end
};

// What puts the message of a run that cannot go on on a line of its own: a line end when the
// search has written improving values, which it writes without one.
const char* LinhaPropria(const SaidaVigiada& saida) { return saida.LinhaAberta() ? "\n" : ""; }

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
