// The memory budget: saturating sums, the probe of the memory left, the refusal figures.

#include "Memoria.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstanciaColoracaoGrafo.h"
#include "apoio.h"

namespace fs = std::filesystem;

namespace {

// A tree of small files standing for /proc/meminfo, /proc/self/cgroup and /sys/fs/cgroup.
class Sistema {
 public:
  // Writes `conteudo` to `caminho`, relative to the tree, making its folders.
  void Escreve(const std::string& caminho, const std::string& conteudo) {
    const fs::path arquivo = pasta.Caminho() / caminho;
    fs::create_directories(arquivo.parent_path());
    // The temporary stream is closed at the end of this statement, so the contents are in the file
    // before Disponivel reads it. Writing the same path again replaces what was there.
    std::ofstream(arquivo) << conteudo;
  }
  // Runs the probe on the tree instead of on the machine. A file that was not written is simply
  // absent, which is how the cases stand for a system without /proc or a group without a limit.
  std::size_t Disponivel() const {
    const fs::path raiz = pasta.Caminho();
    return MemoriaDisponivelDe((raiz / "meminfo").c_str(), (raiz / "cgroup").c_str(),
                               (raiz / "fs").string());
  }

 private:
  PastaTemporaria pasta;
};

// MemFree and MemAvailable differ, so a probe that took the wrong line would miss the expected
// figure.
const std::string meminfo =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    8000000 kB\n"
    "Buffers:          100000 kB\n";
// Larger than the room of any limited group in the cases below, so wherever a group has a real
// limit it is the group that decides the answer.
constexpr std::size_t memAvailable = 8192000000;  // 8000000 x 1024

}  // namespace

TEST(MemoriaDisponivel, KernelFiguresAndControlGroupLimits) {
  struct Arquivo {
    const char* caminho;
    const char* conteudo;
  };
  struct Caso {
    const char* nome;
    bool comMeminfo;
    std::vector<Arquivo> arquivos;
    std::size_t esperada;
  } casos[] = {
      {"nothing to read", false, {}, SIZE_MAX},
      {"MemAvailable alone, in kibibytes", true, {{"cgroup", "0::/\n"}}, memAvailable},
      {"unified hierarchy, own group",
       true,
       {{"cgroup", "0::/a/b\n"},
        {"fs/a/b/memory.max", "5000000\n"},
        {"fs/a/b/memory.current", "1000000\n"}},
       4000000},
      {"unified hierarchy, no limit",
       true,
       {{"cgroup", "0::/a\n"}, {"fs/a/memory.max", "max\n"}, {"fs/a/memory.current", "1000\n"}},
       memAvailable},
      {"unified hierarchy, the limit of a group above",
       true,
       {{"cgroup", "0::/a/b\n"},
        {"fs/a/b/memory.max", "max\n"},
        {"fs/a/b/memory.current", "1000\n"},
        {"fs/a/memory.max", "3000000\n"},
        {"fs/a/memory.current", "2000000\n"}},
       1000000},
      {"unified hierarchy, own group with less room than its parent",
       true,
       {{"cgroup", "0::/a/b\n"},
        {"fs/a/b/memory.max", "2000000\n"},
        {"fs/a/b/memory.current", "1500000\n"},
        {"fs/a/memory.max", "9000000\n"},
        {"fs/a/memory.current", "1500000\n"}},
       500000},
      {"unified hierarchy, limit below use",
       true,
       {{"cgroup", "0::/a\n"},
        {"fs/a/memory.max", "1000000\n"},
        {"fs/a/memory.current", "1000001\n"}},
       0},
      {"unified hierarchy, limit equal to use",
       true,
       {{"cgroup", "0::/a\n"},
        {"fs/a/memory.max", "1000000\n"},
        {"fs/a/memory.current", "1000000\n"}},
       0},
      {"version 1 memory controller, beside other controllers",
       true,
       {{"cgroup", "9:name=systemd:/s\n5:cpu,cpuacct:/c\n4:memory:/m/n\n0::/\n"},
        {"fs/memory/m/n/memory.limit_in_bytes", "3000000\n"},
        {"fs/memory/m/n/memory.usage_in_bytes", "1000000\n"},
        {"fs/cpu,cpuacct/c/memory.limit_in_bytes", "10\n"}},
       2000000},
      {"version 1, no limit",
       true,
       {{"cgroup", "4:memory:/m\n"},
        {"fs/memory/m/memory.limit_in_bytes", "9223372036854771712\n"},
        {"fs/memory/m/memory.usage_in_bytes", "1000000\n"}},
       memAvailable},
      {"version 1, limit below use",
       true,
       {{"cgroup", "4:memory:/m\n"},
        {"fs/memory/m/memory.limit_in_bytes", "1000\n"},
        {"fs/memory/m/memory.usage_in_bytes", "5000\n"}},
       0},
      {"unified hierarchy, page cache that the kernel can reclaim is room",
       true,
       {{"cgroup", "0::/a\n"},
        {"fs/a/memory.max", "5000000\n"},
        {"fs/a/memory.current", "4000000\n"},
        {"fs/a/memory.stat",
         "anon 1000000\nfile 2500000\ninactive_file 2000000\n"
         "active_file 500000\nfile_dirty 0\n"}},
       3500000},
      {"unified hierarchy, more reclaimable cache than the use: the whole limit is room",
       true,
       {{"cgroup", "0::/a\n"},
        {"fs/a/memory.max", "5000000\n"},
        {"fs/a/memory.current", "1000000\n"},
        {"fs/a/memory.stat", "inactive_file 900000\nactive_file 300000\n"}},
       5000000},
      {"version 1, more reclaimable cache than the use, limit below the use",
       true,
       {{"cgroup", "4:memory:/m\n"},
        {"fs/memory/m/memory.limit_in_bytes", "3000\n"},
        {"fs/memory/m/memory.usage_in_bytes", "5000\n"},
        {"fs/memory/m/memory.stat", "total_inactive_file 6000\ntotal_active_file 0\n"}},
       3000},
      {"version 1, page cache of the group and below it",
       true,
       {{"cgroup", "4:memory:/m\n"},
        {"fs/memory/m/memory.limit_in_bytes", "3000000\n"},
        {"fs/memory/m/memory.usage_in_bytes", "2500000\n"},
        {"fs/memory/m/memory.stat",
         "cache 900000\ninactive_file 5\nactive_file 5\n"
         "total_inactive_file 700000\ntotal_active_file 100000\n"}},
       1300000},
      {"no /proc: the groups at the roots",
       false,
       {{"fs/memory.max", "2000000\n"}, {"fs/memory.current", "500000\n"}},
       1500000},
  };
  for (const Caso& c : casos) {
    Sistema sistema;
    if (c.comMeminfo) sistema.Escreve("meminfo", meminfo);
    for (const Arquivo& a : c.arquivos) sistema.Escreve(a.caminho, a.conteudo);
    EXPECT_EQ(sistema.Disponivel(), c.esperada) << c.nome;
  }
}

