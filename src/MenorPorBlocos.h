#ifndef QUILVAR_MENORPORBLOCOS_H
#define QUILVAR_MENORPORBLOCOS_H

// The least value over the rows of the search, and the lowest row of that value, kept by blocks
// of 16 rows and by groups of 64 blocks, so that a selection reads the groups, the blocks of one
// group and the rows of one block.
//
// A row's value depends on k, the number of colours in use: the rows give it through two
// callables, valor(v) at the present k, and valorZ(v), its value in the class in which a
// colour in use is free of its neighbours (EstadoBusca). An epoch ends whenever k changes. A
// block or a group keeps the epoch of its last recount, its least value then and its least
// valorZ. The caller marks (Suja) every row whose valorZ changes, every row that enters
// another class than that of valorZ, and every row that stays out of it while k changes; so
// the rows of a block none of whose rows has been marked since its recount in an earlier
// epoch are all in the class of valorZ, where a row's value is its valorZ, and the least value
// of the block is its least valorZ. A rise of k, which moves whole levels of rows into that
// class, changes nothing here but the epoch.

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "OrcamentoMemoria.h"

class MenorPorBlocos {
 public:
  static constexpr int linhasPorBloco = 16;
  static constexpr int blocosPorGrupo = 64;

  // The parts of `tamanho` of n things, the last one short when tamanho does not divide n. No
  // sum passes n, so that n may be INT_MAX.
  static constexpr int Partes(int n, int tamanho) { return n / tamanho + (n % tamanho != 0); }
  // One past the last of the part of `tamanho` that starts at `primeira` of n things, 0 <=
  // primeira <= n; as Partes, no sum passes n.
  static constexpr int FimDaParte(int primeira, int n, int tamanho) {
    return n - primeira <= tamanho ? n : primeira + tamanho;
  }

 private:
  // The summary of one block or group at its last recount.
  struct Resumo {
    long long menor = LLONG_MAX;   // the least value at k
    long long menorZ = LLONG_MAX;  // the least valorZ
    int epoca = -1;                // the epoch of the recount
    long long Atual(int atual) const { return atual == epoca ? menor : menorZ; }
  };
  // The blocks or groups of one level, and those marked since their recount.
  struct Nivel {
    std::vector<Resumo> resumos;
    std::vector<char> sujo;  // 1 when entry i is in sujos
    std::vector<int> sujos;  // entries marked since their recount
    void Suja(int i) {
      if (sujo[i]) return;
      sujo[i] = 1;
      sujos.push_back(i);
    }
  };
  int numLinhas;
  CobrancaMemoria cobranca;  // Bytes(numLinhas), while the summaries live
  int epoca = 0;             // the number of changes of k
  Nivel blocos, grupos;

  // The first position of the least of f(i) over [de,ate), and that least value in `menor`; -1
  // when every value is LLONG_MAX.
  template <class F>
  static int PosicaoDoMenor(int de, int ate, F f, long long& menor) {
    menor = LLONG_MAX;
    int posicao = -1;
    for (int i = de; i < ate; i++) {
      const long long x = f(i);
      if (x < menor) {
        menor = x;
        posicao = i;
      }
    }
    return posicao;
  }

  int Blocos() const { return static_cast<int>(blocos.resumos.size()); }
  int LinhasDoBloco(int b, int& primeira) const {
    primeira = b * linhasPorBloco;
    return FimDaParte(primeira, numLinhas, linhasPorBloco);
  }
  int BlocosDoGrupo(int g, int& primeiro) const {
    primeiro = g * blocosPorGrupo;
    return FimDaParte(primeiro, Blocos(), blocosPorGrupo);
  }

 public:
  // What the summaries of n rows map: per block and per group, its summary, its mark and its
  // place in the list of those marked, in arrays of the heap.
  static std::size_t Bytes(int n) {
    const int nBlocos = Partes(n, linhasPorBloco);
    auto doNivel = [](int entradas) {
      const std::size_t k = static_cast<std::size_t>(entradas);
      return SomaSaturada(
          SomaSaturada(OrcamentoMemoria::Mapeados(k * sizeof(Resumo), Mapa::grandes),
                       OrcamentoMemoria::Mapeados(k * sizeof(char), Mapa::grandes)),
          OrcamentoMemoria::Mapeados(k * sizeof(int), Mapa::grandes));
    };
    return SomaSaturada(doNivel(nBlocos), doNivel(Partes(nBlocos, blocosPorGrupo)));
  }

  // The summaries of n rows, charged to `orcamento` before they are taken.
  explicit MenorPorBlocos(int n, OrcamentoMemoria* orcamento = nullptr)
      : numLinhas(n), cobranca(orcamento, Bytes(n), "a busca") {
    const int nBlocos = Partes(n, linhasPorBloco);
    const int nGrupos = Partes(nBlocos, blocosPorGrupo);
    blocos.resumos.resize(nBlocos);
    blocos.sujo.assign(nBlocos, 0);
    grupos.resumos.resize(nGrupos);
    grupos.sujo.assign(nGrupos, 0);
    // An entry is marked at most once until its recount: marking allocates nothing.
    blocos.sujos.reserve(static_cast<std::size_t>(nBlocos));
    grupos.sujos.reserve(static_cast<std::size_t>(nGrupos));
  }

