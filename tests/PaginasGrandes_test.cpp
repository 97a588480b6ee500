// Memory in pages of 2 MiB: alignment, zeroed blocks, sizes, and the allocator over them.

#include "PaginasGrandes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

constexpr std::size_t doisMiB = 2097152;

TEST(PaginasGrandes, SizesRoundUpToWholeLargePages) {
  struct Caso {
    std::size_t bytes, arredondado;
  } casos[] = {{0, 0},
               {1, doisMiB},
               {doisMiB - 1, doisMiB},
               {doisMiB, doisMiB},
               {doisMiB + 1, 2 * doisMiB},
               {5 * doisMiB, 5 * doisMiB}};
  for (const Caso& c : casos) EXPECT_EQ(EmPaginas(c.bytes, paginaGrande), c.arredondado) << c.bytes;
}

// A block lies on a boundary of 2 MiB, comes zeroed, and every byte of it may be written; the
// parts of the mapping cut off to align it are given back, so the bytes just outside are not
// the block's. Several blocks, as the pool takes them one after another.
TEST(PaginasGrandes, BlocksAreAlignedZeroedAndWhollyWritable) {
  std::vector<char*> blocos;
  for (std::size_t paginas : {1, 2, 3, 1}) {
    const std::size_t bytes = paginas * doisMiB;
    char* bloco = static_cast<char*>(MapeiaPaginasGrandes(bytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bloco) % doisMiB, 0u) << paginas;
    std::size_t naoZero = 0;
    for (std::size_t i = 0; i < bytes; i += 4096) naoZero += bloco[i] != 0;
    EXPECT_EQ(naoZero, 0u) << paginas;
    bloco[0] = 1;
    bloco[bytes - 1] = 1;
    blocos.push_back(bloco);
  }
  std::size_t paginas[] = {1, 2, 3, 1};
  for (std::size_t k = 0; k < blocos.size(); k++) {
    DevolvePaginasGrandes(blocos[k], paginas[k] * doisMiB);
  }
}

// The mapping is taken a large page longer than the block, to align it, and what lies past the
// block is given back: the page just after a block, of whatever size, is mapped no more.
TEST(PaginasGrandes, NothingStaysMappedPastTheBlock) {
  for (std::size_t paginas : {1, 2, 3}) {
    const std::size_t bytes = paginas * doisMiB;
    char* bloco = static_cast<char*>(MapeiaPaginasGrandes(bytes));
    unsigned char residente = 0;
    errno = 0;
    EXPECT_EQ(mincore(bloco + bytes, 4096, &residente), -1) << paginas;
    EXPECT_EQ(errno, ENOMEM) << paginas << ": the page after the block is still mapped";
    EXPECT_EQ(mincore(bloco + bytes - 4096, 4096, &residente), 0) << paginas;
    DevolvePaginasGrandes(bloco, bytes);
  }
}

// A block in small pages, for an array written here and there, costs the pages written and no
// more, where a large page would be zeroed whole at its first write.
TEST(PaginasGrandes, ABlockInSmallPagesPaysOnlyThePagesWritten) {
  const std::size_t bytes = 2 * doisMiB;
  char* bloco = static_cast<char*>(MapeiaPaginasGrandes(bytes, false));
  bloco[5] = 1;
  bloco[doisMiB + 4096] = 1;
  std::vector<unsigned char> residentes(bytes / 4096);
  ASSERT_EQ(mincore(bloco, bytes, residentes.data()), 0);
  std::size_t escritas = 0;
  for (unsigned char r : residentes) escritas += r & 1;
  EXPECT_EQ(escritas, 2u);
  DevolvePaginasGrandes(bloco, bytes);
}

TEST(PaginasGrandes, ABlockThatCannotBeMappedIsBadAlloc) {
  EXPECT_THROW(MapeiaPaginasGrandes(std::size_t{1} << 62), std::bad_alloc);
}
