// Deterministic graph generator for the scaling run, DIMACS edge format on standard output.
//   gera_grafo esparso <n> <seed>   5n edges between random pairs: average degree 10
//   gera_grafo denso <n> <seed>     G(n, 0.5): every pair joined with probability 1/2
// The same arguments give the same file on every machine: only the raw output of mt19937_64,
// whose sequence the language fixes, is used.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "esparso") != 0 && std::strcmp(argv[1], "denso") != 0)) {
    std::printf("uso: gera_grafo esparso|denso <n> <semente>\n");
    return 2;
  }
  const bool esparso = std::strcmp(argv[1], "esparso") == 0;
  const std::uint64_t n = std::strtoull(argv[2], nullptr, 10);
  std::mt19937_64 sorteio(std::strtoull(argv[3], nullptr, 10));
  if (n < 2) return 2;
  if (esparso) {
    const std::uint64_t m = 5 * n;
    std::printf("c sparse random graph, %llu vertices, average degree 10\np edge %llu %llu\n",
                static_cast<unsigned long long>(n), static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(m));
    for (std::uint64_t k = 0; k < m;) {
      std::uint64_t v = sorteio() % n + 1;
      std::uint64_t w = sorteio() % n + 1;
      if (v == w) continue;
      std::printf("e %llu %llu\n", static_cast<unsigned long long>(v),
                  static_cast<unsigned long long>(w));
      k++;
    }
  } else {
    std::printf("c G(n, 0.5), %llu vertices\np edge %llu 0\n", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(n));
    for (std::uint64_t v = 1; v <= n; v++) {
      for (std::uint64_t w = v + 1; w <= n; w++) {
        if (sorteio() >> 63) {
          std::printf("e %llu %llu\n", static_cast<unsigned long long>(v),
                      static_cast<unsigned long long>(w));
        }
      }
    }
  }
  return 0;
}