  // k has changed.
  void NovaEpoca() { epoca++; }

  // Row v has changed as the summary at the top requires: its block and group are counted
  // again.
  void Suja(int v) {
    assert(v >= 0 && v < numLinhas);
    const int b = v / linhasPorBloco;
    // A block marked has its group marked, until their recount.
    assert(!blocos.sujo[b] || grupos.sujo[b / blocosPorGrupo]);
    if (blocos.sujo[b]) return;
    blocos.Suja(b);
    grupos.Suja(b / blocosPorGrupo);
  }

  // Block b counted by the caller as Atualiza would count it: `menor` the least value of its
  // rows, `menorZ` their least valorZ. Its group is counted again at the next Atualiza.
  void Contado(int b, long long menor, long long menorZ) {
    blocos.resumos[b] = {menor, menorZ, epoca};
    grupos.Suja(b / blocosPorGrupo);
  }

  // Counts again every block and group marked since its recount.
  template <class Valor, class ValorZ>
  void Atualiza(Valor valor, ValorZ valorZ) {
    for (int b : blocos.sujos) {
      int primeira;
      const int ate = LinhasDoBloco(b, primeira);
      long long menor = LLONG_MAX, menorZ = LLONG_MAX;
      for (int v = primeira; v < ate; v++) {
        menor = std::min(menor, valor(v));
        menorZ = std::min(menorZ, valorZ(v));
      }
      blocos.resumos[b] = {menor, menorZ, epoca};
      blocos.sujo[b] = 0;
    }
    blocos.sujos.clear();
    for (int g : grupos.sujos) {
      int primeiro;
      const int ate = BlocosDoGrupo(g, primeiro);
      long long menor = LLONG_MAX, menorZ = LLONG_MAX;
      for (int b = primeiro; b < ate; b++) {
        menor = std::min(menor, blocos.resumos[b].Atual(epoca));
        menorZ = std::min(menorZ, blocos.resumos[b].menorZ);
      }
      grupos.resumos[g] = {menor, menorZ, epoca};
      grupos.sujo[g] = 0;
    }
    grupos.sujos.clear();
  }

  // The lowest row of the least value, after Atualiza, and the value in `menor`; -1 and
  // LLONG_MAX when every value is LLONG_MAX.
  template <class Valor>
  int Menor(Valor valor, long long& menor) const {
    // The first group of the least value holds the first block of that value, which holds the
    // lowest row of it.
    const int g = PosicaoDoMenor(
        0, static_cast<int>(grupos.resumos.size()),
        [this](int i) { return grupos.resumos[i].Atual(epoca); }, menor);
    if (g < 0) return -1;
    int primeiro;
    const int ateBloco = BlocosDoGrupo(g, primeiro);
    const int b = PosicaoDoMenor(
        primeiro, ateBloco, [this](int i) { return blocos.resumos[i].Atual(epoca); }, menor);
    int primeira;
    const int ate = LinhasDoBloco(b, primeira);
    [[maybe_unused]] const long long doBloco = menor;
    const int v = PosicaoDoMenor(primeira, ate, valor, menor);
    // What the caller's marks keep: the summary of the block chosen is its rows' least value.
    assert(menor == doBloco);
    return v;
  }

  // Every block and group not marked since its recount against its rows counted again: "" when
  // all agree, else the first difference.
  template <class Valor, class ValorZ>
  std::string Verifica(Valor valor, ValorZ valorZ) const {
    std::vector<Resumo> recontados(blocos.resumos.size());
    for (int b = 0; b < Blocos(); b++) {
      int primeira;
      const int ate = LinhasDoBloco(b, primeira);
      Resumo& r = recontados[b];
      for (int v = primeira; v < ate; v++) {
        r.menor = std::min(r.menor, valor(v));
        r.menorZ = std::min(r.menorZ, valorZ(v));
      }
      if (blocos.sujo[b]) continue;
      if (blocos.resumos[b].Atual(epoca) != r.menor || blocos.resumos[b].menorZ != r.menorZ) {
        return "menor valor do bloco " + std::to_string(b) + " difere da recontagem";
      }
    }
    for (int g = 0; g < static_cast<int>(grupos.resumos.size()); g++) {
      if (grupos.sujo[g]) continue;
      int primeiro;
      const int ate = BlocosDoGrupo(g, primeiro);
      long long menor = LLONG_MAX, menorZ = LLONG_MAX;
      for (int b = primeiro; b < ate; b++) {
        if (blocos.sujo[b]) return "grupo " + std::to_string(g) + " em dia com um bloco sujo";
        menor = std::min(menor, recontados[b].menor);
        menorZ = std::min(menorZ, recontados[b].menorZ);
      }
      if (grupos.resumos[g].Atual(epoca) != menor || grupos.resumos[g].menorZ != menorZ) {
        return "menor valor do grupo " + std::to_string(g) + " difere da recontagem";
      }
    }
    return "";
  }
};

#endif
