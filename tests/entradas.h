#ifndef QUILVAR_TESTS_ENTRADAS_H
#define QUILVAR_TESTS_ENTRADAS_H

// The instance files of tests/entradas that a run must refuse, each with the one line that
// says why. Shared by the reader's tests and the tests of the built program.

#include <string>

// The path of a file of tests/entradas.
inline std::string Entrada(const std::string& arquivo) {
  return std::string(QUILVAR_ENTRADAS) + "/" + arquivo;
}

struct EntradaRuim {
  const char* arquivo;
  std::string mensagem;  // the whole line, newline excluded
  bool soOInicio;        // the line goes on with figures of this machine
};

inline const std::string esperadaLinhaDeProblema =
    ": esperada a linha de problema \"p formato vértices arestas\"";
inline const std::string semLinhaDeProblema =
    ": fim do arquivo sem a linha de problema \"p formato vértices arestas\"";

inline const EntradaRuim entradasRuins[] = {
    {"vazio.col", "linha 1" + semLinhaDeProblema, false},
    {"so-comentarios.col", "linha 3" + semLinhaDeProblema, false},
    {"primeira-linha-em-branco.col", "linha 1" + esperadaLinhaDeProblema, false},
    {"comentario-com-espaco-na-frente.col", "linha 2" + esperadaLinhaDeProblema, false},
    {"primeira-linha-e-aresta.col", "linha 2" + esperadaLinhaDeProblema, false},
    {"lixo-binario.col", "linha 1" + esperadaLinhaDeProblema, false},
    {"bytes-nulos.col", "linha 1" + esperadaLinhaDeProblema, false},
    {"problema-sem-contagens.col", "linha 2: linha de problema sem o número de vértices", false},
    {"problema-so-com-a-letra.col", "linha 1: linha de problema sem o número de vértices", false},
    {"vertices-zero.col", "linha 1: número de vértices 0 não é positivo", false},
    {"vertices-negativo.col", "linha 1: número de vértices -4 não é positivo", false},
    {"vertices-acima-de-int.col", "linha 1: número de vértices 2147483648 não cabe em um int",
     false},
    {"arestas-acima-de-int.col", "linha 1: número de arestas 99999999999 não cabe em um int",
     false},
    {"arestas-abaixo-de-int.col", "linha 1: número de arestas -21474836480 não cabe em um int",
     false},
    {"vertices-alem-da-memoria.col", "linha 1: 2000000000 vértices precisam de ", true},
    {"aresta-com-vertice-zero.col", "linha 2: vértice 0 fora de 1..3", false},
    {"aresta-com-vertice-negativo.col", "linha 3: vértice -1 fora de 1..3", false},
    {"aresta-com-vertice-acima-de-n.col", "linha 3: vértice 4 fora de 1..3", false},
    {"laco-fora-do-intervalo.col", "linha 2: vértice 4 fora de 1..3", false},
    {"aresta-com-vertice-acima-de-int.col", "linha 2: vértice 4294967297 fora de 1..3", false},
    {"aresta-com-numero-unico-acima-de-int.col",
     "linha 2: vértice 99999999999999999999999 fora de 1..3", false},
    // A message shows the first 24 characters of a longer number.
    {"aresta-com-vertice-de-trinta-digitos.col",
     "linha 2: vértice 123456789012345678901234... fora de 1..3", false},
};

// Files that read and colour normally.
inline const char* const entradasBoas[] = {
    "exemplo.col",
    "formato-qualquer.col",
    "sem-contagem-de-arestas.col",
    "mais-arestas-que-o-cabecalho.col",
    "menos-arestas-que-o-cabecalho.col",
    "arestas-repetidas.col",
    "linhas-que-nada-acrescentam.col",
    "crlf.col",
    "retorno-entre-numeros.col",
    "tabulacoes.col",
    "texto-depois-dos-numeros.col",
    "comentario-longo.col",
    "sem-fim-de-linha.col",
};

#endif
