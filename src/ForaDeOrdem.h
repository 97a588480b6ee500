#ifndef QUILVAR_FORADEORDEM_H
#define QUILVAR_FORADEORDEM_H

// A step called before the steps that it needs, or given what no step of the program gives it:
// it would read tables that are not there. It stops the process with one line on standard
// output, where the program writes all it says, in every build; nothing the program does calls
// one so.

#include <cstdlib>
#include <iostream>
#include <string>

[[noreturn]] inline void ForaDeOrdem(const std::string& linha) {
  std::cout << "quilvar: " << linha << std::endl;
  std::abort();
}

// Stops with "quilvar: <passo> chamado <falta>" unless `condicao` holds.
#define QUILVAR_EXIGE(condicao, passo, falta)                                 \
  do {                                                                        \
    if (!(condicao)) ForaDeOrdem(std::string(passo) + " chamado " + (falta)); \
  } while (0)

#endif
