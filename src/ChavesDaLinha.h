#ifndef QUILVAR_CHAVESDALINHA_H
#define QUILVAR_CHAVESDALINHA_H

// The value of a move of the search, and the best move of a row, from the rooms' counts.
//
// A move (v, c) gives vertex v the colour c. Its value is the working colouring's value
//   + 1000 x (neighbours holding c - neighbours holding v's colour)
//   + 1 when c has no holder
//   - 1 when the move neither removes nor creates a conflict and v is its colour's only holder.
// Within the row of v the moves are ordered by the key
//   4 x (neighbours holding c) + (2 when c has no holder, else 1) - (1 when v is its colour's
//   only holder without a conflict and no neighbour holds c),
// whose quotient by 4 is the conflict count and whose remainder is the rest of the value plus 1.
//
// The cost follows the colours in use, not the colour bound. A colour without holder has no
// neighbour holding it in any row, so all such colours share one key in a row, and of those
// that v may take the lowest wins every tie: a row's scan covers the colours in use and that
// one colour. The neighbour colour counts are kept by slot, one slot per colour in use: a
// colour that loses its last holder leaves a slot whose counts are all 0, which the next
// colour to come into use takes as it stands. The tabu matrix stays indexed by colour and is
// as wide as the colours held so far: an entry is written only for a colour that a vertex
// leaves, and at most 48 are in force, so a colour that comes into use lies at most 48 above
// the count of colours in use. Both tables widen, as a growing vector does, when they must.

#include <algorithm>
#include <climits>

#include "EstadoBusca.h"

// The value of the working colouring after giving `vertice` the colour `cor`, `cor` in
// [0,maiorCor); reduzCor is 1 when the move takes the vertex's colour out of use without
// touching a conflict. A value beyond an int is given as the nearest int.
template <class Celula>
inline int EstadoBuscaDe<Celula>::CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
  const int atual = trabalho[vertice];
  const long long conflitoAntes = ContagemDe(vertice, atual);
  const long long conflitoDepois = ContagemDe(vertice, cor);
  long long foVizinho =
      FoSolucao() + penalidadeConflito * conflitoDepois - penalidadeConflito * conflitoAntes;
  if (!TemPortador(cor)) foVizinho += 1;
  reduzCor = (conflitoAntes == 0 && conflitoDepois == 0 && portadores.De(atual) == 1) ? 1 : 0;
  if (reduzCor == 1) foVizinho -= 1;
  return static_cast<int>(std::clamp<long long>(foVizinho, INT_MIN, INT_MAX));
}

// Neighbours of v holding colour `cor`: 0 for a colour without holder, which has no slot.
template <class Celula>
inline int EstadoBuscaDe<Celula>::ContagemDe(int v, int cor) const {
  const int slot = SlotDe(cor);
  if (slot < 0) return 0;
  return colunas.TemLinha(v) ? colunas.Linha(v)[slot] : ContaNosVizinhos(v, cor);
}

template <class Celula>
inline int EstadoBuscaDe<Celula>::ContaNosVizinhos(int v, int cor) const {
  int vizinhos = 0;
  for (std::size_t k = adjacencia->inicio[v]; k < adjacencia->inicio[v + 1]; k++) {
    vizinhos += trabalho[adjacencia->vizinhos[k]] == cor;
  }
  return vizinhos;
}

template <class Celula>
inline void EstadoBuscaDe<Celula>::ContaNosVizinhos(int v, int a, int b, int& deA, int& deB) const {
  deA = 0;
  deB = 0;
  for (std::size_t k = adjacencia->inicio[v]; k < adjacencia->inicio[v + 1]; k++) {
    const int c = trabalho[adjacencia->vizinhos[k]];
    deA += c == a;
    deB += c == b;
  }
}

// A row without its own in the table is counted into the scratch row, every neighbour's colour
// being in use and so in a slot, and taken out of it again once read.
template <class Celula>
template <class F>
inline decltype(auto) EstadoBuscaDe<Celula>::ComLinha(int v, F f) const {
  if (colunas.TemLinha(v)) return f(static_cast<const Celula*>(colunas.Linha(v)));
  const int* const de = adjacencia->vizinhos.data() + adjacencia->inicio[v];
  const int* const ate = adjacencia->vizinhos.data() + adjacencia->inicio[v + 1];
  for (const int* w = de; w < ate; w++) rascunho[colunas.SlotDaCor(trabalho[*w])]++;
  const Celula* const linha = rascunho.data();
  auto lido = f(linha);
  for (const int* w = de; w < ate; w++) rascunho[colunas.SlotDaCor(trabalho[*w])]--;
  return lido;
}

// 1 when v is its colour's only holder and no neighbour shares its colour; `proprios` is v's
// neighbours holding its colour, when they are counted already.
template <class Celula>
inline int EstadoBuscaDe<Celula>::Solo(int v) const {
  return Solo(v, ContagemDe(v, trabalho[v]));
}

template <class Celula>
inline int EstadoBuscaDe<Celula>::Solo(int v, int proprios) const {
  return (portadores.De(trabalho[v]) == 1 && proprios == 0) ? 1 : 0;
}

// Keys fit in an int: no vertex has more than maisVizinhosDistintos neighbours.
template <class Celula>
inline int EstadoBuscaDe<Celula>::Chave(int v, int cor, int solo) const {
  const int slot = SlotDe(cor);
  return slot < 0 ? ChaveCor(0, parteSemPortador, solo)
                  : ChaveCor(ContagemDe(v, cor), parteEmUso, solo);
}

