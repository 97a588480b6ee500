#ifndef QUILVAR_MATRIZ_H
#define QUILVAR_MATRIZ_H

#include <cstddef>
#include <vector>

// A dense matrix of int with a fixed shape. A read outside the matrix answers -1, so a caller
// cannot tell a stored -1 from a position outside; a write is not checked at all.
class Matriz {
 protected:
  int n;  // columns
  int m;  // rows

 public:
  // Cells row by row in one block: cell (x, y) is matriz[x * n + y]. One block keeps a row
  // contiguous for the search's scans and makes the matrix a single allocation.
  std::vector<int> matriz;

  // Cells are left at 0; every user fills the matrix with GeraMatrizValor right away. The
  // parameters carry the names of the fields that they set.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
  Matriz(int m, int n) : n(n), m(m), matriz(static_cast<std::size_t>(m) * n) {}
#pragma GCC diagnostic pop

  int GetE(int x, int y) const {
    if (x < m && x >= 0 && y < n && y >= 0) return matriz[Posicao(x, y)];
    return -1;
  }

  void SetE(int x, int y, int valor) { matriz[Posicao(x, y)] = valor; }

  void GeraMatrizValor(int valor) {
    for (int& celula : matriz) celula = valor;
  }

  // Row x as one array of n cells.
  const int* Linha(int x) const { return &matriz[Posicao(x, 0)]; }

  int Linhas() const { return m; }
  int Colunas() const { return n; }

 private:
  std::size_t Posicao(int x, int y) const { return static_cast<std::size_t>(x) * n + y; }
};

#endif
