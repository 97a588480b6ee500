// The stopwatch that times the colouring.

#include "Timer.h"

#include <gtest/gtest.h>

#include "apoio.h"
#include "porta_de_teste.h"

TEST(Timer, NeverStartedGivesZero) {
  Timer t;
  EXPECT_EQ(t.getElapsedTimeInMilliSec(), 0.0);
  SaidaCapturada saida;
  t.printElapsedTimeInMilliSec();
  EXPECT_EQ(saida.Texto(), "0 ms\n");
}

// The borrow comes out of the signed sum: from 10 s 900000 us to 11 s 100000 us is 1000 ms less
// 800 ms, so 200.
TEST(Timer, MicrosecondsAreNotNormalised) {
  struct Caso {
    timeval inicio, fim;
    double ms;
  } casos[] = {
      {{10, 900000}, {11, 100000}, 200.0},
      {{5, 1000}, {5, 2500}, 1.5},
      {{0, 0}, {2, 0}, 2000.0},
  };
  for (const Caso& c : casos)
    EXPECT_DOUBLE_EQ(PortaDeTeste::Cronometro(c.inicio, c.fim).getElapsedTimeInMilliSec(), c.ms);
}

// 2000000000 us is 2000000 ms, seven digits, so the stream's default precision of six turns it to
// 2e+06.
TEST(Timer, PrintsSixSignificantDigits) {
  struct Caso {
    long usec;
    const char* texto;
  } casos[] = {{123457, "123.457 ms\n"}, {500, "0.5 ms\n"}, {2000000000, "2e+06 ms\n"}};
  for (const Caso& c : casos) {
    const Timer t = PortaDeTeste::Cronometro({0, 0}, {c.usec / 1000000, c.usec % 1000000});
    SaidaCapturada saida;
    t.printElapsedTimeInMilliSec();
    EXPECT_EQ(saida.Texto(), c.texto);
  }
}

// With the end still at zero, the result is minus the start time since 1970, beyond -1e12 ms for
// any clock set after 2001.
TEST(Timer, StartWithoutStopIsLargeAndNegative) {
  Timer t;
  t.start();
  EXPECT_LT(t.getElapsedTimeInMilliSec(), -1e12);
}

TEST(Timer, StopAfterStartIsSmallAndNonNegative) {
  Timer t;
  t.start();
  t.stop();
  // Both readings may fall in the same microsecond, so zero must pass.
  EXPECT_GE(t.getElapsedTimeInMilliSec(), 0.0);
  EXPECT_LT(t.getElapsedTimeInMilliSec(), 1000.0);
}
