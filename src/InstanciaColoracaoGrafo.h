#ifndef QUILVAR_INSTANCIACOLORACAOGRAFO_H
#define QUILVAR_INSTANCIACOLORACAOGRAFO_H

// Readers of a graph in the DIMACS edge format. The first character of a line decides its kind:
// "c" lines are skipped until the first other line, which is the problem line "p %s %d %d";
// every later line is scanned as "e %d %d" and adds an edge when it yields two numbers that
// differ. Fields are scanned as sscanf would scan them (a blank matches any run of white space,
// text after the last field is ignored), but numbers are parsed without its undefined behaviour.
//
// A fault that stops the run is written as one line on standard output, naming the line of the
// file, and the reader returns false; the caller then ends the run without a report.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "Grafo.h"
#include "Memoria.h"

// Whole lines of a file, of any length, numbered from 1. Only the true end of the file ends
// the lines: a line that cannot be read (a read error, or no memory for a very long line) is
// kept apart, with its errno, so that no reader takes it for the end.
class LinhasInstancia {
 private:
  std::FILE* fonte;
  char* linha = nullptr;    // the latest line, newline included, as getline leaves it
  std::size_t tamanho = 0;  // bytes that getline allocated for linha
  long numero = 0;          // number of the latest line
  int erroLeitura = 0;      // errno of the line that could not be read, 0 while none

 public:
  explicit LinhasInstancia(std::FILE* arquivo) : fonte(arquivo) {}
  ~LinhasInstancia() { std::free(linha); }
  LinhasInstancia(const LinhasInstancia&) = delete;
  LinhasInstancia& operator=(const LinhasInstancia&) = delete;

  bool Proxima() {
    errno = 0;
    if (getline(&linha, &tamanho, fonte) < 0) {
      // glibc's getline sets neither the error nor the end flag when it runs out of memory.
      if (std::ferror(fonte) || !std::feof(fonte)) erroLeitura = errno != 0 ? errno : EIO;
      return false;
    }
    numero++;
    return true;
  }

  // The line as a scan sees it: up to its first NUL byte.
  const char* Texto() const { return linha; }
  long Numero() const { return numero; }
  bool FalhouLeitura() const { return erroLeitura != 0; }
  int ErroLeitura() const { return erroLeitura; }
};

// One "%d" field of a line.
struct NumeroInstancia {
  long long valor = 0;  // saturated far outside int when the text is longer
  bool cabeEmInt = false;
  std::string texto;  // the sign and digits as written, for messages
};

inline bool EspacoInstancia(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Scans an optionally signed decimal integer after any white space, as "%d" does. Returns false
// when no digit follows; p then points past the white space.
inline bool LeNumeroInstancia(const char*& p, NumeroInstancia& numero) {
  while (EspacoInstancia(*p)) p++;
  const char* inicio = p;
  bool negativo = *p == '-';
  if (*p == '-' || *p == '+') p++;
  if (*p < '0' || *p > '9') {
    p = inicio;
    return false;
  }
  constexpr long long teto = 1LL << 40;
  long long valor = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    if (valor < teto) valor = valor * 10 + (*p - '0');
  }
  numero.valor = negativo ? -valor : valor;
  numero.cabeEmInt = numero.valor >= INT_MIN && numero.valor <= INT_MAX;
  constexpr std::size_t mostrado = 24;
  std::size_t comprimento = static_cast<std::size_t>(p - inicio);
  numero.texto.assign(inicio, std::min(comprimento, mostrado));
  if (comprimento > mostrado) numero.texto += "...";
  return true;
}

