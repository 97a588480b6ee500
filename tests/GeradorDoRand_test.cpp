// Tests of the inline draws of srand and rand, against the library's own, and of the remainder
// by a fixed divisor, against the division.

#include "GeradorDoRand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

// Seeds at the edges of the multiplicative seeding: 0 (taken as 1), 1, the signed limit and past
// it, where the library's seed word turns negative, and a calendar second of today.
TEST(GeradorDoRand, DrawsWhatTheLibrarysRandDraws) {
  const unsigned sementes[] = {0u,          1u,          2u,       2147483647u,
                               2147483648u, 4000000000u, UINT_MAX, 1798200000u};
  for (unsigned semente : sementes) {
    GeradorDoRand gerador(semente);
    std::srand(semente);
    int primeiraDiferenca = -1;
    for (int i = 0; i < 200000 && primeiraDiferenca < 0; i++) {
      if (gerador.Proximo() != std::rand()) primeiraDiferenca = i;
    }
    EXPECT_EQ(primeiraDiferenca, -1) << "seed " << semente;
    EXPECT_TRUE(GeradorDoRand::IgualAoRand(semente)) << "seed " << semente;
  }
}

TEST(GeradorDoRand, RemainderByADivisorIsTheDivisions) {
  const std::uint32_t divisores[] = {1u,       2u,          3u,          7u,
                                     1000000u, 2147483647u, 2147483648u, UINT32_MAX};
  for (std::uint32_t d : divisores) {
    const RestoPorDivisor resto(d);
    const std::uint32_t bordas[] = {0u,    1u,          d - 1,          d,
                                    d + 1, 2147483647u, UINT32_MAX - 1, UINT32_MAX};
    for (std::uint32_t x : bordas) EXPECT_EQ(resto(x), x % d) << x << " mod " << d;
    for (std::uint64_t x = 0; x <= UINT32_MAX; x += 104729) {
      ASSERT_EQ(resto(static_cast<std::uint32_t>(x)), static_cast<std::uint32_t>(x) % d)
          << x << " mod " << d;
    }
  }
}
