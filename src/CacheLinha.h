#ifndef QUILVAR_CACHELINHA_H
#define QUILVAR_CACHELINHA_H

// The search's cache of every row: what a move reads of each of its exact neighbours' rows and
// what a selection reads of every row of a block, the bits of the rows kept exact, and the rows
// waiting for a scan.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "ArranjoGrande.h"

// What a move reads of each of its neighbours' rows, and what a selection reads of every row
// of a block, kept together in 8 bytes, which every vertex pays for and the first scan writes:
// one line of memory for each row costs far less than one for each field, as in arrays of their
// own, which the rows of counts that a move also touches push out of the nearest cache. The
// vertex's own colour is read from the working colouring, and the flags share a word with the
// count. A row's state before its first scan is all 0 bytes: no tabu entry, no flag.
struct CacheLinha {
  int tabuAte;  // >= every entry of the row of the tabu matrix; 0 while it has none
  // The neighbours holding the vertex's colour, at the last scan: no more than the distinct
  // neighbours that a vertex may have, 2^29 - 1.
  unsigned proprios : 29;
  unsigned solo : 1;     // Solo(v) when the row was last scanned: it changes only with a change
                         // that marks the row for a scan
  unsigned suja : 1;     // 1 when v is in sujas
  unsigned listada : 1;  // 1 when v is in the rows with a tabu entry in force
};
static_assert(sizeof(CacheLinha) == 8);
static_assert(std::is_trivial_v<CacheLinha>, "the cache comes zeroed, without a pass to write it");

// The best move of a row kept exact: read and written only while the row is, which its scan
// decides and then writes. Apart from CacheLinha, in zero pages of 4 KiB: most rows are never
// kept exact (only those with a tabu entry in force, or every row in class L), and their pages
// are never written, where the first scan would write them all beside the rest of the cache.
struct MelhorDaLinha {
  int melhorCor;  // the cached best move's colour, -1 for no admissible move
  int chave;      // the key of that move, INT_MAX for none
};

class CacheLinhas {
 private:
  // In large pages, as the arrays of a large graph: a move reads its neighbours' rows anywhere.
  // Zeroed: the first scan, which reaches every row, is the first to write them.
  ArranjoGrande<CacheLinha> linhas;  // [0,n)
  // The best move of row v, while it is kept exact [0,n); charged a page at a time (pagas).
  ArranjoGrande<MelhorDaLinha, Mapa::pequenas> melhores;
  // Bit v set when the move in linhas[v] is kept exact: the row has a tabu entry in force, or
  // is in class L. Apart from the rest of the cache, so that the walk over a hub's many
  // neighbours, most of them not exact, reads one bit and the colour of each.
  ArranjoGrande<std::uint64_t> exatas;  // [0,ceil(n/64))
  int desvio;                           // row v lies on page v >> desvio of linhas
  std::size_t paginaDasLinhas;          // what a page of linhas maps
  // Bit p set when page p of linhas is charged: a row on it has been written.
  ArranjoGrande<std::uint64_t> paginasPagas;  // [0,ceil(pages/64))
  // Bit p set when page p of melhores is charged: a row on it has been kept exact.
  ArranjoGrande<std::uint64_t> pagas;  // [0,ceil(pages/64))
  OrcamentoMemoria* conta;             // what the pages of the cache are charged to
  // The rows whose cache must be scanned again before a selection, each once: at most every
  // row, in zero pages charged as the list first reaches them.
  ArranjoGrande<int, Mapa::pequenas> sujas;  // [0,quantasSujas)
  std::size_t quantasSujas = 0;
  std::size_t sujasPagas = 0;  // the rows that the pages of sujas charged hold
  bool tudoSujo = true;        // no row has been scanned yet

  // The rows lie in large pages when the array is one large page or more, else in small ones,
  // or in a block of the heap: a page is charged whole, as the kernel maps it whole at its
  // first write, and a heap block is one page.
  static_assert(sizeof(CacheLinha) == 8);
  static int Desvio(std::size_t n) {
    const std::size_t bytes = n * sizeof(CacheLinha);
    if (bytes >= paginaGrande) return 21 - 3;
    return bytes >= OrcamentoMemoria::menorMapeado ? 12 - 3 : 40;
  }
  static std::size_t PaginaDasLinhas(std::size_t n) {
    const std::size_t bytes = n * sizeof(CacheLinha);
    if (bytes >= paginaGrande) return paginaGrande;
    return bytes >= OrcamentoMemoria::menorMapeado ? paginaPequena
                                                   : ArranjoGrande<CacheLinha>::Bytes(n);
  }
  static constexpr std::size_t melhoresPorPagina = paginaPequena / sizeof(MelhorDaLinha);
  static std::size_t Paginas(std::size_t n, std::size_t porPaginaDe) {
    return (n + porPaginaDe - 1) / porPaginaDe;
  }
  void PagaPagina(ArranjoGrande<std::uint64_t>& bits, std::size_t pagina, std::size_t bytes) {
    if (conta) conta->Toma(bytes, "a busca");
    bits[pagina / 64] |= std::uint64_t{1} << (pagina % 64);
  }
  // Charges the page of sujas that the next row is the first to write.
  void PagaSujas() {
    if (conta) conta->Toma(paginaPequena, "a busca");
    sujasPagas += paginaPequena / sizeof(int);
  }
  void PagaMelhor(int v) {
    const std::size_t pagina = static_cast<std::size_t>(v) / melhoresPorPagina;
    if (!((pagas[pagina / 64] >> (pagina % 64)) & 1)) PagaPagina(pagas, pagina, paginaPequena);
  }

