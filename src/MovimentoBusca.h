#ifndef QUILVAR_MOVIMENTOBUSCA_H
#define QUILVAR_MOVIMENTOBUSCA_H

// A move of the search, and what it changes in the counts, the holders and the rows' cache.
//
// A move costs what it touches: the rows of the mover's neighbours, whose counts it changes,
// and the rows whose best move it spoils, with a scan of the colours in use for each row that
// must be scanned again. A colour that comes into use or leaves it changes its key in every
// row, but a row without a tabu entry in force keeps no best move to spoil: its value follows
// its class, which follows its level and the count of colours in use, and its colour is found
// when it is selected. A colour coming into use takes the rows of the top level into class Z
// as a whole, in the least values by block (MenorPorBlocos); a colour leaving use takes the
// rows of the level below the top, whose best move it was, into class U, one by one; the rows
// with a tabu entry in force, at most 48, are weighed one by one.

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "EstadoBusca.h"

// The move of iteration `iter` with tenure t: the colour that the vertex leaves is tabu for it
// in iterations iter+1 to iter+t-1 and admissible again from iter+t. The move changes the
// vertex's colour, to one in [0,maiorCor).
template <class Celula>
inline void EstadoBuscaDe<Celula>::FazMovimento(int vertice, int novaCor, int iter, int t) {
  assert(vertice >= 0 && vertice < numVertice);
  assert(novaCor >= 0 && novaCor < maiorCor && novaCor != trabalho[vertice]);
  assert(iter >= 1 && t >= 0);
  const int velhaCor = trabalho[vertice];
  // Whatever the move allocates or weighs against the budget is taken first, the widened tables
  // beside the old ones; from the first change on nothing fails, so that a failure leaves the
  // state and the budget as they were, but the pages of the cache that its marks are the first
  // to write (CacheLinhas::PreparaEscritas), whose refusal ends the run.
  const bool primeira = linhas[vertice].tabuAte == 0;
  if (primeira) liberacoes.PrimeiraEntrada(vertice);
  TabelaAlargada<> tabuAlargado;
  TabelaAlargada<ArranjoGrande<Celula, Mapa::povoada>> colunasAlargadas;
  try {
    const int inedita = std::max(corInedita, novaCor + 1);
    const std::size_t cores = static_cast<std::size_t>(inedita) + 1;
    portadores.Reserva(cores);
    colunas.ReservaCores(cores);
    liberacoes.PreparaAlargamento(inedita, tabuAlargado);
    if (!portadores.TemPortador(novaCor) && !PassaOSlot(vertice, novaCor) && colunas.Cheia()) {
      colunas.PreparaAlargamento(colunasAlargadas);
      niveis.Alarga(colunasAlargadas.Colunas());
      rascunho.reserve(static_cast<std::size_t>(colunasAlargadas.Colunas()));
    }
    liberacoes.ReservaUmaEntrada();
    // The rows that the move is sure to write: its own and the sole holders of its two colours.
    const int soVelha =
        portadores.De(velhaCor) == 2 ? portadores.OutroQue(velhaCor, vertice) : vertice;
    // A colour beyond those held so far has no holder, nor an entry in the arrays by colour.
    const int soNova =
        novaCor < static_cast<int>(portadores.Todos().size()) && portadores.De(novaCor) == 1
            ? portadores.Unico(novaCor)
            : vertice;
    linhas.PreparaEscritas({vertice, soVelha, soNova});
  } catch (...) {
    if (primeira) liberacoes.DesfazPrimeiraEntrada();
    throw;
  }
  liberacoes.Alarga(tabuAlargado);
  colunas.Alarga(colunasAlargadas);
  rascunho.resize(static_cast<std::size_t>(colunas.Largura()));  // within its room: no allocation
  Tabu().SetE(vertice, velhaCor, iter + t);
  CacheLinha& linha = linhas.Escreve(vertice);  // charged before the first change
  linha.tabuAte = std::max(linha.tabuAte, iter + t);
  if (iter + t > iterAtual) liberacoes.Agenda({iter + t, vertice, velhaCor});
  if (linha.tabuAte > iterAtual && !linha.listada) {
    linha.listada = 1;
    liberacoes.EmVigor(vertice);
  }
  MudaCor(vertice, novaCor);
}

