#ifndef QUILVAR_PASSODECLASSE_H
#define QUILVAR_PASSODECLASSE_H

// The working state of the initial colouring's class step: the marks and the uncoloured list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "AdjacenciaPlana.h"
#include "ArranjoGrande.h"
#include "ForaDeOrdem.h"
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
  // Before the first class of a colouring of the vertices of `plana`, all uncoloured.
  // What the class step of n vertices maps at its peak, with the shuffles that it draws: the
  // marks, the list of the uncoloured, and a new second's shuffle beside the list that it
  // replaces.
  static std::size_t Bytes(int n) {
    const std::size_t vertices = static_cast<std::size_t>(n);
    const std::size_t bytes = SomaSaturada(ArranjoGrande<std::uint8_t>::Bytes(vertices),
                                           ArranjoGrande<int>::Bytes(vertices));
    return SomaSaturada(bytes, SorteioPorSegundo::Bytes(n));
  }

  // Its arrays are charged to the account of the rows.
  void Inicia(const AdjacenciaPlana& plana) {
    const std::size_t n = plana.inicio.size() - 1;
    conta = plana.inicio.Conta();
    excluidoNaClasse = ArranjoGrande<std::uint8_t>(n, conta);
    filaValida = false;
    iniciado = true;
  }

  // After the last class of a colouring: the marks and the list are given back before the
  // search makes its arrays.
  void Encerra() {
    excluidoNaClasse = ArranjoGrande<std::uint8_t>();
    restantes = ArranjoGrande<int>();
    filaValida = false;
    iniciado = false;
  }

  // Fills class `classe`, in the order of the shuffle of `segundo`, with every uncoloured vertex
  // (cor -1) that has no neighbour in it yet, giving each the colour `classe`. Classes come in
  // order, 0 first, and each once. Returns the number of vertices that joined.
  int Preenche(int classe, std::time_t segundo, SorteioPorSegundo& sorteio,
               const AdjacenciaPlana& plana, ArranjoGrande<int>& cor) {
    QUILVAR_EXIGE(iniciado, "Preenche", "fora de uma coloração");
    if (!filaValida || segundo != segundoDaFila) {
      if (std::none_of(cor.begin(), cor.end(), [](int c) { return c >= 0; })) {
        // Nobody coloured yet, as at the first class: the list is the shuffle itself, taken
        // rather than copied, for no later class of this second asks for it.
        restantes = sorteio.TomaPermutacao(segundo, static_cast<int>(cor.size()));
      } else {
        const ArranjoGrande<int>& ordemDaClasse =
            sorteio.Permutacao(segundo, static_cast<int>(cor.size()));
        restantes = ArranjoGrande<int>();  // given back before the new list is taken
        ArranjoGrande<int> lista(ordemDaClasse.size(), conta);
        std::size_t ficam = 0;
        // The shuffle visits cor anywhere: each cell is fetched ahead of its test.
        constexpr std::size_t adiante = 32;
        for (std::size_t i = 0; i < ordemDaClasse.size(); i++) {
          if (i + adiante < ordemDaClasse.size())
            __builtin_prefetch(&cor[ordemDaClasse[i + adiante]]);
          const int v = ordemDaClasse[i];
          if (cor[v] < 0) lista[ficam++] = v;
        }
        lista.Encolhe(ficam);
        restantes = std::move(lista);
      }
      filaValida = true;
      segundoDaFila = segundo;
    }
    const auto marca = static_cast<std::uint8_t>(classe % 255 + 1);
    const std::size_t quantos = restantes.size();
    // Held in locals: a store of a byte may alias anything, and would have every other load of
    // the loop made again.
    std::uint8_t* const marcas = excluidoNaClasse.data();
    const std::size_t* const inicio = plana.inicio.data();
    const int* const vizinhos = plana.vizinhos.data();
    int* const fila = restantes.data();
    int* const cores = cor.data();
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
    restantes.Encolhe(ficam);
    return membros;
  }

 private:
  OrcamentoMemoria* conta = nullptr;  // what the arrays are charged to
  // The uncoloured vertices in the order of segundoDaFila's shuffle, or the shuffle itself,
  // taken whole; it only shrinks, and a new second makes it anew.
  ArranjoGrande<int> restantes;
  bool filaValida = false;  // restantes follows the shuffle of segundoDaFila
  std::time_t segundoDaFila = 0;
  // 1 + (the last class that a neighbour of v joined) % 255, 0 for none [0,n). A byte rather
  // than an int, as the stamps of a large graph land anywhere in it. A mark need only differ
  // from the class before: a vertex still uncoloured when a class starts was stamped in the
  // class before, or it would have joined it.
  ArranjoGrande<std::uint8_t> excluidoNaClasse;
  bool iniciado = false;  // between Inicia and Encerra
};

#endif
