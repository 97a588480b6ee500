// The holders of each colour: the counts, sums, bits and lowest colour without holder, worked
// out by hand for a colouring of five vertices and the moves made on it.

#include "Portadores.h"

#include <gtest/gtest.h>

#include <vector>

// Colours 0 and 2 held, 1 and 3 not, out of a bound of 6; then colour 1 comes into use and
// colour 2 leaves it. The holder of a colour held by one, or the other of two, is read from the
// sum of its holders.
TEST(Portadores, CountsFollowTheMoves) {
  Portadores p(6);
  p.Aumenta(4);
  p.Conta(std::vector<int>{0, 2, 0, 2, 0});
  EXPECT_EQ(p.Todos(), (std::vector<int>{3, 0, 2, 0}));
  EXPECT_EQ(p.Somas(), (std::vector<long long>{6, 0, 4, 0}));
  EXPECT_EQ(p.CoresEmUso(), 2);
  EXPECT_EQ(p.MenorSemPortador(), 1);
  EXPECT_TRUE(p.BitSemPortador(3));
  EXPECT_FALSE(p.BitSemPortador(2));
  EXPECT_EQ(p.OutroQue(2, 1), 3);  // 1 and 3 hold colour 2
  EXPECT_EQ(p.OutroQue(2, 3), 1);

  p.Muda(3, 2, 1);  // vertex 3 leaves 2, which keeps vertex 1, for 1, which had none
  EXPECT_EQ(p.Todos(), (std::vector<int>{3, 1, 1, 0}));
  EXPECT_EQ(p.Somas(), (std::vector<long long>{6, 3, 1, 0}));
  EXPECT_EQ(p.Unico(1), 3);
  EXPECT_EQ(p.Unico(2), 1);
  EXPECT_EQ(p.CoresEmUso(), 3);
  EXPECT_EQ(p.MenorSemPortador(), 3);

  p.Muda(1, 2, 0);  // colour 2 loses its last holder
  EXPECT_EQ(p.De(2), 0);
  EXPECT_TRUE(p.BitSemPortador(2));
  EXPECT_EQ(p.CoresEmUso(), 2);
  EXPECT_EQ(p.MenorSemPortador(), 2);
  EXPECT_FALSE(p.TemPortador(2));
  EXPECT_FALSE(p.TemPortador(9));  // beyond the arrays: never held
}

// The lowest colour without holder from a given one, across the words of the bits, and the
// bound when every colour below it is held.
TEST(Portadores, NextColourWithoutHolderStopsAtTheBound) {
  struct Caso {
    int maiorCor;
    int cor;
    int esperada;
  };
  Portadores p(200);
  p.Aumenta(131);
  std::vector<int> trabalho(130);
  for (int v = 0; v < 130; v++) trabalho[v] = v;  // colours 0..129 held, 130 not
  p.Conta(trabalho);
  for (const Caso& c : {Caso{200, 0, 130}, Caso{200, 64, 130}, Caso{200, 130, 130},
                        Caso{200, 131, 200}, Caso{200, 500, 200}}) {
    EXPECT_EQ(p.ProximaSemPortador(c.cor), c.esperada) << "from " << c.cor;
  }
  Portadores justa(100);  // a bound below the first colour without holder
  justa.Aumenta(131);
  justa.Conta(trabalho);
  EXPECT_EQ(justa.MenorSemPortador(), 100);
}