// Colours up to `inedita` have been held, or are about to be: the per-colour arrays reach
// it. The tabu matrix has a column for every colour held already, and the arrays the room
// when a move calls it.
template <class Celula>
inline void EstadoBuscaDe<Celula>::AumentaCores(int inedita) {
  assert(Tabu().Colunas() >= inedita);
  corInedita = inedita;
  const std::size_t cores = static_cast<std::size_t>(corInedita) + 1;
  portadores.Aumenta(cores);
  colunas.AumentaCores(cores);
}

// Gives `vertice` the colour `novaCor`, in O(degree), and brings the cache of the rows whose
// counts changed up to date or marks them for a scan. Each neighbour's row is weighed as its
// counts change, in one walk; a colour that loses its last holder gives its slot back after
// the walk, when the slot's counts are all 0.
template <class Celula>
inline void EstadoBuscaDe<Celula>::MudaCor(int vertice, int novaCor) {
  if (novaCor >= corInedita) AumentaCores(novaCor + 1);
  if (PassaOSlot(vertice, novaCor)) {
    MudaCorPassandoOSlot(vertice, novaCor);
    return;
  }
  const int velhaCor = trabalho[vertice];
  const bool estreou = portadores.De(novaCor) == 0;
  const bool esvaziou = portadores.De(velhaCor) == 1;
  if (estreou) {
    // The rows have room: FazMovimento widened them, and the levels with them, beforehand.
    assert(!colunas.Cheia());
    colunas.DaSlot(novaCor);
  }
  const int velho = colunas.SlotDaCor(velhaCor), novo = colunas.SlotDaCor(novaCor);
  // The mover's own counts do not change with its colour.
  const int moverNaVelha = ContagemDe(vertice, velhaCor);
  const int moverNaNova = ContagemDe(vertice, novaCor);
  arestasConflito += moverNaNova - moverNaVelha;
  portadores.Muda(vertice, velhaCor, novaCor);
  trabalho[vertice] = novaCor;
  const bool emDia = !linhas.TudoSujo();  // the cache is kept; else every row is scanned anyway
  if (emDia) {
    // A colour whose holders fall to one or rise from one changes only that holder's row.
    if (portadores.De(velhaCor) == 1) MarcaSuja(portadores.Unico(velhaCor));
    if (portadores.De(novaCor) == 2) {
      MarcaSuja(portadores.OutroQue(novaCor, vertice));
    }
    MarcaSuja(vertice);
    // The mover's own colour, left out of its level, is now novaCor; its counts stay.
    niveis.Muda(vertice, niveis.Nivel(vertice) + (moverNaVelha > 0) - (moverNaNova > 0));
    assert(niveis.Nivel(vertice) == ContaNivel(vertice));
  }
  const bool todas = esvaziou || estreou;  // every row's keys change, not only the neighbours'
  if (esvaziou != estreou) menores.NovaEpoca();  // k changes
  const int parteVelha =
      esvaziou ? parteSemPortador : parteEmUso;  // velhaCor's part of a key after it
  // Class L is possible, now or until this move: a neighbour may enter it or leave it.
  const bool classeL = CoresEmUso() == maiorCor || (esvaziou && CoresEmUso() + 1 == maiorCor);
  const std::size_t fim = adjacencia->inicio[vertice + 1];
  // The rows of the neighbours lie anywhere in the table: each is fetched a few neighbours
  // ahead of its update. A neighbour without a row in the table counts its own neighbours'
  // colours, the mover's new one among them.
  // A neighbour's place in the index, and its row start, are fetched further ahead; a neighbour
  // without a row has its own neighbours fetched in its row's place.
  constexpr std::size_t adiante = 8, inicioAdiante = 16;
  const int* const vizinhos = adjacencia->vizinhos.data();
  // What the move changes in neighbour w's row beyond its counts, which hold the move already:
  // w's neighbours holding each colour after the move.
  const auto pesa = [&](int w, int vizinhosVelha, int vizinhosNova) {
    const int propria = trabalho[w];
    const int muda =
        (vizinhosNova == 1 && propria != novaCor) - (vizinhosVelha == 0 && propria != velhaCor);
    if (muda != 0) {
      // The value follows the level only across the top level, k - 1. A row that stays at
      // the top while k falls is in the top level's group, which is marked below.
      const int antes = niveis.Nivel(w);
      niveis.Muda(w, antes + muda);
      assert(niveis.Nivel(w) == ContaNivel(w));
      if ((antes >= CoresEmUso() - 1) != (antes + muda >= CoresEmUso() - 1)) menores.Suja(w);
    }
    const bool exata = Exata(w);
    if (exata) {
      AtualizaVizinho(w, velhaCor, novaCor, estreou, vizinhosVelha, parteVelha);
    } else if (propria == velhaCor || propria == novaCor) {
      MarcaSuja(w);
    }
    if (classeL && !linhas[w].suja && Exata(w) != PrecisaExata(w)) MarcaSuja(w);
  };
  if (atalhos.caminhaEmBlocos && colunas.TodasComLinha() && emDia && !classeL) {
    // Every vertex has a row, as on a dense graph. The walk goes by blocks of neighbours in two
    // passes: the first changes the counts and lists the neighbours for which `pesa` has more
    // to do, those whose level may change, whose row is kept exact or that hold either colour;
    // the second weighs them alone, in the walk's order. For any other neighbour `pesa` changes
    // nothing, so the first pass, over nearly all of them, has no branch of its own, and the
    // effects come in the order of a walk that weighs each neighbour as it goes.
    constexpr std::size_t bloco = 256;
    int listados[bloco];
    for (std::size_t de = adjacencia->inicio[vertice]; de < fim; de += bloco) {
      const std::size_t ate = std::min(fim, de + bloco);
      std::size_t quantos = 0;
      for (std::size_t k = de; k < ate; k++) {
        if (k + adiante < fim) {
          const Celula* proxima = colunas.Linha(vizinhos[k + adiante]);
          __builtin_prefetch(proxima + velho, 1);
          __builtin_prefetch(proxima + novo, 1);
        }
        const int w = vizinhos[k];
        Celula* deW = colunas.Linha(w);
        const int vizinhosVelha = --deW[velho];
        const int vizinhosNova = ++deW[novo];
        const int propria = trabalho[w];
        listados[quantos] = w;
        quantos += (vizinhosNova == 1) | (vizinhosVelha == 0) | (propria == velhaCor) |
                   (propria == novaCor) | Exata(w);
      }
      for (std::size_t i = 0; i < quantos; i++) {
        const Celula* deW = colunas.Linha(listados[i]);
        pesa(listados[i], deW[velho], deW[novo]);
      }
    }
  } else {
    for (std::size_t k = adjacencia->inicio[vertice]; k < fim; k++) {
      if (k + inicioAdiante < fim) colunas.BuscaAdiante(vizinhos[k + inicioAdiante], *adjacencia);
      if (k + adiante < fim) {
        const int proximo = vizinhos[k + adiante];
        if (colunas.TemLinha(proximo)) {
          const Celula* proxima = colunas.Linha(proximo);
          __builtin_prefetch(proxima + velho, 1);
          __builtin_prefetch(proxima + novo, 1);
        } else {
          __builtin_prefetch(vizinhos + adjacencia->inicio[proximo]);
        }
      }
      const int w = vizinhos[k];
      int vizinhosVelha, vizinhosNova;  // w's neighbours holding each colour after the move
      if (colunas.TemLinha(w)) {
        Celula* deW = colunas.Linha(w);
        deW[velho]--;
        deW[novo]++;
        if (!emDia) continue;
        vizinhosVelha = deW[velho];
        vizinhosNova = deW[novo];
      } else {
        if (!emDia) continue;
        ContaNosVizinhos(w, velhaCor, novaCor, vizinhosVelha, vizinhosNova);
      }
      pesa(w, vizinhosVelha, vizinhosNova);
    }
  }
  if (esvaziou) colunas.LiberaSlot(velhaCor);
  if (emDia && todas) {
    AtualizaLinhasTabu(vertice, esvaziou ? velhaCor : -1, estreou ? novaCor : -1);
    // With one colour fewer in use, the rows of the level just below the top are in U now.
    if (!estreou) niveis.ParaCada(CoresEmUso() - 1, [this](int w) { menores.Suja(w); });
  }
}

