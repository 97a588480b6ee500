// The edge lines as they are read: every line kept as it came, across the growths of the space,
// from small pages into large ones and from large pages to wider ones.

#include "ArestasLidas.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// 600000 lines pass the copy of the first MiB into large pages (131073 lines) and two moves of
// large pages (262145 and 524289).
TEST(ArestasLidas, LinesSurviveEveryGrowth) {
  ArestasLidas linhas;
  const int quantas = 600000;
  for (int i = 0; i < quantas; i++) linhas.Acrescenta(i, quantas - i);
  ASSERT_EQ(linhas.size(), static_cast<std::size_t>(quantas));
  int erradas = 0;
  for (int i = 0; i < quantas; i++) {
    erradas += linhas[static_cast<std::size_t>(i)] != ArestasLidas::Aresta(i, quantas - i);
  }
  EXPECT_EQ(erradas, 0);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&linhas[0]) % (std::size_t{1} << 21), 0u)
      << "the lines lie on a large page's boundary";
  ArestasLidas movidas(std::move(linhas));
  EXPECT_EQ(movidas[599999], ArestasLidas::Aresta(599999, 1));
  movidas.Libera();
  EXPECT_TRUE(movidas.empty());
}
