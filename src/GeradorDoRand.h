#ifndef QUILVAR_GERADORDORAND_H
#define QUILVAR_GERADORDORAND_H

// The draws of the C library's srand and rand, made inline, and the remainder of a draw by a
// fixed divisor without a division.
//
// A shuffle of n positions takes n draws of rand and n remainders. Through the library each
// draw is a call that takes the generator's lock; on 10^6 vertices that was most of the shuffle.
// The GNU C library's rand is an additive generator over 31 words seeded by a multiplicative
// one, which is cheap to run in place. It is used only after its first draws have been compared
// with the library's own for the same seed (IgualAoRand), so that a library that draws
// otherwise keeps its own rand, and every shuffle stays the one that srand and rand make.

#include <array>
#include <cstdint>
#include <cstdlib>

class GeradorDoRand {
 public:
  // The generator as srand(semente) leaves the library's.
  explicit GeradorDoRand(unsigned semente) {
    // A seed of 0 is taken as 1; the words after it come from x -> 16807 x mod (2^31 - 1), in
    // signed 32-bit words as the library holds them.
    std::int32_t palavra = static_cast<std::int32_t>(semente == 0 ? 1 : semente);
    estado[0] = static_cast<std::uint32_t>(palavra);
    for (int i = 1; i < grau; i++) {
      const std::int64_t alto = palavra / 127773;
      const std::int64_t baixo = palavra % 127773;
      std::int64_t proxima = 16807 * baixo - 2836 * alto;
      if (proxima < 0) proxima += 2147483647;
      palavra = static_cast<std::int32_t>(proxima);
      estado[i] = static_cast<std::uint32_t>(palavra);
    }
    frente = separacao;
    tras = 0;
    for (int i = 0; i < 10 * grau; i++) Proximo();
  }

  // The next value of rand: in [0, 2^31).
  int Proximo() {
    const std::uint32_t valor = estado[frente] += estado[tras];
    if (++frente == grau) frente = 0;
    if (++tras == grau) tras = 0;
    return static_cast<int>(valor >> 1);
  }

  // Whether this generator draws what srand(semente) and rand draw, over the first `quantos`
  // values. Reseeds the library's generator.
  static bool IgualAoRand(unsigned semente, int quantos = 1000) {
    GeradorDoRand gerador(semente);
    std::srand(semente);
    for (int i = 0; i < quantos; i++) {
      if (gerador.Proximo() != std::rand()) return false;
    }
    return true;
  }

 private:
  static constexpr int grau = 31;      // the words of the additive generator
  static constexpr int separacao = 3;  // how far the word added to lies ahead of the one added
  std::array<std::uint32_t, grau> estado{};  // the generator's words [0,grau)
  int frente = 0;  // the word that the next draw adds to and returns [0,grau)
  int tras = 0;    // the word that it adds, separacao behind frente [0,grau)
};

// x mod d for every 32-bit x, for a divisor d > 0 fixed ahead: two multiplications by
// ceil(2^64 / d) rather than a division per draw.
class RestoPorDivisor {
  __extension__ using Dobro = unsigned __int128;

 public:
  explicit RestoPorDivisor(std::uint32_t d) : divisor(d), inverso(UINT64_MAX / d + 1) {}
  std::uint32_t operator()(std::uint32_t x) const {
    const std::uint64_t fracao = inverso * x;
    return static_cast<std::uint32_t>((static_cast<Dobro>(fracao) * divisor) >> 64);
  }

 private:
  std::uint64_t divisor;
  std::uint64_t inverso;  // ceil(2^64 / divisor), 0 (that is, 2^64) for a divisor of 1
};

#endif
