#ifndef QUILVAR_ESTADOBUSCA_H
#define QUILVAR_ESTADOBUSCA_H

// The incremental state of the tabu search: colour counts, holders, tabu bounds, best moves.
//
// It keeps, over one working colouring, the neighbour colour counts, the holders of each
// colour, the tabu bounds, and a cache of every row's best admissible move, so that an
// iteration costs what its move changes rather than n x maiorCor evaluations.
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
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "AdjacenciaPlana.h"
#include "CacheLinha.h"
#include "ColunasCor.h"
#include "LiberacoesTabu.h"
#include "Matriz.h"
#include "Memoria.h"
#include "MenorPorBlocos.h"
#include "NiveisLinhas.h"
#include "OrcamentoMemoria.h"
#include "Portadores.h"
#include "VarreduraLinha.h"

// Objective value: colours in use + penalidadeConflito per conflicting edge.
inline constexpr int penalidadeConflito = 1000;

// The most distinct neighbours that a vertex may have: a colour's key in a row, 4 x the
// neighbours holding it + 2, must fit in an int.
inline constexpr int maisVizinhosDistintos = (1 << 29) - 1;
static_assert(4LL * maisVizinhosDistintos + parteSemPortador <= INT_MAX);

// One move and its value; vertice -1 and fo INT_MAX when there is no admissible move.
struct Movimento {
  int vertice = -1;
  int cor = -1;
  int fo = INT_MAX;
};

class EstadoBusca {
 private:
  const AdjacenciaPlana* adjacencia;
  OrcamentoMemoria semLimite{SIZE_MAX};  // the budget of a state made without one
  OrcamentoMemoria* orcamento;           // what the widenings of the tables draw on
  int numVertice;
  int maiorCor;
  int corInedita;  // 1 + the highest colour held so far: colours [corInedita,maiorCor) have
                   // never been held
  bool compacto;   // rows are scanned by MelhorDosSlotsCompacto: no vertex has more than
                   // maisVizinhosCompacto neighbours, nor the graph maisCoresCompacto colours

  std::vector<int> trabalho;  // working colouring [0,n)

  ColunasCor colunas;         // the neighbour colour counts by slot
  Portadores portadores;      // the holders of each colour
  LiberacoesTabu liberacoes;  // the tabu matrix, its releases and its rows in force
  int arestasConflito = 0;    // edges whose two ends hold one colour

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
  int iterAtual = 0;  // the iteration of the last selection
  NiveisLinhas niveis;
  MenorPorBlocos menores;  // the least value over the rows
  CacheLinhas linhas;      // the cache of every row, the rows kept exact and those to scan

 public:
  // Bytes per cell of the n x width table of the neighbour colour counts, which is written whole.
  // The tabu matrix beside it comes from zero pages and a row costs memory only once its vertex
  // has moved (LiberacoesTabu::BytesDaLinhaTabu).
  static constexpr std::size_t bytesPorCelula = ColunasCor::bytesPorCelula;

  // What the counts take at `colunas` columns; saturates rather than wraps.
  static std::size_t BytesDasTabelas(int n, int colunas) {
    return ColunasCor::BytesDasTabelas(n, colunas);
  }

  // The width that the tables are made with for a colouring of `cores` colours: those, and an
  // eighth more for the colours that the search brings into use.
  static int LarguraInicial(int cores, int maiorCor) {
    return ColunasCor::LarguraInicial(cores, maiorCor);
  }

  // Every colour of `inicial` lies in [0,cores); the tabu matrix has n rows, all 0, and at
  // least as many columns as the colours of `inicial` reach. The neighbour colour counts are as
  // wide, with colour c in slot c, and take over `celulas` when it is given: the decision cells
  // of the initial colouring, n x that width, already in memory, 1 at (v, inicial[v]) and 0
  // elsewhere. The widenings draw on `doGrafo`, the run's budget, which holds the tables as they
  // are made; without it, on no limit.
  EstadoBusca(const AdjacenciaPlana& plana, int cores, const int* inicial, Matriz& listaTabu,
              CelulasDaColoracao celulas = {}, OrcamentoMemoria* doGrafo = nullptr)
      : adjacencia(&plana),
        orcamento(doGrafo ? doGrafo : &semLimite),
        numVertice(static_cast<int>(plana.inicio.size()) - 1),
        maiorCor(cores),
        corInedita(0),
        compacto(maiorCor <= maisCoresCompacto),
        trabalho(inicial, inicial + numVertice),
        colunas(*orcamento, numVertice, maiorCor, listaTabu.Colunas(), inicial, std::move(celulas)),
        portadores(maiorCor),
        liberacoes(*orcamento, listaTabu, numVertice, maiorCor),
        niveis(numVertice, colunas.Largura()),
        menores(numVertice),
        linhas(numVertice) {
    for (int v = 0; v < numVertice; v++) linhas[v].propria = trabalho[v];
    for (int c : trabalho) corInedita = std::max(corInedita, c + 1);
    for (int v = 0; v < numVertice && compacto; v++) {
      compacto = plana.inicio[v + 1] - plana.inicio[v] <= maisVizinhosCompacto;
    }
    assert(corInedita <= colunas.Largura() && colunas.Largura() <= maiorCor);
    AumentaCores(corInedita);
    portadores.Conta(trabalho);
    colunas.DaSlotsIniciais(corInedita, portadores.Todos());
    if (corInedita <= 256) {
      // The colours as bytes: the neighbours' colours are read anywhere in the array.
      arestasConflito = colunas.ContaVizinhos(
          plana, std::vector<std::uint8_t>(trabalho.begin(), trabalho.end()), corInedita);
    } else {
      arestasConflito = colunas.ContaVizinhos(plana, trabalho, corInedita);
    }
  }