// The figures of a refusal never look as if the graph fitted: the need is rounded up to whole
// mebibytes, what is left down.
TEST(MemoriaInstancia, NeedRoundedUpAvailableDown) {
  // One byte past a mebibyte shows both directions: a need of 1048577 becomes 2 MiB, while 2097151
  // left, one byte short of 2 MiB, becomes 1.
  struct Caso {
    std::size_t necessaria, disponivel;
    const char* texto;
  } casos[] = {
      {1048576, 1048576, "1 MiB e há 1 MiB disponíveis"},
      {1048577, 2097151, "2 MiB e há 1 MiB disponíveis"},
      {1, 1048575, "1 MiB e há 0 MiB disponíveis"},
      {0, 0, "0 MiB e há 0 MiB disponíveis"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(MemoriaInstancia(c.necessaria, c.disponivel), c.texto)
        << c.necessaria << " " << c.disponivel;
  }
}

// A graph that needs exactly the room is read; one byte less and it is refused. 1000 vertices
// without an edge need, in blocks of the heap with their header of 16 in units of 16: their
// colouring and degrees (4016 each) and marks (1024); the offsets of their rows (8032); the
// search's least arrays, more than the class step's marks, list and shuffle (1024 + 2 x 4016):
// its working colouring (4016) and the copy in bytes (1024), the index of the rows (144 + 80),
// the levels (4016), the summaries of the blocks (2000) and the bits of the cache (208): 28576
// bytes, beside the MiB that the account holds back.
TEST(MemoriaInstancia, HeaderAcceptsAGraphThatNeedsExactlyWhatIsLeft) {
  struct Caso {
    std::size_t disponivel;
    bool lido;
    const char* saida;
  } casos[] = {
      {28576, true, ""},
      {28575, false, "linha 1: 1000 vértices precisam de 1 MiB em tudo e há 0 MiB disponíveis\n"},
  };
  for (const Caso& c : casos) {
    MemoriaFixa memoria(c.disponivel + OrcamentoMemoria::folga);
    char texto[] = "p edge 1000 0\n";
    std::FILE* f = fmemopen(texto, sizeof texto - 1, "r");
    ASSERT_NE(f, nullptr);
    SaidaCapturada saida;
    int vertices = -7, arestas = -7;
    EXPECT_EQ(LeCabecalhoInstanciaColoracaoGrafo(f, vertices, arestas, ContextoDeTeste()), c.lido)
        << c.disponivel;
    std::fclose(f);
    EXPECT_EQ(saida.Texto(), c.saida) << c.disponivel;
  }
}

// The figure that a test sets is given back when the test ends, however it ends.
TEST(MemoriaInstancia, AFixedFigureIsGivenBack) {
  {
    // The inner block ends this object's life before the last check, which looks at what its
    // destructor leaves behind.
    MemoriaFixa memoria(5);
    EXPECT_EQ(ContextoDeTeste().memoriaDisponivel(), 5u);
  }
  EXPECT_FALSE(pinos::memoria) << "the machine's figure again";
}
