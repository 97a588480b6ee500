// Deterministic graph generator for the scaling runs, DIMACS edge format on standard output.
//   gera_grafo esparso <n> <seed>        5n edges between random pairs: average degree 10
//   gera_grafo denso <n> <seed>          G(n, 0.5): every pair joined with probability 1/2
//   gera_grafo estrela <n>               vertex 1 joined to each of 2..n
//   gera_grafo potencia <n> <m> <exponent> <degree> <seed>
//                                        Chung-Lu: m edges whose ends are drawn with weights
//                                        (i + i0)^(-1/(exponent-1)), i0 chosen so that vertex 1
//                                        expects the degree given; repeats and loops are drawn
//                                        again, so the file has m distinct edges
//   gera_grafo preferencial <n> <k> <seed>
//                                        preferential attachment: a clique of k+1 vertices, then
//                                        each new vertex joins k distinct earlier ones, each
//                                        drawn with probability in proportion to its degree
//   gera_grafo --help                    the usage, on standard output
// The same arguments give the same file on every machine of one kind: only the raw output of
// mt19937_64, whose sequence the language fixes, is used, and the weights take std::pow.
//
// Every write is checked, and so are the last flush and the close: a file that cannot be written
// whole (a full disk, /dev/full, a closed standard output) ends the run with status 1 and one
// line on standard error, never with status 0. What a graph needs is allocated before its first
// line, so a graph too large for the memory is refused with one line and nothing written. A
// Chung-Lu draw is bounded (the usage says how), since weights that put nearly all the mass on
// a few vertices run out of distinct pairs: its edges are drawn whole before they are written.
// A wrong command line gets one line on standard error that names the fault and points to
// --help, and status 2.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Sorteio = std::mt19937_64;

// The pairs that a Chung-Lu draw may take, loops and repeats included, before it gives up.
// Weights that leave m distinct pairs within reach take few more than m: 1.4 m when m is the
// largest allowed, n(n - 1)/4, with an exponent of 2.1 or 3, 3.4 m with an exponent of 1.2.
std::uint64_t LimiteDeSorteios(std::uint64_t m) {
  const std::uint64_t folga = std::uint64_t{1} << 20;
  const std::uint64_t maximo = std::numeric_limits<std::uint64_t>::max();
  return m > (maximo - folga) / 64 ? maximo : 64 * m + folga;
}

[[noreturn]] void FalhaDeEscrita() {
  std::fprintf(stderr, "gera_grafo: the graph could not be written: %s\n", std::strerror(errno));
  std::exit(1);
}

// printf to standard output; a write that fails ends the run. A write error shows up either
// here, when the buffer is handed to the kernel, or at the last flush (Termina).
[[gnu::format(printf, 1, 2)]] void Escreve(const char* formato, ...) {
  std::va_list argumentos;
  va_start(argumentos, formato);
  const int escritos = std::vprintf(formato, argumentos);
  va_end(argumentos);
  if (escritos < 0) FalhaDeEscrita();
}

// The status of a graph written whole: what is still buffered is flushed and standard output
// closed, and either may be where a full disk or a closed output shows.
int Termina() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::fclose(stdout) != 0) {
    FalhaDeEscrita();
  }
  return 0;
}

void Aresta(std::uint64_t v, std::uint64_t w) {
  Escreve("e %llu %llu\n", static_cast<unsigned long long>(v), static_cast<unsigned long long>(w));
}

void Problema(std::uint64_t n, std::uint64_t m) {
  Escreve("p edge %llu %llu\n", static_cast<unsigned long long>(n),
          static_cast<unsigned long long>(m));
}

// A real in [0, 1) from 53 raw bits.
double Uniforme(Sorteio& s) { return static_cast<double>(s() >> 11) * 0x1p-53; }

// The degree that vertex 1 expects with m edges and weights (i + i0)^-alfa, i = 1..n.
double GrauEsperadoDoPrimeiro(std::uint64_t n, std::uint64_t m, double alfa, double i0) {
  double soma = 0;
  for (std::uint64_t i = 1; i <= n; i++) soma += std::pow(static_cast<double>(i) + i0, -alfa);
  return 2.0 * static_cast<double>(m) * std::pow(1.0 + i0, -alfa) / soma;
}

