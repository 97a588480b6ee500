#ifndef QUILVAR_GRAMATICAINSTANCIA_H
#define QUILVAR_GRAMATICAINSTANCIA_H

// The two kinds of line that the readers scan, each written once over any cursor of
// VarreduraInstancia.h: the problem line, which both reads scan, and the edge line, whether it
// lies whole in the block or streams through it. The first character of a line decides its kind.

#include <string>

#include "VarreduraInstancia.h"

// Reads up to the first line that is not a comment; false at the end of the file.
[[nodiscard]] inline bool PulaComentariosInstancia(LinhasInstancia& linhas) {
  while (linhas.Proxima()) {
    if (linhas.Atual() != 'c') return true;
  }
  return false;
}

// The counts of a problem line, and what the file held up to where its scan ended: two reads
// that meet the same bytes there give the same ProblemaInstancia.
struct ProblemaInstancia {
  long long vertices = 0;
  bool temArestas = false;
  long long arestas = 0;
  ResumoInstancia cabecalho;
  bool operator==(const ProblemaInstancia&) const = default;
};

// Scans the problem line "p %s %d %d" from its first byte into `problema` (but its cabecalho).
// False when it is refused; `falha` then says why.
template <typename Leitura>
[[nodiscard]] bool LeProblemaDe(Leitura& linha, ProblemaInstancia& problema, std::string& falha) {
  if (linha.Atual() != 'p') {
    falha = "esperada a linha de problema \"p formato vértices arestas\"";
    return false;
  }
  linha.Avanca();
  PulaEspacosInstancia(linha);
  bool temFormato = false;  // the word is never examined
  for (; linha.Atual() != '\0' && !EspacoInstancia(linha.Atual()); linha.Avanca()) {
    temFormato = true;
  }
  NumeroInstancia vertices, arestas;
  if (!temFormato || !LeNumeroDe(linha, vertices)) {
    falha = "linha de problema sem o número de vértices";
    return false;
  }
  if (!vertices.cabeEmInt) {
    falha = "número de vértices " + vertices.Texto() + " não cabe em um int";
    return false;
  }
  if (vertices.valor <= 0) {
    falha = "número de vértices " + vertices.Texto() + " não é positivo";
    return false;
  }
  problema.vertices = vertices.valor;
  problema.temArestas = LeNumeroDe(linha, arestas);
  if (problema.temArestas && !arestas.cabeEmInt) {
    falha = "número de arestas " + arestas.Texto() + " não cabe em um int";
    return false;
  }
  problema.arestas = problema.temArestas ? arestas.valor : 0;
  return true;
}

// What an edge line "e %d %d" gives among n vertices.
enum class ArestaInstancia {
  nenhuma,  // not an edge line, or fewer than two numbers: nothing is added
  lida,     // two numbers within 1..n, maybe equal
  fora,     // a number outside 1..n, which stops the run
};

// Scans an edge line from its first byte: its two numbers into v and w, or the number outside
// the graph into `fora`. The first number is judged as soon as it is read when it does not fit
// in an int; else both are judged once both are read.
template <typename Leitura>
[[nodiscard, gnu::always_inline]] inline ArestaInstancia LeArestaDe(Leitura& linha, long long n,
                                                                    long long& v, long long& w,
                                                                    NumeroInstancia& fora) {
  if (linha.Atual() != 'e') return ArestaInstancia::nenhuma;
  linha.Avanca();
  NumeroInstancia primeiro, segundo;
  if (!LeNumeroDe(linha, primeiro)) return ArestaInstancia::nenhuma;
  auto foraDoGrafo = [&fora](const NumeroInstancia& numero) {
    fora = numero;
    return ArestaInstancia::fora;
  };
  if (!primeiro.cabeEmInt) return foraDoGrafo(primeiro);
  if (!LeNumeroDe(linha, segundo)) return ArestaInstancia::nenhuma;
  if (primeiro.valor < 1 || primeiro.valor > n) return foraDoGrafo(primeiro);
  if (segundo.valor < 1 || segundo.valor > n) return foraDoGrafo(segundo);
  v = primeiro.valor;
  w = segundo.valor;
  return ArestaInstancia::lida;
}

#endif
