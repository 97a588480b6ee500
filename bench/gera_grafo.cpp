// Deterministic graph generator for the scaling runs, DIMACS edge format on standard output.
//   gera_grafo esparso <n> <seed>        5n edges between random pairs: average degree 10
//   gera_grafo denso <n> <seed>          G(n, 0.5): every pair joined with probability 1/2
//   gera_grafo estrela <n>               vertex 1 joined to each of 2..n
//   gera_grafo potencia <n> <m> <expoente> <grau> <seed>
//                                        Chung-Lu: m edges whose ends are drawn with weights
//                                        (i + i0)^(-1/(expoente-1)), i0 chosen so that vertex 1
//                                        expects the degree <grau>; repeats and loops are drawn
//                                        again, so the file has m distinct edges
//   gera_grafo preferencial <n> <k> <seed>
//                                        preferential attachment: a clique of k+1 vertices, then
//                                        each new vertex joins k distinct earlier ones, each
//                                        drawn with probability in proportion to its degree
// The same arguments give the same file on every machine of one kind: only the raw output of
// mt19937_64, whose sequence the language fixes, is used, and the weights take std::pow.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Sorteio = std::mt19937_64;

void Aresta(std::uint64_t v, std::uint64_t w) {
  std::printf("e %llu %llu\n", static_cast<unsigned long long>(v),
              static_cast<unsigned long long>(w));
}

void Problema(std::uint64_t n, std::uint64_t m) {
  std::printf("p edge %llu %llu\n", static_cast<unsigned long long>(n),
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
  const double alfa = 1.0 / (expoente - 1.0);
  // The expected degree of vertex 1 falls as i0 grows; bisect on a log scale.
  double baixo = 0, alto = static_cast<double>(n);
  if (GrauEsperadoDoPrimeiro(n, m, alfa, baixo) < grau) baixo = alto = 0;
  for (int passo = 0; passo < 40 && alto > baixo; passo++) {
    const double meio = (baixo + alto) / 2;
    (GrauEsperadoDoPrimeiro(n, m, alfa, meio) > grau ? baixo : alto) = meio;
  }
  std::vector<double> acumulado(n);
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
  std::printf("c Chung-Lu, %llu vertices, %llu edges, exponent %g, vertex 1 expects degree %g\n",
              static_cast<unsigned long long>(n), static_cast<unsigned long long>(m), expoente,
              grau);
  Problema(n, m);
  std::unordered_set<std::uint64_t> feitas;
  feitas.reserve(m);
  for (std::uint64_t k = 0; k < m;) {
    std::uint64_t v = sorteia(), w = sorteia();
    if (v == w) continue;
    if (v > w) std::swap(v, w);
    if (!feitas.insert(v * n + w).second) continue;
    Aresta(v + 1, w + 1);
    k++;
  }
  return 0;
}

int Preferencial(std::uint64_t n, std::uint64_t k, Sorteio& s) {
  std::printf("c preferential attachment, %llu vertices, %llu edges each\n",
              static_cast<unsigned long long>(n), static_cast<unsigned long long>(k));
  Problema(n, k * (k + 1) / 2 + (n - k - 1) * k);
  std::vector<std::uint64_t> pontas;  // every end of every edge so far: a draw is by degree
  for (std::uint64_t v = 1; v <= k + 1; v++) {
    for (std::uint64_t w = v + 1; w <= k + 1; w++) {
      Aresta(v, w);
      pontas.push_back(v);
      pontas.push_back(w);
    }
  }
  std::vector<std::uint64_t> escolhidos;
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
  return 0;
}

int Uso() {
  std::printf(
      "uso: gera_grafo esparso|denso <n> <semente>\n"
      "     gera_grafo estrela <n>\n"
      "     gera_grafo potencia <n> <arestas> <expoente> <grau> <semente>\n"
      "     gera_grafo preferencial <n> <k> <semente>\n");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Uso();
  const std::string tipo = argv[1];
  std::uint64_t n = 0, semente = 0;
  if (!LeNatural(argv[2], n) || n < 2) return Uso();
  if (tipo == "estrela" && argc == 3) {
    std::printf("c star, %llu vertices\n", static_cast<unsigned long long>(n));
    Problema(n, n - 1);
    for (std::uint64_t v = 2; v <= n; v++) Aresta(1, v);
    return 0;
  }
  if (tipo == "potencia" && argc == 7) {
    std::uint64_t m = 0;
    const double expoente = std::strtod(argv[4], nullptr);
    const double grau = std::strtod(argv[5], nullptr);
    if (!LeNatural(argv[3], m) || !LeNatural(argv[6], semente)) return Uso();
    // Written so that a NaN, which every comparison fails, is refused too.
    if (!(expoente > 1 && expoente < HUGE_VAL) || !(grau > 0 && grau < HUGE_VAL) || m == 0 ||
        m > n * (n - 1) / 4) {
      return Uso();
    }
    Sorteio s(semente);
    return Potencia(n, m, expoente, grau, s);
  }
  if (tipo == "preferencial" && argc == 5) {
    std::uint64_t k = 0;
    if (!LeNatural(argv[3], k) || !LeNatural(argv[4], semente)) return Uso();
    if (k == 0 || k + 1 >= n) return Uso();
    Sorteio s(semente);
    return Preferencial(n, k, s);
  }
  if ((tipo != "esparso" && tipo != "denso") || argc != 4) return Uso();
  const bool esparso = tipo == "esparso";
  if (!LeNatural(argv[3], semente)) return Uso();
  Sorteio sorteio(semente);
  if (esparso) {
    const std::uint64_t m = 5 * n;
    std::printf("c sparse random graph, %llu vertices, average degree 10\n",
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
    std::printf("c G(n, 0.5), %llu vertices\n", static_cast<unsigned long long>(n));
    Problema(n, 0);
    for (std::uint64_t v = 1; v <= n; v++) {
      for (std::uint64_t w = v + 1; w <= n; w++) {
        if (sorteio() >> 63) Aresta(v, w);
      }
    }
  }
  return 0;
}