int Potencia(std::uint64_t n, std::uint64_t m, double expoente, double grau, Sorteio& s) {
  // Every allocation first, so that a graph too large is refused before any line. An edge is
  // kept as v * n + w, v < w: n is at most 2^32.
  std::vector<double> acumulado(n);
  std::vector<std::uint64_t> arestas;
  arestas.reserve(m);
  std::unordered_set<std::uint64_t> feitas;
  feitas.reserve(m);
  const double alfa = 1.0 / (expoente - 1.0);
  // The expected degree of vertex 1 falls as i0 grows; bisect on a log scale.
  double baixo = 0, alto = static_cast<double>(n);
  if (GrauEsperadoDoPrimeiro(n, m, alfa, baixo) < grau) baixo = alto = 0;
  for (int passo = 0; passo < 40 && alto > baixo; passo++) {
    const double meio = (baixo + alto) / 2;
    (GrauEsperadoDoPrimeiro(n, m, alfa, meio) > grau ? baixo : alto) = meio;
  }
  double soma = 0;
  for (std::uint64_t i = 0; i < n; i++) {
    soma += std::pow(static_cast<double>(i + 1) + alto, -alfa);
    acumulado[i] = soma;
  }
  auto sorteia = [&] {
    const double alvo = Uniforme(s) * soma;
    const auto it = std::upper_bound(acumulado.begin(), acumulado.end(), alvo);
    return static_cast<std::uint64_t>(
        std::min<std::ptrdiff_t>(it - acumulado.begin(), static_cast<std::ptrdiff_t>(n - 1)));
  };
  const std::uint64_t limite = LimiteDeSorteios(m);
  for (std::uint64_t sorteios = 0; arestas.size() < m; sorteios++) {
    if (sorteios == limite) {
      std::fprintf(stderr,
                   "gera_grafo: potencia: %llu pairs drawn gave %llu of the %llu distinct "
                   "edges: the exponent %g and the degree %g put the weight on a few vertices\n",
                   static_cast<unsigned long long>(limite),
                   static_cast<unsigned long long>(arestas.size()),
                   static_cast<unsigned long long>(m), expoente, grau);
      return 1;
    }
    std::uint64_t v = sorteia(), w = sorteia();
    if (v == w) continue;
    if (v > w) std::swap(v, w);
    if (!feitas.insert(v * n + w).second) continue;
    arestas.push_back(v * n + w);
  }
  Escreve("c Chung-Lu, %llu vertices, %llu edges, exponent %g, vertex 1 expects degree %g\n",
          static_cast<unsigned long long>(n), static_cast<unsigned long long>(m), expoente, grau);
  Problema(n, m);
  for (std::uint64_t chave : arestas) Aresta(chave / n + 1, chave % n + 1);
  return Termina();
}

int Preferencial(std::uint64_t n, std::uint64_t k, Sorteio& s) {
  // The clique's edges and k for each later vertex; every end of every edge is kept, so the
  // graph's memory is known, and taken, before its first line.
  std::uint64_t clique = 0, m = 0, pontasTotal = 0;
  if (__builtin_mul_overflow(k, k + 1, &clique) || __builtin_mul_overflow(n - k - 1, k, &m) ||
      __builtin_add_overflow(m, clique / 2, &m) || __builtin_mul_overflow(m, 2, &pontasTotal)) {
    throw std::bad_alloc();
  }
  std::vector<std::uint64_t> pontas;  // every end of every edge so far: a draw is by degree
  pontas.reserve(pontasTotal);
  std::vector<std::uint64_t> escolhidos;
  escolhidos.reserve(k);
  Escreve("c preferential attachment, %llu vertices, %llu edges each\n",
          static_cast<unsigned long long>(n), static_cast<unsigned long long>(k));
  Problema(n, m);
  for (std::uint64_t v = 1; v <= k + 1; v++) {
    for (std::uint64_t w = v + 1; w <= k + 1; w++) {
      Aresta(v, w);
      pontas.push_back(v);
      pontas.push_back(w);
    }
  }
  for (std::uint64_t v = k + 2; v <= n; v++) {
    escolhidos.clear();
    while (escolhidos.size() < k) {
      const std::uint64_t w = pontas[s() % pontas.size()];
      if (std::find(escolhidos.begin(), escolhidos.end(), w) == escolhidos.end()) {
        escolhidos.push_back(w);
      }
    }
    for (std::uint64_t w : escolhidos) {
      Aresta(w, v);
      pontas.push_back(w);
      pontas.push_back(v);
    }
  }
  return Termina();
}