 public:
  // What the cache of n rows maps before any row is written. A page of the rows, or of the best
  // moves, is charged when a row on it is first written, or first kept exact: a row's state
  // stays all 0 bytes until it differs, and most rows of a graph of many leaves never do.
  static std::size_t Bytes(int n) {
    const std::size_t linhas = static_cast<std::size_t>(n);
    return SomaSaturada(
        SomaSaturada(
            ArranjoGrande<std::uint64_t>::Bytes((linhas + 63) / 64),
            ArranjoGrande<std::uint64_t>::Bytes(((linhas >> Desvio(linhas)) + 1 + 63) / 64)),
        ArranjoGrande<std::uint64_t>::Bytes((Paginas(linhas, melhoresPorPagina) + 63) / 64));
  }

  // What the cache of n rows maps at the most, every row written and kept exact and on the list
  // of rows to scan.
  static std::size_t BytesAoMaximo(int n) {
    const std::size_t linhas = static_cast<std::size_t>(n);
    std::size_t bytes = SomaSaturada(Bytes(n), ArranjoGrande<CacheLinha>::Bytes(linhas));
    bytes = SomaSaturada(bytes, ArranjoGrande<MelhorDaLinha, Mapa::pequenas>::Bytes(linhas));
    return SomaSaturada(bytes, ArranjoGrande<int, Mapa::pequenas>::Bytes(linhas));
  }

  // The cache of n rows, charged to `orcamento`.
  explicit CacheLinhas(int n, OrcamentoMemoria* orcamento = nullptr)
      : linhas(static_cast<std::size_t>(n)),
        melhores(static_cast<std::size_t>(n)),
        exatas((static_cast<std::size_t>(n) + 63) / 64, orcamento),
        desvio(Desvio(static_cast<std::size_t>(n))),
        paginaDasLinhas(PaginaDasLinhas(static_cast<std::size_t>(n))),
        paginasPagas(((static_cast<std::size_t>(n) >> desvio) + 1 + 63) / 64, orcamento),
        pagas((Paginas(static_cast<std::size_t>(n), melhoresPorPagina) + 63) / 64, orcamento),
        conta(orcamento),
        sujas(static_cast<std::size_t>(n)) {}

  // Row v, to be written: its page is charged when it is the first; MemoriaInsuficiente,
  // changing nothing, when that does not fit. Reads go through the const operator[].
  CacheLinha& Escreve(int v) {
    const std::size_t pagina = static_cast<std::size_t>(v) >> desvio;
    if (!((paginasPagas[pagina / 64] >> (pagina % 64)) & 1)) {
      PagaPagina(paginasPagas, pagina, paginaDasLinhas);
    }
    return linhas[v];
  }
  const CacheLinha& operator[](int v) const { return linhas[v]; }
  MelhorDaLinha& Melhor(int v) {
    assert(Exata(v));
    return melhores[v];
  }
  const MelhorDaLinha& Melhor(int v) const {
    assert(Exata(v));
    return melhores[v];
  }

  bool Exata(int v) const { return (exatas[static_cast<std::size_t>(v) / 64] >> (v % 64)) & 1; }
  // MemoriaInsuficiente, changing nothing, when the page of v's best move is new to the account
  // and does not fit.
  void FazExata(int v, bool exata) {
    if (exata) PagaMelhor(v);
    const std::uint64_t bit = std::uint64_t{1} << (v % 64);
    std::uint64_t& palavra = exatas[static_cast<std::size_t>(v) / 64];
    palavra = exata ? palavra | bit : palavra & ~bit;
  }

  // Row v waits for a scan; false when it already did.
  bool MarcaSuja(int v) {
    if (linhas[v].suja) return false;
    if (quantasSujas == sujasPagas) PagaSujas();  // unless prepared
    assert(quantasSujas < sujas.size());          // each row waits at most once
    Escreve(v).suja = 1;
    sujas[quantasSujas++] = v;
    return true;
  }

  // Charges the pages of the rows of `escritas`, which a move is sure to write, so that it
  // charges them before its first change. The rows that it marks for a scan, its neighbours
  // among them, and the list of those rows, have their pages charged as they are first written:
  // a refusal then ends the run, whose state is read no more.
  void PreparaEscritas(std::initializer_list<int> escritas) {
    for (int v : escritas) (void)Escreve(v);
  }

  bool TudoSujo() const { return tudoSujo; }
  std::span<const int> Sujas() const { return {sujas.data(), quantasSujas}; }

  // Every row waiting for a scan has been scanned.
  void Escaneadas() {
    tudoSujo = false;
    for (std::size_t i = 0; i < quantasSujas; i++) linhas[sujas[i]].suja = 0;
    quantasSujas = 0;
  }
};

#endif
