#ifndef QUILVAR_ADJACENCIAPLANA_H
#define QUILVAR_ADJACENCIAPLANA_H

// The adjacency as the search walks it: one flat array of rows, each ascending and without
// repeats.

#include <cstddef>
#include <vector>

struct AdjacenciaPlana {
  std::vector<std::size_t> inicio;  // row v is vizinhos[inicio[v]..inicio[v+1]) [0,n]
  std::vector<int> vizinhos;        // the rows one after the other [0,members)
};

#endif
