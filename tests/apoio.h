#ifndef QUILVAR_TESTS_APOIO_H
#define QUILVAR_TESTS_APOIO_H

// Shared by the tests and the benchmarks: a pinned calendar second, a fixed figure of memory
// left, captured standard output, deterministic random graphs, and temporary files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ContextoExecucao.h"
#include "Grafo.h"

// A figure of /proc/self/status in bytes: the line "<campo>: <n> kB" ("VmRSS", "VmHWM",
// "RssFile"); 0 when it is not there or cannot be read.
inline std::size_t StatusDoProcesso(const char* campo) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char linha[256];
  unsigned long long kib = 0;
  const std::size_t tamanho = std::strlen(campo);
  while (std::fgets(linha, sizeof linha, f)) {
    if (std::strncmp(linha, campo, tamanho) == 0 && linha[tamanho] == ':') {
      std::sscanf(linha + tamanho + 1, "%llu", &kib);
    }
  }
  std::fclose(f);
  return static_cast<std::size_t>(kib) * 1024;
}

// Resets the process's peak resident memory (VmHWM) to what it holds now; false where the
// kernel does not let it.
inline bool ZeraPicoDoProcesso() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool escrito = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && escrito;
}

// The seams of the tests. A context of the tests (ContextoDeTeste) takes its second, its memory
// left and its read block from here when they are pinned, by the objects below for their life,
// and from the machine when not. Its functions read them when they are called, so that a figure
// changed during a run is seen at once.
namespace pinos {
inline std::function<std::time_t()> relogio;                   // the calendar second, when pinned
inline std::function<std::size_t()> memoria;                   // the memory left, when pinned
inline std::size_t bloco = ContextoExecucao().blocoDeLeitura;  // the readers' block
}  // namespace pinos

inline ContextoExecucao ContextoDeTeste() {
  ContextoExecucao contexto;
  contexto.segundo = [] { return pinos::relogio ? pinos::relogio() : std::time(nullptr); };
  contexto.memoriaDisponivel = [] {
    return pinos::memoria ? pinos::memoria() : MemoriaDisponivelInstancia();
  };
  contexto.blocoDeLeitura = pinos::bloco;
  return contexto;
}

// Puts `relogio` in the place of the calendar second for the life of the object.
class RelogioTrocado {
 public:
  explicit RelogioTrocado(std::function<std::time_t()> relogio) : anterior(pinos::relogio) {
    pinos::relogio = std::move(relogio);
  }
  ~RelogioTrocado() { pinos::relogio = anterior; }
  RelogioTrocado(const RelogioTrocado&) = delete;
  RelogioTrocado& operator=(const RelogioTrocado&) = delete;

 private:
  std::function<std::time_t()> anterior;
};

// Holds the calendar second at one second for the life of the object.
class SegundoFixo {
 public:
  explicit SegundoFixo(std::time_t segundo) : fixo(std::make_shared<std::time_t>(segundo)) {
    pinos::relogio = [fixo = fixo] { return *fixo; };
  }
  ~SegundoFixo() { pinos::relogio = anterior; }
  // Moves the pinned clock to another second.
  void Muda(std::time_t segundo) { *fixo = segundo; }
  SegundoFixo(const SegundoFixo&) = delete;
  SegundoFixo& operator=(const SegundoFixo&) = delete;

 private:
  std::function<std::time_t()> anterior = pinos::relogio;
  std::shared_ptr<std::time_t> fixo;
};

// Holds what the contexts of the tests take as the memory left at a number of bytes for the life
// of the object.
class MemoriaFixa {
 public:
  explicit MemoriaFixa(std::size_t bytes) : fixa(std::make_shared<std::size_t>(bytes)) {
    pinos::memoria = [fixa = fixa] { return *fixa; };
  }
  // Takes the figure from `sonda` instead.
  explicit MemoriaFixa(std::function<std::size_t()> sonda) { pinos::memoria = std::move(sonda); }
  ~MemoriaFixa() { pinos::memoria = anterior; }
  // Sets another figure.
  void Muda(std::size_t bytes) { *fixa = bytes; }
  MemoriaFixa(const MemoriaFixa&) = delete;
  MemoriaFixa& operator=(const MemoriaFixa&) = delete;

 private:
  std::function<std::size_t()> anterior = pinos::memoria;
  std::shared_ptr<std::size_t> fixa = std::make_shared<std::size_t>(0);
};

// Holds the bytes that the readers of the contexts of the tests read at a time, for the life of
// the object.
class BlocoFixo {
 public:
  explicit BlocoFixo(std::size_t bytes) : anterior(pinos::bloco) { pinos::bloco = bytes; }
  ~BlocoFixo() { pinos::bloco = anterior; }
  BlocoFixo(const BlocoFixo&) = delete;
  BlocoFixo& operator=(const BlocoFixo&) = delete;

 private:
  std::size_t anterior;
};

// In a death test, whose child's standard error is what the test reads: standard output goes
// there instead, and standard error nowhere, so that only a line written to standard output is
// seen.
inline void SaidaPadraoNoLugarDoErro() {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  const int nada = open("/dev/null", O_WRONLY);
  dup2(nada, STDERR_FILENO);
}

// Collects what is written to std::cout for the life of the object.
class SaidaCapturada {
 public:
  SaidaCapturada() : anterior(std::cout.rdbuf(texto.rdbuf())) {}
  ~SaidaCapturada() { std::cout.rdbuf(anterior); }
  SaidaCapturada(const SaidaCapturada&) = delete;
  SaidaCapturada& operator=(const SaidaCapturada&) = delete;
  std::string Texto() const { return texto.str(); }

