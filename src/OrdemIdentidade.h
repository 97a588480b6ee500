#ifndef QUILVAR_ORDEMIDENTIDADE_H
#define QUILVAR_ORDEMIDENTIDADE_H

// The identity order of the vertices, 0, 1, ..., n-1, held as its bound alone: nothing reads it
// by position, and an array of n ints would cost a page per 1024 vertices for nothing.

#include <cstddef>
#include <iterator>

class OrdemIdentidade {
 public:
  // Walks the vertices in order; each position is its own value.
  class Iterador {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    Iterador() = default;
    explicit Iterador(int v) : atual(v) {}
    int operator*() const { return atual; }
    Iterador& operator++() {
      ++atual;
      return *this;
    }
    Iterador operator++(int) {
      Iterador antes = *this;
      ++atual;
      return antes;
    }
    friend bool operator==(Iterador a, Iterador b) { return a.atual == b.atual; }

   private:
    int atual = 0;
  };

  // The vertices [0,n).
  explicit OrdemIdentidade(int n) : numVertice(n) {}

  Iterador begin() const { return Iterador(0); }
  Iterador end() const { return Iterador(numVertice); }
  std::size_t size() const { return static_cast<std::size_t>(numVertice); }
  int operator[](int v) const { return v; }

 private:
  int numVertice;
};

#endif