// A neighbour w of a vertex that left velhaCor for novaCor: its key for velhaCor fell and its
// key for novaCor rose; w's row now has `vizinhosVelha` neighbours holding velhaCor, and
// velhaCor the part parteVelha of a key (parteSemPortador once it has no holder). Only a rise of
// its cached best, or a change of its own colour's counts, needs a scan of the row; a tabu
// velhaCor is weighed when it is released.
//
// When novaCor had no holder before (estreou) and was w's best, every other admissible
// colour had a worse key, for a colour in use has a neighbour holding it or a key below that
// of a colour without holder; only the colours without holder above novaCor tied with it.
// The next of those that w may take is its best now, at the same value, and there is no need
// to scan the row for it.
template <class Celula>
__attribute__((always_inline)) inline void EstadoBuscaDe<Celula>::AtualizaVizinho(
    int w, int velhaCor, int novaCor, bool estreou, int vizinhosVelha, int parteVelha) {
  if (linhas[w].suja) return;
  const int atual = trabalho[w];
  if (atual == velhaCor || atual == novaCor) {
    MarcaSuja(w);
    return;
  }
  if (linhas.Melhor(w).melhorCor == novaCor) {
    const int seguinte = estreou ? SemPortadorPara(novaCor + 1, MascaraTabu(w), iterAtual) : -1;
    if (seguinte < 0) {
      MarcaSuja(w);
      return;
    }
    linhas.Melhor(w).melhorCor = seguinte;
  }
  if (Admissivel(w, velhaCor)) {
    ConsideraChave(w, velhaCor, ChaveCor(vizinhosVelha, parteVelha, linhas[w].solo));
  }
}

