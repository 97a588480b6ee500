#ifndef QUILVAR_PORTADORES_H
#define QUILVAR_PORTADORES_H

// The holders of each colour in the search's working colouring: how many, their sum (the holder
// itself when only one), a bit for each colour without holder, the lowest of those, and the
// count of colours in use. The arrays reach the colours that have been held, or are about to be.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class Portadores {
 private:
  int maiorCor;
  std::vector<int> portadoresCor;          // vertices holding colour c [0,corInedita]
  std::vector<long long> somaPortadores;   // sum of the holders of c: the holder when only one
                                           // [0,corInedita]
  std::vector<std::uint64_t> semPortador;  // bit c set when colour c has no holder
                                           // [0,corInedita]
  int menorSemPortador = 0;                // the lowest colour without holder; maiorCor if none
  int coresEmUso = 0;                      // colours with at least one holder

 public:
  explicit Portadores(int cores) : maiorCor(cores) {}

  // Colours [0,cores) may have a holder; those new to the arrays have none.
  void Aumenta(std::size_t cores) {
    for (std::size_t c = portadoresCor.size(); c < cores; c++) {
      if (semPortador.size() * 64 <= c) semPortador.push_back(0);
      semPortador[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    portadoresCor.resize(cores, 0);
    somaPortadores.resize(cores, 0);
  }

  // Room for colours [0,cores), so that Aumenta(cores) allocates nothing.
  void Reserva(std::size_t cores) {
    portadoresCor.reserve(cores);
    somaPortadores.reserve(cores);
    semPortador.reserve((cores + 63) / 64);
  }

  // The holders of `trabalho`, every colour of which the arrays reach.
  void Conta(std::span<const int> trabalho) {
    const int n = static_cast<int>(trabalho.size());
    for (int v = 0; v < n; v++) {
      portadoresCor[trabalho[v]]++;
      somaPortadores[trabalho[v]] += v;
    }
    for (std::size_t c = 0; c < portadoresCor.size(); c++) {
      if (portadoresCor[c] > 0) {
        coresEmUso++;
        Desmarca(static_cast<int>(c));
      }
    }
    menorSemPortador = ProximaSemPortador(0);
  }

  // `vertice`, a holder of velhaCor, leaves it for novaCor.
  void Muda(int vertice, int velhaCor, int novaCor) {
    assert(velhaCor != novaCor && portadoresCor[velhaCor] > 0);
    assert(somaPortadores[velhaCor] >= vertice);
    portadoresCor[velhaCor]--;
    somaPortadores[velhaCor] -= vertice;
    portadoresCor[novaCor]++;
    somaPortadores[novaCor] += vertice;
    const bool esvaziou = portadoresCor[velhaCor] == 0;
    const bool estreou = portadoresCor[novaCor] == 1;
    if (esvaziou) {
      Marca(velhaCor);
      coresEmUso--;
    }
    if (estreou) {
      Desmarca(novaCor);
      coresEmUso++;
    }
    if (esvaziou || estreou) menorSemPortador = ProximaSemPortador(0);
    assert(BitSemPortador(velhaCor) == esvaziou && !BitSemPortador(novaCor));
    assert(menorSemPortador == maiorCor || BitSemPortador(menorSemPortador));
  }

  // The holders of every colour that may have one: colours from Todos().size() on have none.
  const std::vector<int>& Todos() const { return portadoresCor; }
  const std::vector<long long>& Somas() const { return somaPortadores; }
  // Holders of `cor`, in [0,corInedita].
  int De(int cor) const { return portadoresCor[cor]; }
  // The holder of `cor`, which has one alone: the sum of its holders is that holder.
  int Unico(int cor) const {
    assert(portadoresCor[cor] == 1);
    return static_cast<int>(somaPortadores[cor]);
  }
  // The holder of `cor` other than `vertice`, where these two alone hold it.
  int OutroQue(int cor, int vertice) const {
    assert(portadoresCor[cor] == 2 && somaPortadores[cor] >= vertice);
    return static_cast<int>(somaPortadores[cor] - vertice);
  }
  bool TemPortador(int cor) const {
    return cor < static_cast<int>(portadoresCor.size()) && portadoresCor[cor] > 0;
  }
  bool BitSemPortador(int cor) const {
    return (semPortador[static_cast<std::size_t>(cor) / 64] >> (cor % 64)) & 1;
  }
  int MenorSemPortador() const { return menorSemPortador; }
  int CoresEmUso() const { return coresEmUso; }

  // The lowest colour from `cor` on that has no holder; maiorCor when there is none.
  int ProximaSemPortador(int cor) const {
    std::size_t palavra = static_cast<std::size_t>(cor) / 64;
    if (palavra >= semPortador.size()) return maiorCor;
    std::uint64_t bits = semPortador[palavra] & (~std::uint64_t{0} << (cor % 64));
    while (bits == 0) {
      if (++palavra == semPortador.size()) return maiorCor;
      bits = semPortador[palavra];
    }
    return std::min(maiorCor, static_cast<int>(palavra * 64) + __builtin_ctzll(bits));
  }

 private:
  void Marca(int cor) {
    semPortador[static_cast<std::size_t>(cor) / 64] |= std::uint64_t{1} << (cor % 64);
  }
  void Desmarca(int cor) {
    semPortador[static_cast<std::size_t>(cor) / 64] &= ~(std::uint64_t{1} << (cor % 64));
  }
};

#endif
