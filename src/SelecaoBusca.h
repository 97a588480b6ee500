#ifndef QUILVAR_SELECAOBUSCA_H
#define QUILVAR_SELECAOBUSCA_H

// The cache of every row's best move, and the selection of the best move of an iteration.
//
// The value of every row, for the admissible moves of iteration iterAtual: the best move over
// the colours other than v's own and not tabu, its value less the working colouring's value,
// LLONG_MAX for no admissible move. Values are kept in 64 bits: a hub's move into the colour
// of its many neighbours is worth far more than an int holds.
//
// The key of a colour in a row puts the best move of the row in one of three classes,
// strictly ordered: Z, a colour in use that no neighbour holds, of key 1 - Solo(v); else U, a
// colour without holder, of key 2 - Solo(v); else L, a colour that a neighbour holds. Of a row
// without a tabu entry in force every colour is admissible, so its class follows its level
// (NiveisLinhas) and k, the colours in use: Z below k - 1, else U while some colour has no
// holder, else L. In Z its value is its base, -1000 x its own conflicts - Solo(v), and in U
// the base and 1: it needs no scan, and its colour (the lowest colour in use free of its
// neighbours, or the lowest without holder) is found when the row is selected. A colour
// coming into use or leaving it changes the class of whole levels of rows, and their value
// with it, but their cache not at all.
//
// The other rows, with an entry in force (at most 48, in the rows of liberacoes) or in class
// L, are kept exact: their best move's colour and key in CacheLinha, brought up to date move
// by move; those of the tabu rows also when a colour comes into use or leaves it. A row's
// value follows from its key and its own conflicts, both in its cache.

#include <algorithm>
#include <cassert>
#include <climits>

#include "EstadoBusca.h"

// The admissible move of least value in iteration iter: not the vertex's present colour, not
// tabu. Ties go to the lowest vertex, then the lowest colour. iter never decreases from one
// call to the next. A value beyond an int, which no best move reaches in practice, is given
// as INT_MAX - 1.
template <class Celula>
inline Movimento EstadoBuscaDe<Celula>::MelhorMovimento(int iter) {
  iterAtual = std::max(iterAtual, iter);
  while (liberacoes.HaVencida(iterAtual)) {
    const LiberacoesTabu::Liberacao l = liberacoes.Proxima();
    if (!linhas.TudoSujo() && Exata(l.vertice) && !linhas[l.vertice].suja &&
        l.cor != trabalho[l.vertice] && Tabu().GetE(l.vertice, l.cor) <= iterAtual) {
      ConsideraCor(l.vertice, l.cor);
    }
  }
  DescartaTabusVencidos();
  AtualizaCache();
  const auto valor = [this](int v) { return Valor(v); };
  menores.Atualiza(valor, [this](int v) { return ValorEmZ(v); });
  long long menor;
  Movimento melhor;
  const int v = menores.Menor(valor, menor);
  if (v < 0) return melhor;
  melhor.vertice = v;
  melhor.cor = CorDaLinha(v);
  melhor.fo = static_cast<int>(std::min<long long>(FoSolucao() + menor, INT_MAX - 1));
  return melhor;
}

// The tabu row of v when an entry of it is in force in iterAtual, else null: most rows have
// none, and are scanned without reading the tabu matrix.
template <class Celula>
inline const int* EstadoBuscaDe<Celula>::MascaraTabu(int v) const {
  return linhas[v].tabuAte > iterAtual ? Tabu().Linha(v) : nullptr;
}

template <class Celula>
inline bool EstadoBuscaDe<Celula>::Admissivel(int v, int cor) const {
  return linhas[v].tabuAte <= iterAtual || Tabu().GetE(v, cor) <= iterAtual;
}

// Brings row v up to date: its base, its class, and, when the row is to be kept exact, its
// best move by a scan.
template <class Celula>
inline void EstadoBuscaDe<Celula>::EscaneiaLinha(int v) {
  EscaneiaLinha(v, ContagemDe(v, trabalho[v]));
}

// The same for a row whose neighbours holding its own colour are `proprios`; with `marca`, its
// block is marked to be counted again.
template <class Celula>
inline void EstadoBuscaDe<Celula>::EscaneiaLinha(int v, int proprios, bool marca) {
  assert(proprios >= 0 && proprios <= maisVizinhosDistintos);
  CacheLinha& linha = linhas.Escreve(v);
  linha.proprios = static_cast<unsigned>(proprios);
  linha.solo = static_cast<unsigned>(Solo(v, proprios));
  FazExata(v, PrecisaExata(v));
  if (Exata(v)) {
    int cor, chave;
    ValorDaLinha(v, MascaraTabu(v), iterAtual, cor, chave);
    linhas.Melhor(v).melhorCor = cor;
    linhas.Melhor(v).chave = chave;
  }
  if (marca) menores.Suja(v);
}

// Whether row v is kept exact: it has a tabu entry in force, or it is in class L, which only a
// colouring with every colour in use has.
template <class Celula>
inline bool EstadoBuscaDe<Celula>::PrecisaExata(int v) const {
  return linhas[v].tabuAte > iterAtual ||
         (CoresEmUso() == maiorCor && niveis.Nivel(v) == CoresEmUso() - 1);
}

// The value of row v's best move less the working value, as its cache stands.
template <class Celula>
inline long long EstadoBuscaDe<Celula>::Valor(int v) const {
  return ValorEmZ(v) + (!Exata(v) && niveis.Nivel(v) >= CoresEmUso() - 1 ? 1 : 0);
}