 private:
  std::ostringstream texto;
  std::streambuf* anterior;
};

// Edges numbered from 1, as in a file.
using Arestas = std::vector<std::pair<int, int>>;

// G(n, p) with a fixed seed: every pair joined with probability p.
inline Arestas GrafoAleatorio(int n, double p, unsigned semente) {
  std::mt19937 gerador(semente);
  std::bernoulli_distribution liga(p);
  Arestas arestas;
  for (int v = 1; v <= n; v++) {
    for (int w = v + 1; w <= n; w++) {
      if (liga(gerador)) arestas.emplace_back(v, w);
    }
  }
  return arestas;
}

// A star: vertex 1 joined to each of 2..n.
inline Arestas Estrela(int n) {
  Arestas arestas;
  for (int v = 2; v <= n; v++) arestas.emplace_back(1, v);
  return arestas;
}

// G(n, p) with `hubs` vertices (1..hubs) joined each to every other vertex with probability
// 0.9: a few vertices of very high degree in a sparse graph.
inline Arestas ComHubs(int n, int hubs, double p, unsigned semente) {
  std::mt19937 gerador(semente);
  std::bernoulli_distribution liga(p), ligaHub(0.9);
  Arestas arestas;
  for (int v = 1; v <= n; v++) {
    for (int w = v + 1; w <= n; w++) {
      if (v <= hubs ? ligaHub(gerador) : liga(gerador)) arestas.emplace_back(v, w);
    }
  }
  return arestas;
}

// A power-law graph after Chung and Lu: m draws of a pair whose ends are chosen with weight
// i^(-1/(expoente-1)) for vertex i, loops and repeats dropped; vertex 1 has the most weight.
inline Arestas PotenciaChungLu(int n, int m, double expoente, unsigned semente) {
  std::vector<double> pesos(n);
  for (int i = 0; i < n; i++) pesos[i] = std::pow(i + 1.0, -1.0 / (expoente - 1.0));
  std::mt19937 gerador(semente);
  std::discrete_distribution<int> ponta(pesos.begin(), pesos.end());
  std::vector<std::vector<char>> feita(n, std::vector<char>(n, 0));
  Arestas arestas;
  for (int k = 0; k < m; k++) {
    int v = ponta(gerador), w = ponta(gerador);
    if (v == w || feita[v][w]) continue;
    feita[v][w] = feita[w][v] = 1;
    arestas.emplace_back(v + 1, w + 1);
  }
  return arestas;
}

// Preferential attachment: vertices 1..k+1 joined two by two, then each new vertex joined to k
// distinct earlier ones, each drawn with weight its degree (an end of an edge drawn at random).
inline Arestas Preferencial(int n, int k, unsigned semente) {
  std::mt19937 gerador(semente);
  Arestas arestas;
  std::vector<int> pontas;  // both ends of every edge so far
  for (int v = 1; v <= k + 1; v++) {
    for (int w = v + 1; w <= k + 1; w++) {
      arestas.emplace_back(v, w);
      pontas.insert(pontas.end(), {v, w});
    }
  }
  for (int v = k + 2; v <= n; v++) {
    std::vector<int> escolhidos;
    while (static_cast<int>(escolhidos.size()) < k) {
      const int w =
          pontas[std::uniform_int_distribution<std::size_t>(0, pontas.size() - 1)(gerador)];
      if (std::find(escolhidos.begin(), escolhidos.end(), w) == escolhidos.end())
        escolhidos.push_back(w);
    }
    for (int w : escolhidos) {
      arestas.emplace_back(w, v);
      pontas.insert(pontas.end(), {w, v});
    }
  }
  return arestas;
}

// A graph built from its edges with its colour bound fixed, as reading leaves it.
inline Grafo GrafoDeArestas(int n, const Arestas& arestas) {
  Grafo g(n, ContextoDeTeste());
  for (auto [v, w] : arestas) g.AdicionaAresta(v, w);
  g.AtualizaMaiorCor();
  return g;
}

// The ints of any of the program's arrays, whatever their allocator, as a plain vector to
// compare with a literal.
template <class Vetor>
std::vector<int> Inteiros(const Vetor& vetor) {
  return std::vector<int>(vetor.begin(), vetor.end());
}

// A fresh folder in the temporary directory, removed with everything in it by the object.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "quilvar-XXXXXX").string();
    if (mkdtemp(modelo.data()) == nullptr) throw std::runtime_error("mkdtemp: " + modelo);
    caminho = modelo;
  }
  ~PastaTemporaria() {
    std::error_code erro;
    std::filesystem::permissions(caminho, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, erro);
    std::filesystem::remove_all(caminho, erro);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;
  const std::filesystem::path& Caminho() const { return caminho; }

 private:
  std::filesystem::path caminho;
};

// A file with the given content, alone in a fresh temporary folder.
class ArquivoTemporario {
 public:
  explicit ArquivoTemporario(const std::string& conteudo)
      : caminho((pasta.Caminho() / "instancia.col").string()) {
    std::ofstream(caminho, std::ios::binary) << conteudo;
  }
  const std::string& Caminho() const { return caminho; }

 private:
  PastaTemporaria pasta;
  std::string caminho;
};

inline std::string LeArquivo(const std::string& caminho) {
  std::ifstream entrada(caminho, std::ios::binary);
  std::ostringstream texto;
  texto << entrada.rdbuf();
  return texto.str();
}

#endif
