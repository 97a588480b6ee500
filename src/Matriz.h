#ifndef QUILVAR_MATRIZ_H
#define QUILVAR_MATRIZ_H

// The dense integer matrix of the decision matrix and of the tabu matrix.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#include "ArranjoGrande.h"

// A dense matrix of int, whose rows are fixed and whose columns can only grow. A read outside the
// matrix answers -1, so a caller cannot tell a stored -1 from a position outside; a write must
// fall inside, which only a debug build checks.
class Matriz {
 protected:
  int n;  // columns
  int m;  // rows

 public:
  // Cells row by row in one block: cell (x, y) is matriz[x * n + y]. One block keeps a row
  // contiguous for the search's scans and makes the matrix a single allocation.
  ArranjoGrande<int, Mapa::pequenas> matriz;

  // Cells are left at 0, in zero pages; every user fills the matrix with GeraMatrizValor right
  // away, which costs nothing for a fill with 0 before any write. Its pages are charged to no
  // account: the tabu matrix is written a row at a time, and the search charges each row as it
  // first writes it (LiberacoesTabu). The parameters carry the names of the fields that they
  // set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  Matriz(int m, int n) : n(n), m(m), matriz(static_cast<std::size_t>(m) * n) {}
#pragma GCC diagnostic pop

  int GetE(int x, int y) const {
    if (x < m && x >= 0 && y < n && y >= 0) return matriz[Posicao(x, y)];
    return -1;
  }

  void SetE(int x, int y, int valor) {
    assert(x >= 0 && x < m && y >= 0 && y < n);
    matriz[Posicao(x, y)] = valor;
    zerada = false;
  }

  void GeraMatrizValor(int valor) {
    if (valor == 0 && zerada) return;
    for (int& celula : matriz) celula = valor;
    zerada = valor == 0;
  }

  // Gives the matrix `colunas` columns, at least as many as it has: every cell keeps its value
  // and the new ones are 0. Only the rows `escritas` are copied, each named once: every other
  // row must be all 0. So the pages of rows never written are never touched, and a widening
  // costs the rows written, not the rows.
  void Alarga(int colunas, const std::vector<int>& escritas) {
    ArranjoGrande<int, Mapa::pequenas> novas = Alargadas(colunas, escritas);
    TomaCelulas(novas, colunas);
  }

  // The cells that Alarga(colunas, escritas) would leave, made while these are held and left
  // for TomaCelulas: a widening that fails leaves the matrix as it was.
  ArranjoGrande<int, Mapa::pequenas> Alargadas(int colunas,
                                               const std::vector<int>& escritas) const {
    ArranjoGrande<int, Mapa::pequenas> novas(static_cast<std::size_t>(m) * colunas);
    for (int x : escritas) {
      assert(x >= 0 && x < m);
      std::copy(Linha(x), Linha(x) + n, &novas[static_cast<std::size_t>(x) * colunas]);
    }
    return novas;
  }

  // Takes the cells that Alargadas(colunas, ...) made, of this matrix as it still is, and gives
  // its own back in their place.
  void TomaCelulas(ArranjoGrande<int, Mapa::pequenas>& novas, int colunas) noexcept {
    matriz.swap(novas);
    n = colunas;
  }

  // Row x as one array of n cells.
  const int* Linha(int x) const { return &matriz[Posicao(x, 0)]; }

  int Linhas() const { return m; }
  int Colunas() const { return n; }

 private:
  bool zerada = true;  // every cell still 0 as calloc gave it, so a fill with 0 is done already

  std::size_t Posicao(int x, int y) const { return static_cast<std::size_t>(x) * n + y; }
};

#endif