constexpr const char* kUso =
    "usage: gera_grafo esparso|denso <n> <seed>\n"
    "       gera_grafo estrela <n>\n"
    "       gera_grafo potencia <n> <edges> <exponent> <degree> <seed>\n"
    "       gera_grafo preferencial <n> <k> <seed>\n"
    "       gera_grafo --help\n"
    "A graph in the DIMACS edge format on standard output, the same for the same arguments:\n"
    "  esparso       5n edges between random pairs (average degree 10)\n"
    "  denso         G(n, 0.5): every pair joined with probability 1/2\n"
    "  estrela       vertex 1 joined to each of 2..n\n"
    "  potencia      Chung-Lu: <edges> distinct edges, vertex 1 expecting <degree>\n"
    "  preferencial  preferential attachment, k edges from each new vertex\n"
    "n, edges, k and seed: decimal whole numbers of 64 bits, digits only; exponent and degree:\n"
    "reals with a decimal point. n >= 2 (esparso: 5n fits in 64 bits; potencia: n <= 2^32);\n"
    "potencia: exponent > 1, degree > 0, 1 <= edges <= n(n-1)/4; preferencial: 1 <= k <= n-2.\n"
    "potencia draws at most 64 * edges + 2^20 pairs, loops and repeats included: if they give\n"
    "fewer than <edges> distinct edges, it writes nothing and ends with status 1 (an exponent\n"
    "near 1 or a degree near n puts the weight on a few vertices, whose pairs run out).\n";

// A wrong command line: one line that names the fault, on standard error; status 2.
int Uso(const std::string& falta) {
  std::fprintf(stderr, "gera_grafo: %s (try 'gera_grafo --help')\n", falta.c_str());
  return 2;
}

// A count or a seed: decimal digits only, within 64 bits. strtoull alone would take "-1" for
// 2^64 - 1, and a number past the range for the largest.
bool LeNatural(const char* texto, std::uint64_t& valor) {
  if (*texto < '0' || *texto > '9') return false;
  errno = 0;
  char* fim = nullptr;
  valor = std::strtoull(texto, &fim, 10);
  return errno == 0 && *fim == '\0';
}

// An exponent or a degree: a decimal with a point, as the C locale writes it ("2.1", "1e3"),
// whole: strtod alone would take "2,5" for 2 and "3x" for 3.
bool LeReal(const char* texto, double& valor) {
  if ((*texto < '0' || *texto > '9') && *texto != '.') return false;
  char* fim = nullptr;
  valor = std::strtod(texto, &fim);
  return fim != texto && *fim == '\0';
}

// The fault of a number that LeNatural or LeReal refuses.
std::string NaoNatural(const char* nome, const char* texto) {
  return std::string(nome) + " '" + texto + "' is not a whole number";
}
std::string NaoReal(const char* nome, const char* texto) {
  return std::string(nome) + " '" + texto + "' is not a real with a decimal point";
}

