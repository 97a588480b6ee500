#ifndef QUILVAR_INSTANCIACOLORACAOGRAFO_H
#define QUILVAR_INSTANCIACOLORACAOGRAFO_H

// The two readers of the instance file, a graph in the DIMACS edge format.
//
// "c" lines are skipped until the first other line, which is the problem line "p %s %d %d";
// every later line is scanned as "e %d %d" and adds an edge when it yields two numbers that
// differ. Both reads scan the file through one scanner (VarreduraInstancia.h, its lines'
// grammar in GramaticaInstancia.h), which reads it in blocks (BlocosInstancia.h).
//
// The instance is read twice, once for its problem line and once for its edges, and each run
// reads one version of it (VigiaInstancia.h): it must be a regular file, and the same file both
// times, the same device, inode, size and times, with the same bytes up to the end of its
// problem line's counts, not open for writing when the run begins, unopened for writing while
// leased and unwritten while watched.
//
// A fault that stops the run is written as one line on standard output, naming the line of the
// file, and the reader returns false; the caller then ends the run without a report.

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "ContextoExecucao.h"
#include "Grafo.h"
#include "GramaticaInstancia.h"
#include "Memoria.h"
#include "VarreduraInstancia.h"
#include "VigiaInstancia.h"

inline bool FalhaInstancia(long linha, const std::string& falha) {
  std::cout << "linha " << linha << ": " << falha << std::endl;
  return false;
}

// The line that a failed read left unread or incomplete could not be read.
inline bool FalhaLeituraInstancia(const LinhasInstancia& linhas) {
  const int erro = linhas.ErroLeitura();
  if (erro == ENOMEM)
    return FalhaInstancia(linhas.LinhaDoErro(), "memória insuficiente para a linha");
  return FalhaInstancia(linhas.LinhaDoErro(),
                        "erro de leitura do arquivo (" + CausaInstancia(erro) + ")");
}

inline bool MudouInstancia() {
  std::cout << "o arquivo mudou durante a leitura" << std::endl;
  return false;
}

inline bool AbertoParaEscritaInstancia() {
  std::cout << "o arquivo foi aberto para escrita durante a leitura" << std::endl;
  return false;
}

// Scans the problem line, the first line that is not a comment, into `problema`, with the
// summary of the bytes up to where its scan ended. False when there is none or it is refused;
// `falha` then says why, for "linha <linha>: <falha>", unless the file could not be read
// (FalhouLeitura).
[[nodiscard]] inline bool LeProblemaInstancia(LinhasInstancia& linhas, ProblemaInstancia& problema,
                                              long& linha, std::string& falha) {
  const bool achada = PulaComentariosInstancia(linhas);
  linha = linhas.Numero();
  bool lido = false;
  if (!achada) {
    linha++;
    falha = "fim do arquivo sem a linha de problema \"p formato vértices arestas\"";
  } else {
    lido = LeProblemaDe(linhas, problema, falha);
  }
  problema.cabecalho = linhas.FechaResumo();
  return lido;
}

// Reads the problem line into `problema` and its counts into numVertice and numAresta, after
// comparing what the vertices will take with the memory left.
[[nodiscard]] inline bool LeCabecalhoInstancia(std::FILE* arquivo, int& numVertice, int& numAresta,
                                               ProblemaInstancia& problema,
                                               const ContextoExecucao& contexto) {
  LinhasInstancia linhas(arquivo, contexto.blocoDeLeitura);
  long numero = 0;
  std::string falha;
  const bool lido = LeProblemaInstancia(linhas, problema, numero, falha);
  if (linhas.FalhouLeitura() && (!lido || linhas.LinhaIncompleta())) {
    return FalhaLeituraInstancia(linhas);
  }
  if (!lido) return FalhaInstancia(numero, falha);
  // The room as the run's account will have it, less its folga.
  const std::size_t necessaria = MenorNecessidade(static_cast<int>(problema.vertices));
  const OrcamentoMemoria sala(contexto.memoriaDisponivel());
  if (!sala.Cabe(necessaria)) {
    return FalhaInstancia(numero, sala.Falta(necessaria, std::to_string(problema.vertices) +
                                                             " vértices precisam de"));
  }
  numVertice = static_cast<int>(problema.vertices);
  if (problema.temArestas) numAresta = static_cast<int>(problema.arestas);
  return true;
}

[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    std::FILE* arquivo, int& numVertice, int& numAresta,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  ProblemaInstancia problema;
  return LeCabecalhoInstancia(arquivo, numVertice, numAresta, problema, contexto);
}

