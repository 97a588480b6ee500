#ifndef QUILVAR_CELULASDACOLORACAO_H
#define QUILVAR_CELULASDACOLORACAO_H

// What the initial colouring hands to the search: the cells of its decision matrix, already in
// memory, which become the search's neighbour colour counts rather than be freed and taken
// again.

#include <string>
#include <utility>

#include "AlocadorZerado.h"
#include "ForaDeOrdem.h"

struct CelulasDaColoracao {
  CelulasZeradas celulas;  // 1 at v*largura + (v's colour), 0 elsewhere [0,n*largura)
  int largura = 0;         // columns of the cells; 0 when nothing is handed over

  CelulasDaColoracao() = default;
  CelulasDaColoracao(CelulasZeradas decisoes, int colunas)
      : celulas(std::move(decisoes)), largura(colunas) {}

  // The cells for n rows of `colunas`, or none: cells of another shape would be read as counts
  // of the wrong rows, so they stop the run with one line, in every build.
  CelulasZeradas Toma(int n, int colunas) {
    if (largura == 0) return {};
    if (largura != colunas ||
        celulas.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(colunas)) {
      ForaDeOrdem("células da coloração de " + std::to_string(largura) + " colunas para " +
                  std::to_string(colunas));
    }
    largura = 0;
    return std::move(celulas);
  }
};

#endif
