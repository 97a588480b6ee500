#ifndef QUILVAR_VERIFICABUSCA_H
#define QUILVAR_VERIFICABUSCA_H

// The recount of the search's state: everything counted again from the working colouring, the
// rows and the tabu matrix, and compared with what EstadoBuscaDe keeps move by move. The best
// move of each row is valued here by the plain definition of a move's value, with nothing of
// the search's own evaluation (keys, slots, classes), so that a fault in it is not repeated in
// the check. The tests call it after every move, and so does a run built with QUILVAR_VERIFICA.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "EstadoBusca.h"

// A friend of EstadoBuscaDe that reads its state and its rooms.
struct RecontaBusca {
  template <class Celula>
  static std::string Estado(const EstadoBuscaDe<Celula>& e) {
    int maisAlta = -1;
    for (int c : e.trabalho) maisAlta = std::max(maisAlta, c);
    if (maisAlta >= e.corInedita) return "cor " + std::to_string(maisAlta) + " além de corInedita";
    if (e.Tabu().Colunas() < e.corInedita || e.Tabu().Colunas() > e.maiorCor)
      return "lista tabu estreita";
    const std::size_t cores = static_cast<std::size_t>(e.corInedita) + 1;
    std::vector<int> portadores(cores, 0);
    std::vector<long long> soma(cores, 0);
    for (int v = 0; v < e.numVertice; v++) {
      portadores[e.trabalho[v]]++;
      soma[e.trabalho[v]] += v;
    }
    if (portadores != e.portadores.Todos()) return "portadoresCor difere da recontagem";
    if (soma != e.portadores.Somas()) return "somaPortadores difere da recontagem";
    const int emUso = static_cast<int>(
        std::count_if(portadores.begin(), portadores.end(), [](int p) { return p > 0; }));
    if (emUso != e.CoresEmUso()) return "coresEmUso difere da recontagem";
    if (std::string slots = Slots(e, portadores); !slots.empty()) return slots;
    int conflitos = 0;
    // The neighbours of v holding colour c, at v * cores + c.
    std::vector<int> recontagem(static_cast<std::size_t>(e.numVertice) * cores, 0);
    std::vector<int> nivel(e.numVertice);
    for (int v = 0; v < e.numVertice; v++) {
      int* const contagem = &recontagem[static_cast<std::size_t>(v) * cores];
      for (std::size_t k = e.adjacencia->inicio[v]; k < e.adjacencia->inicio[v + 1]; k++) {
        const int w = e.adjacencia->vizinhos[k];
        contagem[e.trabalho[w]]++;
        if (w > v && e.trabalho[v] == e.trabalho[w]) conflitos++;
      }
      for (std::size_t c = 0; c < cores; c++) {
        nivel[v] += contagem[c] > 0 && static_cast<int>(c) != e.trabalho[v];
      }
      for (int c = 0; c < e.corInedita; c++) {
        if (e.ContagemDe(v, c) != contagem[c]) {
          return "vizinhos de " + std::to_string(v) + " com a cor " + std::to_string(c) + ": " +
                 std::to_string(e.ContagemDe(v, c)) + ", recontado " + std::to_string(contagem[c]);
        }
      }
      for (int s = 0; s < e.colunas.Largura(); s++) {
        if (e.colunas.TemLinha(v) && e.colunas.CorDoSlot(s) < 0 && e.colunas.Linha(v)[s] != 0) {
          return "slot livre " + std::to_string(s) + " com contagem na linha " + std::to_string(v);
        }
      }
    }
    if (conflitos != e.arestasConflito) return "arestasConflito difere da recontagem";
    if (e.FoSolucao() != emUso + 1000LL * conflitos) return "valor da coloração difere";
    if (e.rascunho.size() < static_cast<std::size_t>(e.colunas.Largura()) ||
        std::any_of(e.rascunho.begin(), e.rascunho.end(), [](auto x) { return x != 0; })) {
      return "linha de rascunho suja ou estreita";
    }
    if (!e.linhas.TudoSujo()) {
      if (std::string diferenca = e.niveis.Verifica(nivel); !diferenca.empty()) return diferenca;
    }
    // The rows listed as written are those that have held an entry (tabuAte above 0, and at or
    // above every entry), each once: a widening copies only them, and the budget holds their
    // pages.
    std::vector<char> escrita(static_cast<std::size_t>(e.numVertice), 0);
    for (int v : e.liberacoes.Escritas()) {
      if (v < 0 || v >= e.numVertice || escrita[v]++) {
        return "linha " + std::to_string(v) + " repetida ou fora da lista tabu";
      }
    }
    for (int v = 0; v < e.numVertice; v++) {
      for (int c = 0; c < e.Tabu().Colunas(); c++) {
        if (e.Tabu().GetE(v, c) > e.linhas[v].tabuAte) return "tabuAte abaixo da lista tabu";
        if (c >= e.corInedita && e.Tabu().GetE(v, c) != 0) {
          return "entrada tabu na cor " + std::to_string(c) + ", que nunca foi usada";
        }
      }
      if ((escrita[v] != 0) != (e.linhas[v].tabuAte != 0)) {
        return "linha " + std::to_string(v) + " da lista tabu" +
               (escrita[v] ? " listada sem entrada" : " com entrada e não listada");
      }
      if (e.linhas[v].tabuAte > e.iterAtual && !e.linhas[v].listada) {
        return "linha " + std::to_string(v) + " com tabu em vigor fora da lista";
      }
      if (e.linhas.TudoSujo() || e.linhas[v].suja) continue;
      // The row's base: its neighbours of its own colour, and whether it is its colour's only
      // holder with none of them.
      const int* const contagem = &recontagem[static_cast<std::size_t>(v) * cores];
      const int proprios = contagem[e.trabalho[v]];
      const unsigned solo = portadores[e.trabalho[v]] == 1 && proprios == 0;
      if (e.linhas[v].solo != solo || e.linhas[v].proprios != static_cast<unsigned>(proprios)) {
        return "base da linha " + std::to_string(v) + " difere da recontagem";
      }
      // Kept exact: a row with a tabu entry in force, or at the top level while every colour is
      // in use.
      const bool exata =
          e.linhas[v].tabuAte > e.iterAtual || (emUso == e.maiorCor && nivel[v] == emUso - 1);
      if (e.Exata(v) != exata) {
        return "linha " + std::to_string(v) + (e.Exata(v) ? "" : " não") + " mantida exata";
      }
      int cor;
      const long long valor = MelhorMovimento(e, v, contagem, portadores, cor);
      const int emCache = valor == LLONG_MAX ? -1 : e.CorDaLinha(v);
      if (valor != e.Valor(v) || (valor != LLONG_MAX && cor != emCache)) {
        return "melhor movimento da linha " + std::to_string(v) + " em cache: cor " +
               std::to_string(emCache) + " valor " + std::to_string(e.Valor(v)) +
               ", recontado: cor " + std::to_string(cor) + " valor " + std::to_string(valor);
      }
    }
    if (e.linhas.TudoSujo()) return "";
    return e.menores.Verifica([&e](int v) { return e.Valor(v); },
                              [&e](int v) { return e.ValorEmZ(v); });
  }