  // For the tests: every row is scanned in two passes, as on a graph with a hub of more than
  // maisVizinhosCompacto neighbours, whatever the graph. Only before the first selection.
  void ForcaDuasPassadas() {
    assert(linhas.TudoSujo());
    compacto = false;
  }
  // Whether rows are scanned in one pass (MelhorDosSlotsCompacto).
  bool UmaPassada() const { return compacto; }

  int NumVertice() const { return numVertice; }
  int MaiorCor() const { return maiorCor; }
  // Slots per row of the neighbour colour counts.
  int Largura() const { return colunas.Largura(); }
  int CorInedita() const { return corInedita; }
  const std::vector<int>& Trabalho() const { return trabalho; }
  // The holders of every colour that may have one: colours from PortadoresCor().size() on
  // have none.
  const std::vector<int>& PortadoresCor() const { return portadores.Todos(); }
  int CoresEmUso() const { return portadores.CoresEmUso(); }
  // The objective value of the working colouring.
  // In 64 bits: the conflicting edges of a colouring made by hand may number past what an int
  // holds at 1000 each.
  long long FoSolucao() const {
    return CoresEmUso() + static_cast<long long>(penalidadeConflito) * arestasConflito;
  }

  // The value of the working colouring after giving `vertice` the colour `cor`, `cor` in
  // [0,maiorCor); reduzCor is 1 when the move takes the vertex's colour out of use without
  // touching a conflict. A value beyond an int is given as the nearest int.
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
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

