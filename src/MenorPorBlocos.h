#ifndef QUILVAR_MENORPORBLOCOS_H
#define QUILVAR_MENORPORBLOCOS_H

// The least value over the rows of the search, and the lowest row of that value, kept by blocks
// of 64 rows and by groups of 64 blocks, so that a selection reads the groups, the blocks of one
// group and the rows of one block.
//
// A row's value depends on k, the number of colours in use: the rows give it through two
// callables, valor(v) at the present k, and valorZ(v), its value in the class in which a
// colour in use is free of its neighbours (EstadoBusca). A block or a group keeps the k of its
// last recount, its least value then and its least valorZ. The caller marks (Suja) every row
// whose value or valorZ changes other than through k, and every row whose class k changes
// when k falls; so in a block or group none of whose rows has been marked since its recount,
// each row is at any other k in the class of valorZ, where its value is its valorZ, and the
// least value is the least valorZ. A rise of k, which moves whole classes of rows into that
// class, changes nothing here.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

class MenorPorBlocos {
 public:
  static constexpr int linhasPorBloco = 64;
  static constexpr int blocosPorGrupo = 64;

 private:
  // The summary of one block or group at its last recount.
  struct Resumo {
    long long menor = LLONG_MAX;   // the least value at k
    long long menorZ = LLONG_MAX;  // the least valorZ
    int k = -1;                    // the colours in use at the recount
    long long Atual(int coresEmUso) const { return coresEmUso == k ? menor : menorZ; }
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
    return std::min(numLinhas, primeira + linhasPorBloco);
  }
  int BlocosDoGrupo(int g, int& primeiro) const {
    primeiro = g * blocosPorGrupo;
    return std::min(Blocos(), primeiro + blocosPorGrupo);
  }

 public:
  explicit MenorPorBlocos(int n) : numLinhas(n) {
    const int nBlocos = (n + linhasPorBloco - 1) / linhasPorBloco;
    const int nGrupos = (nBlocos + blocosPorGrupo - 1) / blocosPorGrupo;
    blocos.resumos.resize(nBlocos);
    blocos.sujo.assign(nBlocos, 0);
    grupos.resumos.resize(nGrupos);
    grupos.sujo.assign(nGrupos, 0);
  }

  // The value or the class of row v has changed: its block and group are counted again.
  void Suja(int v) {
    const int b = v / linhasPorBloco;
    if (blocos.sujo[b]) return;
    blocos.Suja(b);
    grupos.Suja(b / blocosPorGrupo);
  }

  // Counts again every block and group marked since its recount, at k colours in use.
  template <class Valor, class ValorZ>
  void Atualiza(int k, Valor valor, ValorZ valorZ) {
    for (int b : blocos.sujos) {
      int primeira;
      const int ate = LinhasDoBloco(b, primeira);
      Resumo& r = blocos.resumos[b];
      r = {LLONG_MAX, LLONG_MAX, k};
      for (int v = primeira; v < ate; v++) {
        r.menor = std::min(r.menor, valor(v));
        r.menorZ = std::min(r.menorZ, valorZ(v));
      }
      blocos.sujo[b] = 0;
    }
    blocos.sujos.clear();
    for (int g : grupos.sujos) {
      int primeiro;
      const int ate = BlocosDoGrupo(g, primeiro);
      Resumo& r = grupos.resumos[g];
      r = {LLONG_MAX, LLONG_MAX, k};
      for (int b = primeiro; b < ate; b++) {
        r.menor = std::min(r.menor, blocos.resumos[b].Atual(k));
        r.menorZ = std::min(r.menorZ, blocos.resumos[b].menorZ);
      }
      grupos.sujo[g] = 0;
    }
    grupos.sujos.clear();
  }

  // The lowest row of the least value at k colours in use, after Atualiza at that k, and the
  // value in `menor`; -1 and LLONG_MAX when every value is LLONG_MAX.
  template <class Valor>
  int Menor(int k, Valor valor, long long& menor) const {
    // The first group of the least value holds the first block of that value, which holds the
    // lowest row of it.
    const int g = PosicaoDoMenor(
        0, static_cast<int>(grupos.resumos.size()),
        [this, k](int i) { return grupos.resumos[i].Atual(k); }, menor);
    if (g < 0) return -1;
    int primeiro;
    const int ateBloco = BlocosDoGrupo(g, primeiro);
    const int b = PosicaoDoMenor(
        primeiro, ateBloco, [this, k](int i) { return blocos.resumos[i].Atual(k); }, menor);
    int primeira;
    const int ate = LinhasDoBloco(b, primeira);
    return PosicaoDoMenor(primeira, ate, valor, menor);
  }

  // Every block and group not marked since its recount against its rows counted again at k:
  // "" when all agree, else the first difference.
  template <class Valor, class ValorZ>
  std::string Verifica(int k, Valor valor, ValorZ valorZ) const {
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
      if (blocos.resumos[b].Atual(k) != r.menor || blocos.resumos[b].menorZ != r.menorZ) {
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
      if (grupos.resumos[g].Atual(k) != menor || grupos.resumos[g].menorZ != menorZ) {
        return "menor valor do grupo " + std::to_string(g) + " difere da recontagem";
      }
    }
    return "";
  }
};

#endif