  // The admissible move of v of least value, less the working colouring's, ties to the lowest
  // colour, with its colour in `cor`; LLONG_MAX when v has none. `contagem`: v's neighbours by
  // colour, and `portadores` the holders, of the colours up to corInedita. A move to colour j,
  // neither v's own nor tabu for v (its entry above the iteration), changes the value by 1000
  // for each neighbour holding j less 1000 for each holding v's colour, adds 1 where j has no
  // holder, and takes 1 off where it neither removes nor makes a conflict and v held its colour
  // alone. Colours past corInedita have never been held, nor had an entry: they give the value
  // of corInedita, and come after it.
  template <class Celula>
  static long long MelhorMovimento(const EstadoBuscaDe<Celula>& e, int v, const int* contagem,
                                   const std::vector<int>& portadores, int& cor) {
    const int propria = e.trabalho[v];
    const int antes = contagem[propria];
    long long melhor = LLONG_MAX;
    cor = -1;
    for (int j = 0; j <= e.corInedita && j < e.maiorCor; j++) {
      // A colour beyond the matrix's columns has never had an entry.
      const int entrada = j < e.Tabu().Colunas() ? e.Tabu().GetE(v, j) : 0;
      if (j == propria || entrada > e.iterAtual) continue;
      const int depois = contagem[j];
      long long valor = 1000LL * (depois - antes) + (portadores[j] == 0 ? 1 : 0);
      if (antes == 0 && depois == 0 && portadores[propria] == 1) valor -= 1;
      if (valor < melhor) {
        melhor = valor;
        cor = j;
      }
    }
    return melhor;
  }

  // The slots against the holders recounted: exactly the colours in use have a slot, each its
  // own, and the bits and the lowest colour without holder agree.
  template <class Celula>
  static std::string Slots(const EstadoBuscaDe<Celula>& e, const std::vector<int>& portadores) {
    int usados = 0;
    for (int c = 0; c <= e.corInedita; c++) {
      const int slot = e.colunas.SlotDaCor(c);
      if ((portadores[c] > 0) != (slot >= 0)) return "slot da cor " + std::to_string(c) + " errado";
      // Going back from slot to colour also rules out sharing: if colours 3 and 5 both gave slot
      // 1, its one recorded colour would fail to match one of them.
      if (slot >= 0 && (slot >= e.colunas.SlotsUsados() || e.colunas.CorDoSlot(slot) != c)) {
        return "slot " + std::to_string(slot) + " não é da cor " + std::to_string(c);
      }
      const bool bit = e.portadores.BitSemPortador(c);
      if (bit != (portadores[c] == 0)) return "bit sem portador da cor " + std::to_string(c);
      usados += slot >= 0;
    }
    // Each slot handed out is either held by a colour or listed as free: with SlotsUsados at 6 and
    // four colours in use, two must be listed.
    if (usados + static_cast<int>(e.colunas.SlotsLivres().size()) != e.colunas.SlotsUsados())
      return "slots perdidos";
    for (int slot : e.colunas.SlotsLivres()) {
      if (e.colunas.CorDoSlot(slot) != -1) return "slot livre " + std::to_string(slot) + " com cor";
    }
    // Holders {3, 0, 2, 0} give 1. The last cell has no holder, so the search always finds one.
    const int menor = static_cast<int>(
        std::find_if(portadores.begin(), portadores.end(), [](int p) { return p == 0; }) -
        portadores.begin());
    if (std::min(menor, e.maiorCor) != e.portadores.MenorSemPortador())
      return "menorSemPortador difere";
    return "";
  }
};

template <class Celula>
inline std::string EstadoBuscaDe<Celula>::Verifica() const {
  return RecontaBusca::Estado(*this);
}

#endif
