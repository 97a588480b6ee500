// Preloaded into quilvar (LD_PRELOAD) to pin its clock: time() answers QUILVAR_SEGUNDO (1000
// when it is unset), so that every run makes the same shuffles, tenures and moves.

#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* t) {
  const char* valor = std::getenv("QUILVAR_SEGUNDO");
  const std::time_t segundo = valor ? std::atol(valor) : 1000;
  if (t) *t = segundo;
  return segundo;
}