// Reads the edge lines into G. Everything that reading and the colouring add to the graph built
// by the caller must fit in G's memory budget: each edge line, with its part of the sort that
// follows, is weighed before it is kept, and the rest by FechaGrafoInstancia. With
// `esperado`, the first line that is not a comment must be the problem line with those counts
// and the same bytes before its end; without it, that line is skipped, whatever it is. With
// `guarda`, the file must not be opened for writing while it is read: asked after each read,
// so that a writer waits no longer than a block's reading.
[[nodiscard]] inline bool LeArestasInstancia(std::FILE* arquivo, Grafo& G,
                                             const ProblemaInstancia* esperado = nullptr,
                                             GuardaInstancia* guarda = nullptr) {
  LinhasInstancia linhas(arquivo, G.Contexto().blocoDeLeitura, &G.Conta(), "a leitura das arestas");
  const int n = G.Vista().numVertice;
  bool comeca;  // a line ended the comments; it is not an edge
  if (esperado) {
    ProblemaInstancia problema;
    long linha = 0;
    std::string falha;
    comeca = LeProblemaInstancia(linhas, problema, linha, falha);
    if (linhas.FalhouLeitura() && (!comeca || linhas.LinhaIncompleta())) {
      return FalhaLeituraInstancia(linhas);
    }
    if (!comeca || problema != *esperado) return MudouInstancia();
  } else {
    comeca = PulaComentariosInstancia(linhas);
    (void)linhas.FechaResumo();  // no header to compare: the edges are not summed up
  }
  // Every edge line is weighed, with its part of the rest of the run, before it is kept: the
  // room does not change while they are read, so the count that fits is worked out once.
  const std::size_t cabem = G.ArestasQueCabem();
  std::size_t arestas = 0;
  std::size_t leituras = 0;  // the reads after which the guard was last asked
  long long v = 0, w = 0;
  NumeroInstancia fora;
  while (comeca) {
    if (linhas.Leituras() != leituras) {
      leituras = linhas.Leituras();
      if (guarda && guarda->AbertoParaEscrita()) return AbertoParaEscritaInstancia();
    }
    ArestaInstancia aresta;
    // Nearly every line lies whole in the block, and is scanned there as it stands; the rest
    // stream through the block. One scan for both.
    if (const char* p = linhas.ProximaNoBloco()) {
      LinhaNoBloco linha{p};
      aresta = LeArestaDe(linha, n, v, w, fora);
      linhas.PassaNoBloco(linha.Aqui());
    } else {
      if (!linhas.Proxima()) break;
      aresta = LeArestaDe(linhas, n, v, w, fora);
    }
    if (aresta == ArestaInstancia::fora) {
      if (linhas.LinhaIncompleta()) return FalhaLeituraInstancia(linhas);
      return FalhaInstancia(linhas.Numero(),
                            "vértice " + fora.Texto() + " fora de 1.." + std::to_string(n));
    }
    if (aresta == ArestaInstancia::nenhuma || v == w) continue;
    if (arestas == cabem) {
      return FalhaInstancia(
          linhas.Numero(),
          G.Orcamento().Falta(G.BytesDoResto(1), "as arestas lidas até aqui precisam de"));
    }
    G.AdicionaAresta(static_cast<int>(v), static_cast<int>(w));
    arestas++;
  }
  if (linhas.FalhouLeitura()) return FalhaLeituraInstancia(linhas);
  return true;
}

// Reading is over: sorts the edges into rows, once that is known to fit in G's budget, and
// fixes the colour bound once the search's least tables are known to fit beside the rows.
[[nodiscard]] inline bool FechaGrafoInstancia(Grafo& G) {
  const int n = G.Vista().numVertice;
  if (const std::size_t ordenacao = G.BytesDaConsolidacao(); !G.Orcamento().Cabe(ordenacao)) {
    std::cout << G.Orcamento().Falta(ordenacao, "ordenar as arestas lidas precisa de") << std::endl;
    return false;
  }
  if (const int cheio = G.ConsolidaArestas(); cheio >= 0) {
    std::cout << "vértice " << cheio + 1 << " com mais de " << INT_MAX << " arestas" << std::endl;
    return false;
  }
  if (const int vizinhos = G.CalculaLimiteSuperiorColoracao() - 1;
      vizinhos > maisVizinhosDistintos) {
    std::cout << "um vértice tem " << vizinhos << " vizinhos distintos, mais que os "
              << maisVizinhosDistintos << " que a busca comporta" << std::endl;
    return false;
  }
  if (const std::size_t resto = G.BytesDoResto(); !G.Orcamento().Cabe(resto)) {
    std::cout << G.Orcamento().Falta(resto, "o grafo de " + std::to_string(n) + " vértices e " +
                                                std::to_string(G.CalculaLimiteSuperiorColoracao()) +
                                                " cores possíveis precisa de")
              << std::endl;
    return false;
  }
  G.AtualizaMaiorCor();
  return true;
}

// Before the first edge line, the room taken again from what the process can take now: false,
// after its message, when the rest of the run on the vertices alone does not fit.
[[nodiscard]] inline bool OrcamentoInstancia(Grafo& G) {
  if (G.FixaOrcamento(G.Contexto().memoriaDisponivel())) return true;
  std::cout << G.Orcamento().Falta(G.BytesDoResto(),
                                   std::to_string(G.Vista().numVertice) + " vértices precisam de")
            << std::endl;
  return false;
}