// The base of a row with `proprios` neighbours holding its vertex's colour and Solo `solo`:
// the value less the working value of a move into a colour in use that no neighbour holds.
template <class Celula>
inline long long EstadoBuscaDe<Celula>::BaseDaLinha(int proprios, int solo) {
  return -penalidadeConflito * static_cast<long long>(proprios) - solo;
}

// The value less the working value of a move of key `chave` in a row with `proprios`
// neighbours holding its vertex's colour; LLONG_MAX for no move (INT_MAX).
template <class Celula>
inline long long EstadoBuscaDe<Celula>::ValorDaChaveNaLinha(int chave, int proprios) {
  if (chave == INT_MAX) return LLONG_MAX;
  return penalidadeConflito * (static_cast<long long>(chave >> 2) - proprios) + (chave & 3) - 1;
}

// The lowest colour from `cor` on without holder that a row's vertex may take in iteration
// iter, tabuLinha being its tabu row when an entry of it is in force; -1 when there is none.
// Colours from corInedita on are never tabu, so the walk passes at most the entries in force.
template <class Celula>
inline int EstadoBuscaDe<Celula>::SemPortadorPara(int cor, const int* tabuLinha, int iter) const {
  int c = cor <= portadores.MenorSemPortador() ? portadores.MenorSemPortador()
                                               : ProximaSemPortador(cor);
  if (tabuLinha != nullptr) {
    while (c < maiorCor && c < Tabu().Colunas() && tabuLinha[c] > iter) {
      c = ProximaSemPortador(c + 1);
    }
  }
  return c < maiorCor ? c : -1;
}

// The best move of row v: its value less the working value (LLONG_MAX for none), its colour
// and its key. With tabuLinha, the tabu colours of iteration iter are left out.
template <class Celula>
inline long long EstadoBuscaDe<Celula>::ValorDaLinha(int v, const int* tabuLinha, int iter,
                                                     int& cor, int& chave) const {
  const int proprio = colunas.SlotDaCor(trabalho[v]);
  const int proprios = ContagemDe(v, trabalho[v]);
  const int solo = Solo(v, proprios);
  chave = ComLinha(v, [&](const Celula* linha) {
    return compacto ? MelhorDosSlotsCompacto(linha, colunas.CoresDosSlots(), colunas.SlotsUsados(),
                                             proprio, solo, tabuLinha, iter, cor)
                    : MelhorDosSlots(linha, colunas.CoresDosSlots(), colunas.SlotsUsados(), proprio,
                                     solo, tabuLinha, iter, cor);
  });
  const int livre = SemPortadorPara(0, tabuLinha, iter);
  if (livre >= 0) {
    const int chaveSem = ChaveCor(0, parteSemPortador, solo);
    if (chaveSem < chave || (chaveSem == chave && livre < cor)) {
      chave = chaveSem;
      cor = livre;
    }
  }
  if (chave == INT_MAX) {
    cor = -1;
    return LLONG_MAX;
  }
  return ValorDaChaveNaLinha(chave, proprios);
}

// The distinct colours of v's neighbours, its own left out. A row without its own in the table
// is counted in the scratch row over its neighbours alone, not over every slot.
template <class Celula>
inline int EstadoBuscaDe<Celula>::ContaNivel(int v) const {
  const int propria = colunas.SlotDaCor(trabalho[v]);
  int nivel = 0;
  if (colunas.TemLinha(v)) {
    const Celula* linha = colunas.Linha(v);
    for (int s = 0; s < colunas.SlotsUsados(); s++) nivel += linha[s] > 0;
    return nivel - (linha[propria] > 0);
  }
  int proprios;
  return ContaNivelSemLinha(v, proprios);
}

// The level of a vertex of colour `propria` whose neighbours hold the colours a and b, -1 for a
// neighbour that is not there, and in `proprios` those of its own colour.
template <class Celula>
inline int EstadoBuscaDe<Celula>::NivelDeDois(int a, int b, int propria, int& proprios) {
  proprios = (a == propria) + (b == propria);
  return (a >= 0) + (b >= 0 && b != a) - (proprios > 0);
}

// The level of v, which has no row in the table, and in `proprios` its neighbours holding its
// own colour, in one walk over its neighbours. Rows walked in order of vertex walk the members
// in order, and their colours lie anywhere: each is fetched a few members ahead.
template <class Celula>
inline int EstadoBuscaDe<Celula>::ContaNivelSemLinha(int v, int& proprios) const {
  constexpr std::size_t adiante = 16;
  const int* const vizinhos = adjacencia->vizinhos.data();
  const std::size_t membros = adjacencia->vizinhos.size();
  const std::size_t de = adjacencia->inicio[v], ate = adjacencia->inicio[v + 1];
  const int propria = trabalho[v];
  if (ate - de <= 2) {
    // One or two neighbours, as the leaves of a hub: their colours compared, without the
    // scratch row, whose one cell that every leaf of a hub counts would chain row to row.
    for (std::size_t k = de; k < ate; k++) {
      if (k + adiante < membros) __builtin_prefetch(&trabalho[vizinhos[k + adiante]]);
    }
    return NivelDeDois(ate > de ? trabalho[vizinhos[de]] : -1,
                       ate > de + 1 ? trabalho[vizinhos[de + 1]] : -1, propria, proprios);
  }
  int nivel = 0;
  proprios = 0;
  for (std::size_t k = de; k < ate; k++) {
    if (k + adiante < membros) __builtin_prefetch(&trabalho[vizinhos[k + adiante]]);
    const int c = trabalho[vizinhos[k]];
    nivel += rascunho[colunas.SlotDaCor(c)]++ == 0;
    proprios += c == propria;
  }
  for (std::size_t k = de; k < ate; k++) rascunho[colunas.SlotDaCor(trabalho[vizinhos[k]])]--;
  return nivel - (proprios > 0);
}

#endif