// A colour that gains its first holder or loses its last changes its key in every row, also
// in the rows of the vertices that are no neighbours of the mover, which the walk over its
// neighbours has not seen. Those kept exact for their tabu entries are weighed here; the
// others follow their class. In such a row no neighbour holds either colour, before or
// after, so only the `+1 for a colour without holder` part of its key moves:
// - `estreou`, held for the first time, falls by 1 and may become the row's best;
// - `esvaziou`, held no longer, rises by 1 and matters only to a row whose best it was.
// These rows are weighed from their cache alone: the key of `estreou` in them is
// 1 - Solo(w), and Solo(w) has not changed since the row's last scan.
template <class Celula>
inline void EstadoBuscaDe<Celula>::AtualizaLinhasTabu(int vertice, int esvaziou, int estreou) {
  const int* const vizinhos = adjacencia->vizinhos.data();
  const int* const de = vizinhos + adjacencia->inicio[vertice];
  const int* const ate = vizinhos + adjacencia->inicio[vertice + 1];
  for (int w : liberacoes.Linhas()) {
    const CacheLinha& linha = linhas[w];
    if (linha.suja || !Exata(w) || trabalho[w] == estreou || w == vertice ||
        std::binary_search(de, ate, w)) {
      continue;
    }
    if (linhas.Melhor(w).melhorCor == esvaziou) {
      MarcaSuja(w);
    } else if (estreou >= 0 && Admissivel(w, estreou)) {
      ConsideraChave(w, estreou, ChaveCor(0, parteEmUso, linhas[w].solo));
    }
  }
}

#include "PassagemDeSlot.h"

#endif