// The same as if the row were in class Z unless it is kept exact: its base, the value of a
// move into a colour in use that none of its neighbours holds.
template <class Celula>
inline long long EstadoBuscaDe<Celula>::ValorEmZ(int v) const {
  const CacheLinha& linha = linhas[v];
  if (Exata(v)) return ValorDaChaveNaLinha(linhas.Melhor(v).chave, linha.proprios);
  return BaseDaLinha(linha.proprios, linha.solo);
}

// The colour of row v's best move, as its cache stands, when the row has one.
template <class Celula>
inline int EstadoBuscaDe<Celula>::CorDaLinha(int v) const {
  if (Exata(v)) return linhas.Melhor(v).melhorCor;
  if (niveis.Nivel(v) < CoresEmUso() - 1) {
    return ComLinha(v, [&](const Celula* linha) {
      return MenorCorLivreDosVizinhos(linha, colunas.CoresDosSlots(), colunas.SlotsUsados(),
                                      trabalho[v]);
    });
  }
  return portadores.MenorSemPortador();
}

// The rows whose tabu entries have all ended leave the list of those in force, and those that no
// longer need it are no longer kept exact.
template <class Celula>
inline void EstadoBuscaDe<Celula>::DescartaTabusVencidos() {
  liberacoes.MantemEmVigor([this](int v) {
    if (linhas[v].tabuAte > iterAtual) return true;
    linhas.Escreve(v).listada = 0;
    if (!linhas.TudoSujo() && !linhas[v].suja && Exata(v) && !PrecisaExata(v)) {
      FazExata(v, false);
      menores.Suja(v);
    }
    return false;
  });
}

// The same for a colour whose key is known. Within a row values differ as keys do.
template <class Celula>
__attribute__((always_inline)) inline void EstadoBuscaDe<Celula>::ConsideraChave(int v, int cor,
                                                                                 int chave) {
  const int atual = linhas.Melhor(v).chave;
  if (chave < atual || (chave == atual && cor < linhas.Melhor(v).melhorCor)) {
    menores.Suja(v);
    linhas.Melhor(v).melhorCor = cor;
    linhas.Melhor(v).chave = chave;
  }
}

template <class Celula>
inline void EstadoBuscaDe<Celula>::MarcaSuja(int v) {
  if (linhas.MarcaSuja(v)) menores.Suja(v);
}

// The first scan's cache of a row that it does not keep exact, whose value follows from its own
// count, its Solo and whether it is at the top level, U; the block's least values lowered by it.
// Most rows of a colouring without conflicts keep the cache's first state, all 0: their pages,
// zero pages until then, are not written.
template <class Celula>
__attribute__((always_inline)) inline void EstadoBuscaDe<Celula>::AnotaNaoExata(
    CacheLinhas& cache, int v, int proprios, int solo, bool noTopo, long long& menor,
    long long& menorZ) {
  if (cache[v].proprios != static_cast<unsigned>(proprios) ||
      cache[v].solo != static_cast<unsigned>(solo)) {
    CacheLinha& linha = cache.Escreve(v);
    linha.proprios = static_cast<unsigned>(proprios);
    linha.solo = static_cast<unsigned>(solo);
  }
  const long long emZ = BaseDaLinha(proprios, solo);
  menor = std::min(menor, emZ + (noTopo ? 1 : 0));
  menorZ = std::min(menorZ, emZ);
}

template <class Celula>
inline void EstadoBuscaDe<Celula>::AtualizaCache() {
  if (linhas.TudoSujo()) {
    // Every row is scanned, block by block, and each block's least values counted while its
    // rows are at hand, rather than in a second pass over them all. No row is kept exact yet:
    // one with a tabu entry in force, given by a move made before the first selection, or in
    // class L, once every colour is in use, is scanned as any later scan would; any other
    // row's cache and values follow from its level and own count alone.
    const bool classeL = CoresEmUso() == maiorCor;
    const int topo = CoresEmUso() - 1;  // the top level, from which a row not exact is in U
    for (int b = 0, v = 0; v < numVertice; b++) {
      const int ate = MenorPorBlocos::FimDaParte(v, numVertice, MenorPorBlocos::linhasPorBloco);
      long long menor = LLONG_MAX, menorZ = LLONG_MAX;
      for (; v < ate; v++) {
        int proprios, nivel;
        if (colunas.TemLinha(v)) {
          nivel = ContaNivel(v);
          proprios = ContagemDe(v, trabalho[v]);
        } else {
          nivel = ContaNivelSemLinha(v, proprios);
        }
        niveis.Inicia(v, nivel);
        if (classeL || linhas[v].tabuAte > iterAtual) {
          EscaneiaLinha(v, proprios, false);
          menor = std::min(menor, Valor(v));
          menorZ = std::min(menorZ, ValorEmZ(v));
          continue;
        }
        assert(proprios >= 0 && proprios <= maisVizinhosDistintos && !Exata(v));
        AnotaNaoExata(linhas, v, proprios, Solo(v, proprios), nivel >= topo, menor, menorZ);
      }
      menores.Contado(b, menor, menorZ);
    }
  } else {
    for (int v : linhas.Sujas()) EscaneiaLinha(v);
  }
  linhas.Escaneadas();
}

#endif