struct FechaArquivoInstancia {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ArquivoInstancia = std::unique_ptr<std::FILE, FechaArquivoInstancia>;

// Opened read-only: the instance is never written. A directory is no instance either. A lack of
// memory is said as such: it is no fault of the file.
inline ArquivoInstancia AbreArquivoInstancia(const char* arquivo) {
  errno = 0;
  ArquivoInstancia f(std::fopen(arquivo, "rb"));
  if (!f && errno == ENOMEM) {
    std::cout << "memória insuficiente para abrir o arquivo" << std::endl;
    return f;
  }
  struct stat estado;
  if (f && (fstat(fileno(f.get()), &estado) != 0 || S_ISDIR(estado.st_mode))) f.reset();
  if (!f) std::cout << "Arquivo não encontrado" << std::endl;
  return f;
}

inline bool FalhaInstancia(long linha, const std::string& falha) {
  std::cout << "linha " << linha << ": " << falha << std::endl;
  return false;
}

// The line after the last one read could not be read.
inline bool FalhaLeituraInstancia(const LinhasInstancia& linhas) {
  const int erro = linhas.ErroLeitura();
  std::string causa;
  if (erro == ENOMEM)
    return FalhaInstancia(linhas.Numero() + 1, "memória insuficiente para a linha");
  if (erro == EIO) {
    causa = "erro de entrada e saída";
  } else if (erro == EISDIR) {
    causa = "é um diretório";
  } else {
    causa = "erro " + std::to_string(erro) + " do sistema";
  }
  return FalhaInstancia(linhas.Numero() + 1, "erro de leitura do arquivo (" + causa + ")");
}

// Reads up to the first line that is not a comment; false at the end of the file.
inline bool PulaComentariosInstancia(LinhasInstancia& linhas) {
  while (linhas.Proxima()) {
    if (linhas.Texto()[0] != 'c') return true;
  }
  return false;
}

inline bool LeCabecalhoInstanciaColoracaoGrafo(std::FILE* arquivo, int& numVertice,
                                               int& numAresta) {
  LinhasInstancia linhas(arquivo);
  if (!PulaComentariosInstancia(linhas)) {
    if (linhas.FalhouLeitura()) return FalhaLeituraInstancia(linhas);
    return FalhaInstancia(linhas.Numero() + 1,
                          "fim do arquivo sem a linha de problema \"p formato vértices arestas\"");
  }
  const long numero = linhas.Numero();
  const char* p = linhas.Texto();
  if (*p != 'p') {
    return FalhaInstancia(numero, "esperada a linha de problema \"p formato vértices arestas\"");
  }
  p++;
  while (EspacoInstancia(*p)) p++;
  const char* formato = p;  // never examined
  while (*p != '\0' && !EspacoInstancia(*p)) p++;
  NumeroInstancia vertices, arestas;
  if (p == formato || !LeNumeroInstancia(p, vertices)) {
    return FalhaInstancia(numero, "linha de problema sem o número de vértices");
  }
  if (!vertices.cabeEmInt) {
    return FalhaInstancia(numero, "número de vértices " + vertices.texto + " não cabe em um int");
  }
  if (vertices.valor <= 0) {
    return FalhaInstancia(numero, "número de vértices " + vertices.texto + " não é positivo");
  }
  const bool temArestas = LeNumeroInstancia(p, arestas);
  if (temArestas && !arestas.cabeEmInt) {
    return FalhaInstancia(numero, "número de arestas " + arestas.texto + " não cabe em um int");
  }
  const std::size_t necessaria = Grafo::BytesPorVertices(static_cast<int>(vertices.valor));
  const std::size_t disponivel = memoriaDisponivel();
  if (necessaria > disponivel) {
    return FalhaInstancia(numero, vertices.texto + " vértices precisam de " +
                                      MemoriaInstancia(necessaria, disponivel));
  }
  numVertice = static_cast<int>(vertices.valor);
  if (temArestas) numAresta = static_cast<int>(arestas.valor);
  return true;
}

// Reads the edge lines into G. Everything that reading and the colouring add to the graph built
// by the caller must fit in `disponivel`, what the process could still take when reading began:
// the edge lines are checked as they are read, and the rest by FechaGrafoInstancia.
inline bool LeArestasInstancia(std::FILE* arquivo, Grafo& G, std::size_t disponivel) {
  LinhasInstancia linhas(arquivo);
  const int n = G.NumVertice();
  auto foraDoIntervalo = [&](const NumeroInstancia& vertice) {
    return FalhaInstancia(linhas.Numero(),
                          "vértice " + vertice.texto + " fora de 1.." + std::to_string(n));
  };
  auto valido = [&](const NumeroInstancia& vertice) {
    return vertice.cabeEmInt && vertice.valor >= 1 && vertice.valor <= n;
  };
  std::size_t arestas = 0;
  if (PulaComentariosInstancia(linhas)) {  // the line that ends the skipping is not an edge
    while (linhas.Proxima()) {
      const char* p = linhas.Texto();
      if (*p != 'e') continue;
      p++;
      NumeroInstancia v, w;
      if (!LeNumeroInstancia(p, v)) continue;
      if (!v.cabeEmInt) return foraDoIntervalo(v);
      if (!LeNumeroInstancia(p, w)) continue;
      if (!valido(v)) return foraDoIntervalo(v);
      if (!valido(w)) return foraDoIntervalo(w);
      if (v.valor == w.valor) continue;
      G.AdicionaAresta(static_cast<int>(v.valor), static_cast<int>(w.valor));
      if (++arestas % 65536 == 0) {
        const std::size_t necessaria = G.BytesDaLeitura();
        if (necessaria > disponivel) {
          return FalhaInstancia(linhas.Numero(), "as arestas lidas até aqui precisam de " +
                                                     MemoriaInstancia(necessaria, disponivel));
        }
      }
    }
  }
  if (linhas.FalhouLeitura()) return FalhaLeituraInstancia(linhas);
  return true;
}

// Reading is over: sorts the edges into rows and fills the neighbour sets, once what they and
// the colouring tables will take is known to fit in `disponivel`; then fixes the colour bound.
inline bool FechaGrafoInstancia(Grafo& G, std::size_t disponivel) {
  const int n = G.NumVertice();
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
  const std::size_t necessaria = G.BytesNecessarios();
  if (necessaria > disponivel) {
    std::cout << "o grafo de " << n << " vértices e " << G.CalculaLimiteSuperiorColoracao()
              << " cores possíveis precisa de " << MemoriaInstancia(necessaria, disponivel)
              << std::endl;
    return false;
  }
  G.AtualizaMaiorCor();
  return true;
}

inline bool LeArquivoInstanciaColoracaoGrafo(std::FILE* arquivo, Grafo& G) {
  const std::size_t disponivel = memoriaDisponivel();
  return LeArestasInstancia(arquivo, G, disponivel) && FechaGrafoInstancia(G, disponivel);
}

// Reads the counts of the problem line. False, after its message, when the file cannot be
// opened or holds no usable problem line; the counts are then left as they were.
inline bool LeCabecalhoInstanciaColoracaoGrafo(const char* arquivo, int& numVertice,
                                               int& numAresta) {
  ArquivoInstancia f = AbreArquivoInstancia(arquivo);
  return f && LeCabecalhoInstanciaColoracaoGrafo(f.get(), numVertice, numAresta);
}

// Reads every edge line into G, built for the vertex count of the problem line, then fixes its
// colour bound. False, after its message, on the first fault.
inline bool LeArquivoInstanciaColoracaoGrafo(const char* arquivo, Grafo& G) {
  ArquivoInstancia f = AbreArquivoInstancia(arquivo);
  return f && LeArquivoInstanciaColoracaoGrafo(f.get(), G);
}

#endif