[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(std::FILE* arquivo, Grafo& G) {
  return OrcamentoInstancia(G) && LeArestasInstancia(arquivo, G) && FechaGrafoInstancia(G);
}

// The instance between its two reads: the file that the header reader opened, held open until
// the edges are read from it too, its identity and problem line as they were, and its guard
// (its lease or its watch), taken before the first read. So the edge reader reads the very file
// that the header reader read, and knows whether it is still the file at the path and what it
// was.
struct InstanciaAberta {
  ArquivoInstancia arquivo;
  IdentidadeInstancia identidade;
  ProblemaInstancia problema;
  GuardaInstancia vigia;
};

inline bool SemGuardaInstancia() {
  std::cout << "o arquivo não pode ser vigiado entre as leituras: sem arrendamento nem inotify, "
               "e seus instantes são de segundos inteiros"
            << std::endl;
  return false;
}

inline bool ComEscritorInstancia() {
  std::cout << "o arquivo está aberto para escrita por outro processo" << std::endl;
  return false;
}

// Reads the counts of the problem line, and holds the file open in `instancia` for the edge
// reader. False, after its message, when the file cannot be opened, is open for writing (its
// lease refused for that), cannot be guarded or holds no usable problem line; the counts are
// then left as they were.
[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    const char* arquivo, int& numVertice, int& numAresta, InstanciaAberta& instancia,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  instancia = InstanciaAberta();
  ArquivoInstancia f = AbreArquivoInstancia(arquivo, &instancia.identidade);
  if (!f) return false;
  instancia.vigia = GuardaInstancia(fileno(f.get()), instancia.identidade);
  if (instancia.vigia.ComEscritor()) return ComEscritorInstancia();
  if (!instancia.vigia.Possivel()) return SemGuardaInstancia();
  int vertices = numVertice, arestas = numAresta;
  if (!LeCabecalhoInstancia(f.get(), vertices, arestas, instancia.problema, contexto)) {
    return false;
  }
  if (instancia.vigia.AbertoParaEscrita()) return AbertoParaEscritaInstancia();
  numVertice = vertices;
  numAresta = arestas;
  instancia.arquivo = std::move(f);
  return true;
}

// The same, for a caller that reads the header alone.
[[nodiscard]] inline bool LeCabecalhoInstanciaColoracaoGrafo(
    const char* arquivo, int& numVertice, int& numAresta,
    const ContextoExecucao& contexto = ContextoExecucao()) {
  InstanciaAberta instancia;
  return LeCabecalhoInstanciaColoracaoGrafo(arquivo, numVertice, numAresta, instancia, contexto);
}

// Reads every edge line into G, built for the vertex count of the problem line, without
// sorting them yet (FechaGrafoInstancia). False, after its message, on the first fault. The
// edges are read again from the file that the header reader holds in `instancia`, which must
// still be the file at the path, unopened for writing while leased, unwritten while watched,
// since before the header was read and until the end of its edges, with the same bytes up to
// its problem line's counts. Its lease is given up as soon as it is broken, or the edges read.
[[nodiscard]] inline bool LeArestasDaInstancia(const char* arquivo, Grafo& G,
                                               InstanciaAberta& instancia) {
  IdentidadeInstancia identidade;
  if (!AbreArquivoInstancia(arquivo, &identidade)) return false;
  std::FILE* f = instancia.arquivo.get();
  if (f != nullptr && instancia.vigia.AbertoParaEscrita()) return AbertoParaEscritaInstancia();
  struct stat estado;
  auto mudou = [&] {
    return instancia.vigia.Escrito() || fstat(fileno(f), &estado) != 0 ||
           IdentidadeInstancia(estado) != instancia.identidade;
  };
  if (f == nullptr || identidade != instancia.identidade || mudou()) return MudouInstancia();
  if (std::fseek(f, 0, SEEK_SET) != 0) {
    return FalhaInstancia(1, "erro de leitura do arquivo (" + CausaInstancia(errno) + ")");
  }
  if (!OrcamentoInstancia(G) || !LeArestasInstancia(f, G, &instancia.problema, &instancia.vigia)) {
    return false;
  }
  if (instancia.vigia.AbertoParaEscrita()) return AbertoParaEscritaInstancia();
  if (mudou()) return MudouInstancia();
  instancia.vigia.Encerra();
  return true;
}

// Reads every edge line into G as LeArestasDaInstancia does, then sorts them into rows and fixes
// its colour bound.
[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(const char* arquivo, Grafo& G,
                                                           InstanciaAberta& instancia) {
  return LeArestasDaInstancia(arquivo, G, instancia) && FechaGrafoInstancia(G);
}

// Reads every edge line of the file at `arquivo` into G, with no header read before it: the
// first line that is not a comment is skipped, whatever it is.
[[nodiscard]] inline bool LeArquivoInstanciaColoracaoGrafo(const char* arquivo, Grafo& G) {
  ArquivoInstancia f = AbreArquivoInstancia(arquivo);
  return f && LeArquivoInstanciaColoracaoGrafo(f.get(), G);
}

#endif