  // The admissible move of least value in iteration iter: not the vertex's present colour, not
  // tabu. Ties go to the lowest vertex, then the lowest colour. iter never decreases from one
  // call to the next. A value beyond an int, which no best move reaches in practice, is given
  // as INT_MAX - 1.
  Movimento MelhorMovimento(int iter) {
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

  // The move of iteration `iter` with tenure t: the colour that the vertex leaves is tabu for it
  // in iterations iter+1 to iter+t-1 and admissible again from iter+t. The move changes the
  // vertex's colour, to one in [0,maiorCor).
  void FazMovimento(int vertice, int novaCor, int iter, int t) {
    assert(vertice >= 0 && vertice < numVertice);
    assert(novaCor >= 0 && novaCor < maiorCor && novaCor != trabalho[vertice]);
    assert(iter >= 1 && t >= 0);
    const int velhaCor = trabalho[vertice];
    if (linhas[vertice].tabuAte == 0) liberacoes.PrimeiraEntrada();
    Tabu().SetE(vertice, velhaCor, iter + t);
    linhas[vertice].tabuAte = std::max(linhas[vertice].tabuAte, iter + t);
    if (iter + t > iterAtual) liberacoes.Agenda({iter + t, vertice, velhaCor});
    if (linhas[vertice].tabuAte > iterAtual && !linhas[vertice].listada) {
      linhas[vertice].listada = 1;
      liberacoes.Linhas().push_back(vertice);
    }
    MudaCor(vertice, novaCor);
  }

  // Recounts everything from the working colouring and the adjacency and compares it with the
  // incremental state, the cache of every row that is not waiting for a scan included. Returns
  // "" when all agree, else the first difference (VerificaBusca.h).
  std::string Verifica() const;

 private:
  friend struct RecontaBusca;

  Matriz& Tabu() { return liberacoes.Tabu(); }
  const Matriz& Tabu() const { return liberacoes.Tabu(); }

  int* Linha(int v) { return colunas.Linha(v); }
  const int* Linha(int v) const { return colunas.Linha(v); }

  bool TemPortador(int cor) const { return portadores.TemPortador(cor); }

  // The slot of colour `cor`, -1 for a colour without holder.
  int SlotDe(int cor) const { return colunas.SlotDe(cor); }
  // Neighbours of v holding colour `cor`: 0 for a colour without holder, which has no slot.
  int ContagemDe(int v, int cor) const {
    const int slot = SlotDe(cor);
    return slot < 0 ? 0 : Linha(v)[slot];
  }

  // 1 when v is its colour's only holder and no neighbour shares its colour.
  int Solo(int v) const {
    const int atual = trabalho[v];
    return (Linha(v)[colunas.SlotDaCor(atual)] == 0 && portadores.De(atual) == 1) ? 1 : 0;
  }

  // Keys fit in an int: no vertex has more than maisVizinhosDistintos neighbours.
  int Chave(int v, int cor, int solo) const {
    const int slot = SlotDe(cor);
    return slot < 0 ? ChaveCor(0, parteSemPortador, solo)
                    : ChaveCor(Linha(v)[slot], parteEmUso, solo);
  }

  // The value less the working value of v's move with key `chave`.
  long long PontuacaoDaChave(int v, int chave) const {
    return ValorDaChaveNaLinha(chave, Linha(v)[colunas.SlotDaCor(trabalho[v])]);
  }

  // The value less the working value of a move of key `chave` in a row with `proprios`
  // neighbours holding its vertex's colour; LLONG_MAX for no move (INT_MAX).
  static long long ValorDaChaveNaLinha(int chave, int proprios) {
    if (chave == INT_MAX) return LLONG_MAX;
    return penalidadeConflito * (static_cast<long long>(chave >> 2) - proprios) + (chave & 3) - 1;
  }

  // The lowest colour from `cor` on that has no holder; maiorCor when there is none.
  int ProximaSemPortador(int cor) const { return portadores.ProximaSemPortador(cor); }

  // The lowest colour from `cor` on without holder that a row's vertex may take in iteration
  // iter, tabuLinha being its tabu row when an entry of it is in force; -1 when there is none.
  // Colours from corInedita on are never tabu, so the walk passes at most the entries in force.
  int SemPortadorPara(int cor, const int* tabuLinha, int iter) const {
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
  long long ValorDaLinha(int v, const int* tabuLinha, int iter, int& cor, int& chave) const {
    const int* linha = Linha(v);
    const int proprio = colunas.SlotDaCor(trabalho[v]);
    const int solo = Solo(v);
    chave = compacto ? MelhorDosSlotsCompacto(linha, colunas.CoresDosSlots(), colunas.SlotsUsados(),
                                              proprio, solo, tabuLinha, iter, cor)
                     : MelhorDosSlots(linha, colunas.CoresDosSlots(), colunas.SlotsUsados(),
                                      proprio, solo, tabuLinha, iter, cor);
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
    return PontuacaoDaChave(v, chave);
  }

  // The tabu row of v when an entry of it is in force in iterAtual, else null: most rows have
  // none, and are scanned without reading the tabu matrix.
  const int* MascaraTabu(int v) const {
    return linhas[v].tabuAte > iterAtual ? Tabu().Linha(v) : nullptr;
  }

  bool Admissivel(int v, int cor) const {
    return linhas[v].tabuAte <= iterAtual || Tabu().GetE(v, cor) <= iterAtual;
  }

  // Brings row v up to date: its base, its class, and, when the row is to be kept exact, its
  // best move by a scan.
  void EscaneiaLinha(int v) {
    linhas[v].solo = static_cast<char>(Solo(v));
    linhas[v].proprios = Linha(v)[colunas.SlotDaCor(trabalho[v])];
    FazExata(v, PrecisaExata(v));
    if (Exata(v)) {
      int cor, chave;
      ValorDaLinha(v, MascaraTabu(v), iterAtual, cor, chave);
      linhas[v].melhorCor = cor;
      linhas[v].chave = chave;
    }
    menores.Suja(v);
  }

  bool Exata(int v) const { return linhas.Exata(v); }
  void FazExata(int v, bool exata) { linhas.FazExata(v, exata); }

  // Whether row v is kept exact: it has a tabu entry in force, or it is in class L, which only a
  // colouring with every colour in use has.
  bool PrecisaExata(int v) const {
    return linhas[v].tabuAte > iterAtual ||
           (CoresEmUso() == maiorCor && niveis.Nivel(v) == CoresEmUso() - 1);
  }

  // The value of row v's best move less the working value, as its cache stands.
  long long Valor(int v) const {
    return ValorEmZ(v) + (!Exata(v) && niveis.Nivel(v) >= CoresEmUso() - 1 ? 1 : 0);
  }

  // The same as if the row were in class Z unless it is kept exact: its base, the value of a
  // move into a colour in use that none of its neighbours holds.
  long long ValorEmZ(int v) const {
    const CacheLinha& linha = linhas[v];
    if (Exata(v)) return ValorDaChaveNaLinha(linha.chave, linha.proprios);
    return -penalidadeConflito * static_cast<long long>(linha.proprios) - linha.solo;
  }

  // The colour of row v's best move, as its cache stands, when the row has one.
  int CorDaLinha(int v) const {
    if (Exata(v)) return linhas[v].melhorCor;
    if (niveis.Nivel(v) < CoresEmUso() - 1) {
      return MenorCorLivreDosVizinhos(Linha(v), colunas.CoresDosSlots(), colunas.SlotsUsados(),
                                      trabalho[v]);
    }
    return portadores.MenorSemPortador();
  }

  // The distinct colours of v's neighbours, its own left out.
  int ContaNivel(int v) const {
    const int* linha = Linha(v);
    int nivel = 0;
    for (int s = 0; s < colunas.SlotsUsados(); s++) nivel += linha[s] > 0;
    return nivel - (linha[colunas.SlotDaCor(trabalho[v])] > 0);
  }

  // The rows whose tabu entries have all ended leave the list of those in force, and those that no
  // longer need it are no longer kept exact.
  void DescartaTabusVencidos() {
    std::size_t mantidas = 0;
    for (int v : liberacoes.Linhas()) {
      if (linhas[v].tabuAte > iterAtual) {
        liberacoes.Linhas()[mantidas++] = v;
        continue;
      }
      linhas[v].listada = 0;
      if (!linhas.TudoSujo() && !linhas[v].suja && Exata(v) && !PrecisaExata(v)) {
        FazExata(v, false);
        menores.Suja(v);
      }
    }
    liberacoes.Linhas().resize(mantidas);
  }

  // Colour `cor`, admissible and not v's own, whose key fell or which became admissible: it
  // replaces the cached best of v's row, which is not waiting for a scan, when it is better,
  // or as good and lower.
  void ConsideraCor(int v, int cor) { ConsideraChave(v, cor, Chave(v, cor, linhas[v].solo)); }

  // The same for a colour whose key is known. Within a row values differ as keys do.
  __attribute__((always_inline)) void ConsideraChave(int v, int cor, int chave) {
    const int atual = linhas[v].chave;
    if (chave < atual || (chave == atual && cor < linhas[v].melhorCor)) {
      menores.Suja(v);
      linhas[v].melhorCor = cor;
      linhas[v].chave = chave;
    }
  }

  void MarcaSuja(int v) {
    if (linhas.MarcaSuja(v)) menores.Suja(v);
  }

  void AtualizaCache() {
    if (linhas.TudoSujo()) {
      for (int v = 0; v < numVertice; v++) {
        niveis.Muda(v, ContaNivel(v));
        EscaneiaLinha(v);
      }
    } else {
      for (int v : linhas.Sujas()) EscaneiaLinha(v);
    }
    linhas.Escaneadas();
  }

  // Colours up to `inedita` have been held, or are about to be: the per-colour arrays reach
  // it, and the tabu matrix has a column for every colour held.
  void AumentaCores(int inedita) {
    corInedita = inedita;
    const std::size_t cores = static_cast<std::size_t>(corInedita) + 1;
    portadores.Aumenta(cores);
    colunas.AumentaCores(cores);
    liberacoes.Alarga(corInedita, [this](int v) { return linhas[v].tabuAte == 0; });
  }

  // Gives `vertice` the colour `novaCor`, in O(degree), and brings the cache of the rows whose
  // counts changed up to date or marks them for a scan. Each neighbour's row is weighed as its
  // counts change, in one walk; a colour that loses its last holder gives its slot back after
  // the walk, when the slot's counts are all 0.
  void MudaCor(int vertice, int novaCor) {
    if (novaCor >= corInedita) AumentaCores(novaCor + 1);
    const int velhaCor = trabalho[vertice];
    const bool estreou = portadores.De(novaCor) == 0;
    const bool esvaziou = portadores.De(velhaCor) == 1;
    if (estreou && colunas.DaSlot(novaCor)) niveis.Alarga(colunas.Largura());
    const int velho = colunas.SlotDaCor(velhaCor), novo = colunas.SlotDaCor(novaCor);
    arestasConflito += Linha(vertice)[novo] - Linha(vertice)[velho];
    portadores.Muda(vertice, velhaCor, novaCor);
    trabalho[vertice] = novaCor;
    linhas[vertice].propria = novaCor;
    const bool emDia = !linhas.TudoSujo();  // the cache is kept; else every row is scanned anyway
    if (emDia) {
      // A colour whose holders fall to one or rise from one changes only that holder's row.
      if (portadores.De(velhaCor) == 1) MarcaSuja(static_cast<int>(portadores.Soma(velhaCor)));
      if (portadores.De(novaCor) == 2) {
        MarcaSuja(static_cast<int>(portadores.Soma(novaCor) - vertice));
      }
      MarcaSuja(vertice);
      // The mover's own colour, left out of its level, is now novaCor; its counts stay.
      niveis.Muda(vertice,
                  niveis.Nivel(vertice) + (Linha(vertice)[velho] > 0) - (Linha(vertice)[novo] > 0));
    }
    const bool todas = esvaziou || estreou;  // every row's keys change, not only the neighbours'
    if (esvaziou != estreou) menores.NovaEpoca();  // k changes
    const int parteVelha =
        esvaziou ? parteSemPortador : parteEmUso;  // velhaCor's part of a key after it
    // Class L is possible, now or until this move: a neighbour may enter it or leave it.
    const bool classeL = CoresEmUso() == maiorCor || (esvaziou && CoresEmUso() + 1 == maiorCor);
    const std::size_t fim = adjacencia->inicio[vertice + 1];
    // The rows of the neighbours lie anywhere in the table: each is fetched a few neighbours
    // ahead of its update.
    constexpr std::size_t adiante = 8;
    for (std::size_t k = adjacencia->inicio[vertice]; k < fim; k++) {
      if (k + adiante < fim) {
        const int* proxima = Linha(adjacencia->vizinhos[k + adiante]);
        __builtin_prefetch(proxima + velho, 1);
        __builtin_prefetch(proxima + novo, 1);
      }
      const int w = adjacencia->vizinhos[k];
      int* deW = Linha(w);
      deW[velho]--;
      deW[novo]++;
      if (!emDia) continue;
      const int propria = trabalho[w];
      const int muda =
          (deW[novo] == 1 && propria != novaCor) - (deW[velho] == 0 && propria != velhaCor);
      if (muda != 0) {
        // The value follows the level only across the top level, k - 1. A row that stays at
        // the top while k falls is in the top level's group, which is marked below.
        const int antes = niveis.Nivel(w);
        niveis.Muda(w, antes + muda);
        if ((antes >= CoresEmUso() - 1) != (antes + muda >= CoresEmUso() - 1)) menores.Suja(w);
      }
      const bool exata = Exata(w);
      if (exata) {
        AtualizaVizinho(w, velhaCor, novaCor, estreou, deW[velho], parteVelha);
      } else if (propria == velhaCor || propria == novaCor) {
        MarcaSuja(w);
      }
      if (classeL && !linhas[w].suja && Exata(w) != PrecisaExata(w)) MarcaSuja(w);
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
  __attribute__((always_inline)) void AtualizaVizinho(int w, int velhaCor, int novaCor,
                                                      bool estreou, int vizinhosVelha,
                                                      int parteVelha) {
    if (linhas[w].suja) return;
    const int atual = linhas[w].propria;
    if (atual == velhaCor || atual == novaCor) {
      MarcaSuja(w);
      return;
    }
    if (linhas[w].melhorCor == novaCor) {
      const int seguinte = estreou ? SemPortadorPara(novaCor + 1, MascaraTabu(w), iterAtual) : -1;
      if (seguinte < 0) {
        MarcaSuja(w);
        return;
      }
      linhas[w].melhorCor = seguinte;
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
  void AtualizaLinhasTabu(int vertice, int esvaziou, int estreou) {
    const int* const vizinhos = adjacencia->vizinhos.data();
    const int* const de = vizinhos + adjacencia->inicio[vertice];
    const int* const ate = vizinhos + adjacencia->inicio[vertice + 1];
    for (int w : liberacoes.Linhas()) {
      const CacheLinha& linha = linhas[w];
      if (linha.suja || !Exata(w) || linha.propria == estreou || w == vertice ||
          std::binary_search(de, ate, w)) {
        continue;
      }
      if (linha.melhorCor == esvaziou) {
        MarcaSuja(w);
      } else if (estreou >= 0 && Admissivel(w, estreou)) {
        ConsideraChave(w, estreou, ChaveCor(0, parteEmUso, linhas[w].solo));
      }
    }
  }
};

#include "VerificaBusca.h"

#endif