int Gera(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    Escreve("%s", kUso);
    return Termina();
  }
  if (argc < 2) return Uso("no kind of graph given");
  const std::string tipo = argv[1];
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0) return Uso("--help goes alone");
  }
  if (tipo.size() > 1 && tipo[0] == '-') return Uso("unknown option '" + tipo + "'");
  // The arguments that each kind takes after its name.
  const struct {
    const char* nome;
    int argumentos;
    const char* forma;
  } tipos[] = {{"esparso", 2, "esparso <n> <seed>"},
               {"denso", 2, "denso <n> <seed>"},
               {"estrela", 1, "estrela <n>"},
               {"potencia", 5, "potencia <n> <edges> <exponent> <degree> <seed>"},
               {"preferencial", 3, "preferencial <n> <k> <seed>"}};
  bool conhecido = false;
  for (const auto& t : tipos) {
    if (tipo != t.nome) continue;
    conhecido = true;
    if (argc - 2 != t.argumentos) {
      return Uso(std::string(t.nome) + " takes " + std::to_string(t.argumentos) +
                 (t.argumentos == 1 ? " argument: " : " arguments: ") + t.forma);
    }
  }
  if (!conhecido) {
    return Uso("unknown kind '" + tipo + "': esparso, denso, estrela, potencia or preferencial");
  }
  std::uint64_t n = 0, semente = 0;
  if (!LeNatural(argv[2], n)) return Uso(NaoNatural("n", argv[2]));
  if (n < 2) return Uso("n must be at least 2");
  if (tipo == "estrela") {
    Escreve("c star, %llu vertices\n", static_cast<unsigned long long>(n));
    Problema(n, n - 1);
    for (std::uint64_t v = 2; v <= n; v++) Aresta(1, v);
    return Termina();
  }
  if (tipo == "potencia") {
    std::uint64_t m = 0;
    double expoente = 0, grau = 0;
    if (!LeNatural(argv[3], m)) return Uso(NaoNatural("edges", argv[3]));
    if (!LeReal(argv[4], expoente)) return Uso(NaoReal("exponent", argv[4]));
    if (!LeReal(argv[5], grau)) return Uso(NaoReal("degree", argv[5]));
    if (!LeNatural(argv[6], semente)) return Uso(NaoNatural("seed", argv[6]));
    // Written so that a NaN, which every comparison fails, is refused too.
    if (!(expoente > 1 && expoente < HUGE_VAL)) return Uso("the exponent must be above 1");
    if (!(grau > 0 && grau < HUGE_VAL)) return Uso("the degree must be above 0");
    if (n > std::uint64_t{1} << 32) return Uso("potencia takes n up to 2^32");
    if (m == 0 || m > n * (n - 1) / 4) return Uso("potencia takes 1 <= edges <= n(n-1)/4");
    Sorteio s(semente);
    return Potencia(n, m, expoente, grau, s);
  }
  if (tipo == "preferencial") {
    std::uint64_t k = 0;
    if (!LeNatural(argv[3], k)) return Uso(NaoNatural("k", argv[3]));
    if (!LeNatural(argv[4], semente)) return Uso(NaoNatural("seed", argv[4]));
    if (k == 0 || k + 1 >= n) return Uso("preferencial takes 1 <= k <= n-2");
    Sorteio s(semente);
    return Preferencial(n, k, s);
  }
  const bool esparso = tipo == "esparso";
  if (!LeNatural(argv[3], semente)) return Uso(NaoNatural("seed", argv[3]));
  if (esparso && n > std::numeric_limits<std::uint64_t>::max() / 5) {
    return Uso("esparso takes n whose 5n fits in 64 bits");
  }
  Sorteio sorteio(semente);
  if (esparso) {
    const std::uint64_t m = 5 * n;
    Escreve("c sparse random graph, %llu vertices, average degree 10\n",
            static_cast<unsigned long long>(n));
    Problema(n, m);
    for (std::uint64_t k = 0; k < m;) {
      std::uint64_t v = sorteio() % n + 1;
      std::uint64_t w = sorteio() % n + 1;
      if (v == w) continue;
      Aresta(v, w);
      k++;
    }
  } else {
    Escreve("c G(n, 0.5), %llu vertices\n", static_cast<unsigned long long>(n));
    Problema(n, 0);
    for (std::uint64_t v = 1; v <= n; v++) {
      for (std::uint64_t w = v + 1; w <= n; w++) {
        if (sorteio() >> 63) Aresta(v, w);
      }
    }
  }
  return Termina();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Gera(argc, argv);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Both come only from the allocations made before the first line.
  std::fprintf(stderr, "gera_grafo: not enough memory for a graph of %s vertices\n", argv[2]);
  return 1;
}
