#ifndef QUILVAR_PASSODECLASSE_H
#define QUILVAR_PASSODECLASSE_H

// The working state of the initial colouring's class step: the marks and the uncoloured list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "AdjacenciaPlana.h"
#include "PaginasGrandes.h"
#include "SorteioPorSegundo.h"

// Fills one colour class at a time. Each class is maximal among the vertices still uncoloured,
// taken in the order of the shuffle of the class's calendar second: a vertex joins unless a
// neighbour joined before it. Without n x colour cells: a vertex's decision for the class is
// read from the colouring (a member of an earlier class) and from its mark (excluded by a
// neighbour in this class), else it is undecided.
//
// The vertices still uncoloured are kept in the order of the shuffle, and while the shuffle
// repeats (the same second) a class visits only them, without copying the shuffle again; a new
// second rebuilds the list from its own shuffle. Within one second the classes are thus
// first-fit in that second's order, at its cost.
class PassoDeClasse {
 public:
  // Before the first class of a colouring of n vertices.
  void Inicia(int n) {
    excluidoNaClasse.assign(static_cast<std::size_t>(n), 0);
    filaValida = false;
  }

  // Fills class `classe`, in the order of the shuffle of `segundo`, with every uncoloured vertex
  // (cor -1) that has no neighbour in it yet, giving each the colour `classe`. Classes come in
  // order, 0 first, and each once. Returns the number of vertices that joined.
  int Preenche(int classe, std::time_t segundo, SorteioPorSegundo& sorteio,
               const AdjacenciaPlana& plana, VetorGrande<int>& cor) {
    if (!filaValida || segundo != segundoDaFila) {
      const VetorGrandeZerado<int>& ordemDaClasse =
          sorteio.Permutacao(segundo, static_cast<int>(cor.size()));
      restantes.clear();
      if (std::none_of(cor.begin(), cor.end(), [](int c) { return c >= 0; })) {
        // Nobody coloured yet, as at the first class: the list is the shuffle.
        restantes.assign(ordemDaClasse.begin(), ordemDaClasse.end());
      } else {
        restantes.reserve(ordemDaClasse.size());  // never more than n: no doubling past it
        // The shuffle visits cor anywhere: each cell is fetched ahead of its test.
        constexpr std::size_t adiante = 32;
        for (std::size_t i = 0; i < ordemDaClasse.size(); i++) {
          if (i + adiante < ordemDaClasse.size())
            __builtin_prefetch(&cor[ordemDaClasse[i + adiante]]);
          const int v = ordemDaClasse[i];
          if (cor[v] < 0) restantes.push_back(v);
        }
      }
      filaValida = true;
      segundoDaFila = segundo;
    }
    const auto marca = static_cast<std::uint8_t>(classe % 255 + 1);
    // Held in locals: a store of a byte may alias anything, and would have every other load of
    // the loop made again.
    std::uint8_t* const marcas = excluidoNaClasse.data();
    const std::size_t* const inicio = plana.inicio.data();
    const int* const vizinhos = plana.vizinhos.data();
    int* const fila = restantes.data();
    int* const cores = cor.data();
    const std::size_t quantos = restantes.size();
    int membros = 0;
    std::size_t ficam = 0;
    // The vertices of the list lie anywhere in the graph: a vertex's mark and row start are
    // fetched 64 places ahead, and its row 32, once its start is in. A vertex of few neighbours
    // takes a few nanoseconds, so only a distance of tens covers a miss to memory.
    constexpr std::size_t marcaAdiante = 64, linhaAdiante = 32;
    for (std::size_t i = 0; i < quantos; i++) {
      if (i + marcaAdiante < quantos) {
        __builtin_prefetch(marcas + fila[i + marcaAdiante]);
        __builtin_prefetch(inicio + fila[i + marcaAdiante]);
      }
      if (i + linhaAdiante < quantos) __builtin_prefetch(vizinhos + inicio[fila[i + linhaAdiante]]);
      const int v = fila[i];
      if (marcas[v] == marca) {
        fila[ficam++] = v;
        continue;
      }
      // Stamping a coloured neighbour too changes nothing and spares a branch per neighbour.
      const std::size_t fim = inicio[v + 1];
      for (std::size_t k = inicio[v]; k < fim; k++) marcas[vizinhos[k]] = marca;
      cores[v] = classe;
      membros++;
    }
    restantes.resize(ficam);
    return membros;
  }

 private:
  VetorGrande<int> restantes;  // the uncoloured vertices in the order of segundoDaFila's shuffle
  bool filaValida = false;     // restantes follows the shuffle of segundoDaFila
  std::time_t segundoDaFila = 0;
  // 1 + (the last class that a neighbour of v joined) % 255, 0 for none [0,n). A byte rather
  // than an int, as the stamps of a large graph land anywhere in it. A mark need only differ
  // from the class before: a vertex still uncoloured when a class starts was stamped in the
  // class before, or it would have joined it.
  VetorGrande<std::uint8_t> excluidoNaClasse;
};

#endif
