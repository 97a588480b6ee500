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
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "AdjacenciaPlana.h"
#include "Matriz.h"
#include "Memoria.h"
#include "MenorPorBlocos.h"
#include "NiveisLinhas.h"
#include "OrcamentoMemoria.h"
#include "VarreduraLinha.h"

// The kernel's page, the least that a first write to zeroed memory costs.
inline constexpr std::size_t paginaPequena = 4096;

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
  Matriz* tabu;  // first iteration in which v may take colour c again, at (v, c); -1 (outside)
                 // for a colour never held
  int numVertice;
  int maiorCor;
  std::size_t linhasTabuEscritas = 0;  // rows of the tabu matrix that hold an entry, as counted
                                       // in the budget
  int corInedita;  // 1 + the highest colour held so far: colours [corInedita,maiorCor) have
                   // never been held
  bool compacto;   // rows are scanned by MelhorDosSlotsCompacto: no vertex has more than
                   // maisVizinhosCompacto neighbours, nor the graph maisCoresCompacto colours

  std::vector<int> trabalho;  // working colouring [0,n)

  int largura;                    // slots per row of vizinhosNoSlot
  CelulasZeradas vizinhosNoSlot;  // neighbours of v holding the colour of slot s, at
                                  // v*largura+s; all 0 in a free slot
  std::vector<int> corDoSlot;     // colour of slot s, -1 while free [0,largura)
  std::vector<int> slotsLivres;   // the free slots below slotsUsados
  int slotsUsados = 0;            // slots [slotsUsados,largura) have never held a colour
  std::vector<int> slotDaCor;     // slot of colour c, -1 while c has no holder [0,corInedita]

  std::vector<int> portadoresCor;          // vertices holding colour c [0,corInedita]
  std::vector<long long> somaPortadores;   // sum of the holders of c: the holder when only one
                                           // [0,corInedita]
  std::vector<std::uint64_t> semPortador;  // bit c set when colour c has no holder
                                           // [0,corInedita]
  int menorSemPortador = 0;                // the lowest colour without holder; maiorCor if none
  int coresEmUso = 0;                      // colours with at least one holder
  int arestasConflito = 0;                 // edges whose two ends hold one colour

  // A tabu entry's colour becomes admissible again in the entry's iteration; each entry made is
  // kept here until then, when it is weighed against its row's cached best.
  struct Liberacao {
    int iter;
    int vertice;
    int cor;
    bool operator>(const Liberacao& outra) const { return iter > outra.iter; }
  };
  std::priority_queue<Liberacao, std::vector<Liberacao>, std::greater<Liberacao>> liberacoes;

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
  // The other rows, with an entry in force (at most 48, in linhasTabu) or in class L, are kept
  // exact: their best move's colour and key in CacheLinha, brought up to date move by move;
  // those of the tabu rows also when a colour comes into use or leaves it. A row's value
  // follows from its key and its own conflicts, both in its cache.
  int iterAtual = 0;  // the iteration of the last selection
  NiveisLinhas niveis;
  MenorPorBlocos menores;       // the least value over the rows
  std::vector<int> linhasTabu;  // the rows with a tabu entry in force

  // What a move reads of each of its exact neighbours' rows, and what a selection reads of every
  // row of a block, kept together: one line of memory for each row costs far less than one for
  // each field, as in arrays of their own, which the rows of counts that a move also touches
  // push out of the nearest cache.
  struct CacheLinha {
    int melhorCor = -1;   // the cached best move's colour, -1 for no admissible move
    int chave = INT_MAX;  // the key of that move, INT_MAX for none
    int tabuAte = 0;      // >= every entry of the row of the tabu matrix; 0 while it has none
    int propria = 0;      // the vertex's colour in the working colouring, as in trabalho
    int proprios = 0;     // the neighbours holding the vertex's colour, at the last scan
    char solo = 0;        // Solo(v) when the row was last scanned: it changes only with a
                          // change that marks the row for a scan
    char suja = 0;        // 1 when v is in sujas
    char listada = 0;     // 1 when v is in linhasTabu
  };
  std::vector<CacheLinha> linhas;  // [0,n)
  // Bit v set when the move in linhas[v] is kept exact: the row has a tabu entry in force, or
  // is in class L. Apart from the rest of the cache, so that the walk over a hub's many
  // neighbours, most of them not exact, reads one bit and the colour of each.
  std::vector<std::uint64_t> exatas;  // [0,ceil(n/64))
  std::vector<int> sujas;             // rows whose cache must be scanned again before a selection
  bool tudoSujo = true;               // no row has been scanned yet

 public:
  // Bytes per cell of the n x width table of the neighbour colour counts, which is written whole.
  // The tabu matrix beside it comes from zero pages and a row costs memory only once its vertex
  // has moved (BytesDaLinhaTabu).
  static constexpr std::size_t bytesPorCelula = sizeof(int);

  // What the counts take at `colunas` columns; saturates rather than wraps.
  static std::size_t BytesDasTabelas(int n, int colunas) {
    return ProdutoSaturado(
        ProdutoSaturado(static_cast<std::size_t>(n), static_cast<std::size_t>(colunas)),
        bytesPorCelula);
  }

  // What a row of the tabu matrix of `colunas` columns may cost once written: the pages that it
  // lies across, at most one more than its bytes fill.
  static std::size_t BytesDaLinhaTabu(int colunas) {
    const std::size_t bytes = static_cast<std::size_t>(colunas) * sizeof(int);
    return (bytes + paginaPequena - 1) / paginaPequena * paginaPequena + paginaPequena;
  }

  // The width that the tables are made with for a colouring of `cores` colours: those, and an
  // eighth more for the colours that the search brings into use.
  static int LarguraInicial(int cores, int maiorCor) {
    return std::max(cores, std::min(maiorCor, cores + cores / 8 + 2));
  }

  // Every colour of `inicial` lies in [0,cores); the tabu matrix has n rows, all 0, and at
  // least as many columns as the colours of `inicial` reach. The neighbour colour counts are as
  // wide, with colour c in slot c, and take over `celulas` when it is given: the decision cells
  // of the initial colouring, n x that width, already in memory, 1 at (v, inicial[v]) and 0
  // elsewhere. The widenings draw on `doGrafo`, the run's budget, which holds the tables as they
  // are made; without it, on no limit.
  EstadoBusca(const AdjacenciaPlana& plana, int cores, const int* inicial, Matriz& listaTabu,
              CelulasZeradas celulas = {}, OrcamentoMemoria* doGrafo = nullptr)
      : adjacencia(&plana),
        orcamento(doGrafo ? doGrafo : &semLimite),
        tabu(&listaTabu),
        numVertice(static_cast<int>(plana.inicio.size()) - 1),
        maiorCor(cores),
        corInedita(0),
        compacto(maiorCor <= maisCoresCompacto),
        trabalho(inicial, inicial + numVertice),
        largura(listaTabu.Colunas()),
        vizinhosNoSlot(std::move(celulas)),
        niveis(numVertice, largura),
        menores(numVertice),
        linhas(static_cast<std::size_t>(numVertice)),
        exatas((static_cast<std::size_t>(numVertice) + 63) / 64, 0) {
    for (int v = 0; v < numVertice; v++) linhas[v].propria = trabalho[v];
    for (int c : trabalho) corInedita = std::max(corInedita, c + 1);
    for (int v = 0; v < numVertice && compacto; v++) {
      compacto = plana.inicio[v + 1] - plana.inicio[v] <= maisVizinhosCompacto;
    }
    assert(corInedita <= largura && largura <= maiorCor);
    const std::size_t celulasDaLargura = static_cast<std::size_t>(numVertice) * largura;
    if (vizinhosNoSlot.size() == celulasDaLargura) {
      for (int v = 0; v < numVertice; v++) Linha(v)[trabalho[v]] = 0;
    } else {
      vizinhosNoSlot.assign(celulasDaLargura, 0);
    }
    AumentaCores(corInedita);
    for (int v = 0; v < numVertice; v++) {
      portadoresCor[trabalho[v]]++;
      somaPortadores[trabalho[v]] += v;
    }
    corDoSlot.assign(largura, -1);
    slotsUsados = corInedita;
    for (int c = corInedita - 1; c >= 0; c--) {
      if (portadoresCor[c] > 0) {
        slotDaCor[c] = c;
        corDoSlot[c] = c;
        coresEmUso++;
        Desmarca(c);
      } else {
        slotsLivres.push_back(c);
      }
    }
    menorSemPortador = ProximaSemPortador(0);
    if (corInedita <= 256) {
      // The colours as bytes: the neighbours' colours are read anywhere in the array.
      ContaVizinhos(std::vector<std::uint8_t>(trabalho.begin(), trabalho.end()));
    } else {
      ContaVizinhos(trabalho);
    }
  }

  // For the tests: every row is scanned in two passes, as on a graph with a hub of more than
  // maisVizinhosCompacto neighbours, whatever the graph. Only before the first selection.
  void ForcaDuasPassadas() {
    assert(tudoSujo);
    compacto = false;
  }
  // Whether rows are scanned in one pass (MelhorDosSlotsCompacto).
  bool UmaPassada() const { return compacto; }

  int NumVertice() const { return numVertice; }
  int MaiorCor() const { return maiorCor; }
  // Slots per row of the neighbour colour counts.
  int Largura() const { return largura; }
  int CorInedita() const { return corInedita; }
  const std::vector<int>& Trabalho() const { return trabalho; }
  // The holders of every colour that may have one: colours from PortadoresCor().size() on
  // have none.
  const std::vector<int>& PortadoresCor() const { return portadoresCor; }
  int CoresEmUso() const { return coresEmUso; }
  // The objective value of the working colouring.
  // In 64 bits: the conflicting edges of a colouring made by hand may number past what an int
  // holds at 1000 each.
  long long FoSolucao() const {
    return coresEmUso + static_cast<long long>(penalidadeConflito) * arestasConflito;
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
    reduzCor = (conflitoAntes == 0 && conflitoDepois == 0 && portadoresCor[atual] == 1) ? 1 : 0;
    if (reduzCor == 1) foVizinho -= 1;
    return static_cast<int>(std::clamp<long long>(foVizinho, INT_MIN, INT_MAX));
  }

  // The admissible move of least value in iteration iter: not the vertex's present colour, not
  // tabu. Ties go to the lowest vertex, then the lowest colour. iter never decreases from one
  // call to the next. A value beyond an int, which no best move reaches in practice, is given
  // as INT_MAX - 1.
  Movimento MelhorMovimento(int iter) {
    iterAtual = std::max(iterAtual, iter);
    while (!liberacoes.empty() && liberacoes.top().iter <= iterAtual) {
      const Liberacao l = liberacoes.top();
      liberacoes.pop();
      if (!tudoSujo && Exata(l.vertice) && !linhas[l.vertice].suja &&
          l.cor != trabalho[l.vertice] && tabu->GetE(l.vertice, l.cor) <= iterAtual) {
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
    if (linhas[vertice].tabuAte == 0) {
      // The row's first entry: its pages are weighed before it is written.
      orcamento->Toma(BytesDaLinhaTabu(tabu->Colunas()),
                      "a lista tabu de " + std::to_string(numVertice) + " vértices e " +
                          std::to_string(tabu->Colunas()) + " cores");
      linhasTabuEscritas++;
    }
    tabu->SetE(vertice, velhaCor, iter + t);
    linhas[vertice].tabuAte = std::max(linhas[vertice].tabuAte, iter + t);
    if (iter + t > iterAtual) liberacoes.push({iter + t, vertice, velhaCor});
    if (linhas[vertice].tabuAte > iterAtual && !linhas[vertice].listada) {
      linhas[vertice].listada = 1;
      linhasTabu.push_back(vertice);
    }
    MudaCor(vertice, novaCor);
  }

  // Recounts everything from the working colouring and the adjacency and compares it with the
  // incremental state, the cache of every row that is not waiting for a scan included. Returns
  // "" when all agree, else the first difference.
  std::string Verifica() const {
    int maisAlta = -1;
    for (int c : trabalho) maisAlta = std::max(maisAlta, c);
    if (maisAlta >= corInedita) return "cor " + std::to_string(maisAlta) + " além de corInedita";
    if (tabu->Colunas() < corInedita || tabu->Colunas() > maiorCor) return "lista tabu estreita";
    const std::size_t cores = static_cast<std::size_t>(corInedita) + 1;
    std::vector<int> portadores(cores, 0);
    std::vector<long long> soma(cores, 0);
    for (int v = 0; v < numVertice; v++) {
      portadores[trabalho[v]]++;
      soma[trabalho[v]] += v;
    }
    if (portadores != portadoresCor) return "portadoresCor difere da recontagem";
    if (soma != somaPortadores) return "somaPortadores difere da recontagem";
    if (std::count_if(portadores.begin(), portadores.end(), [](int p) { return p > 0; }) !=
        coresEmUso) {
      return "coresEmUso difere da recontagem";
    }
    if (std::string slots = VerificaSlots(portadores); !slots.empty()) return slots;
    int conflitos = 0;
    std::vector<int> contagem(cores);
    std::vector<int> nivel(numVertice);
    for (int v = 0; v < numVertice; v++) {
      std::fill(contagem.begin(), contagem.end(), 0);
      for (std::size_t k = adjacencia->inicio[v]; k < adjacencia->inicio[v + 1]; k++) {
        const int w = adjacencia->vizinhos[k];
        contagem[trabalho[w]]++;
        if (w > v && trabalho[v] == trabalho[w]) conflitos++;
      }
      for (std::size_t c = 0; c < cores; c++) {
        nivel[v] += contagem[c] > 0 && static_cast<int>(c) != trabalho[v];
      }
      for (int c = 0; c < corInedita; c++) {
        if (ContagemDe(v, c) != contagem[c]) {
          return "vizinhos de " + std::to_string(v) + " com a cor " + std::to_string(c) + ": " +
                 std::to_string(ContagemDe(v, c)) + ", recontado " + std::to_string(contagem[c]);
        }
      }
      for (int s = 0; s < largura; s++) {
        if (corDoSlot[s] < 0 && Linha(v)[s] != 0) {
          return "slot livre " + std::to_string(s) + " com contagem na linha " + std::to_string(v);
        }
      }
    }
    if (conflitos != arestasConflito) return "arestasConflito difere da recontagem";
    if (!tudoSujo) {
      if (std::string diferenca = niveis.Verifica(nivel); !diferenca.empty()) return diferenca;
    }
    for (int v = 0; v < numVertice; v++) {
      for (int c = 0; c < tabu->Colunas(); c++) {
        if (tabu->GetE(v, c) > linhas[v].tabuAte) return "tabuAte abaixo da lista tabu";
        if (c >= corInedita && tabu->GetE(v, c) != 0) {
          return "entrada tabu na cor " + std::to_string(c) + ", que nunca foi usada";
        }
      }
      if (linhas[v].propria != trabalho[v]) {
        return "cor de " + std::to_string(v) + " na cache difere de trabalho";
      }
      if (linhas[v].tabuAte > iterAtual && !linhas[v].listada) {
        return "linha " + std::to_string(v) + " com tabu em vigor fora da lista";
      }
      if (tudoSujo || linhas[v].suja) continue;
      if (linhas[v].solo != Solo(v) || linhas[v].proprios != Linha(v)[slotDaCor[trabalho[v]]]) {
        return "base da linha " + std::to_string(v) + " difere da recontagem";
      }
      if (Exata(v) != PrecisaExata(v)) {
        return "linha " + std::to_string(v) + (Exata(v) ? "" : " não") + " mantida exata";
      }
      int cor, chave;
      const long long valor = ValorDaLinha(v, MascaraTabu(v), iterAtual, cor, chave);
      const int emCache = valor == LLONG_MAX ? -1 : CorDaLinha(v);
      if (valor != Valor(v) || (valor != LLONG_MAX && cor != emCache) ||
          (Exata(v) && valor != LLONG_MAX && linhas[v].chave != chave)) {
        return "melhor movimento da linha " + std::to_string(v) + " em cache: cor " +
               std::to_string(emCache) + " valor " + std::to_string(Valor(v)) +
               ", reescaneada: cor " + std::to_string(cor) + " valor " + std::to_string(valor);
      }
    }
    if (tudoSujo) return "";
    return menores.Verifica([this](int v) { return Valor(v); },
                            [this](int v) { return ValorEmZ(v); });
  }

 private:
  // The neighbour colour counts and the conflicts of the working colouring `cores`, colour c
  // in slot c.
  // The neighbours' colours are read anywhere in `cores`: in a large graph each is fetched a
  // few members ahead, across the ends of the rows. A row at least as long as the colours is
  // counted in `copias` partial counts, member k into copy k % copias, and summed: one count
  // raised again and again would have each increment wait for the one before it. Each
  // conflicting edge is counted at both ends.
  template <class Cores>
  void ContaVizinhos(const Cores& cores) {
    constexpr std::size_t adiante = 16;
    constexpr std::size_t copias = 4;
    const bool buscaAdiante = cores.size() >= (std::size_t{1} << 18);
    const std::size_t membros = adjacencia->vizinhos.size();
    const int* const vizinhos = adjacencia->vizinhos.data();
    const std::size_t colunas = static_cast<std::size_t>(corInedita);
    std::vector<int> parciais(copias * colunas);
    long long pontasEmConflito = 0;
    for (int v = 0; v < numVertice; v++) {
      int* linha = Linha(v);
      const std::size_t de = adjacencia->inicio[v], ate = adjacencia->inicio[v + 1];
      if (buscaAdiante || ate - de < colunas) {
        for (std::size_t k = de; k < ate; k++) {
          if (buscaAdiante && k + adiante < membros) {
            __builtin_prefetch(&cores[vizinhos[k + adiante]]);
          }
          linha[cores[vizinhos[k]]]++;
        }
      } else {
        std::fill(parciais.begin(), parciais.end(), 0);
        std::size_t k = de;
        for (; k + copias <= ate; k += copias) {
          for (std::size_t j = 0; j < copias; j++) parciais[j * colunas + cores[vizinhos[k + j]]]++;
        }
        for (; k < ate; k++) linha[cores[vizinhos[k]]]++;
        for (std::size_t c = 0; c < colunas; c++) {
          for (std::size_t j = 0; j < copias; j++) linha[c] += parciais[j * colunas + c];
        }
      }
      pontasEmConflito += linha[cores[v]];
    }
    arestasConflito = static_cast<int>(pontasEmConflito / 2);
  }

  int* Linha(int v) { return &vizinhosNoSlot[static_cast<std::size_t>(v) * largura]; }
  const int* Linha(int v) const { return &vizinhosNoSlot[static_cast<std::size_t>(v) * largura]; }

  bool TemPortador(int cor) const {
    return cor < static_cast<int>(portadoresCor.size()) && portadoresCor[cor] > 0;
  }

  // The slot of colour `cor`, -1 for a colour without holder.
  int SlotDe(int cor) const {
    return cor < static_cast<int>(slotDaCor.size()) ? slotDaCor[cor] : -1;
  }

  // Neighbours of v holding colour `cor`: 0 for a colour without holder, which has no slot.
  int ContagemDe(int v, int cor) const {
    const int slot = SlotDe(cor);
    return slot < 0 ? 0 : Linha(v)[slot];
  }

  // 1 when v is its colour's only holder and no neighbour shares its colour.
  int Solo(int v) const {
    const int atual = trabalho[v];
    return (Linha(v)[slotDaCor[atual]] == 0 && portadoresCor[atual] == 1) ? 1 : 0;
  }

  // Keys fit in an int: no vertex has more than maisVizinhosDistintos neighbours.
  int Chave(int v, int cor, int solo) const {
    const int slot = SlotDe(cor);
    return slot < 0 ? ChaveCor(0, parteSemPortador, solo)
                    : ChaveCor(Linha(v)[slot], parteEmUso, solo);
  }

  // The value less the working value of v's move with key `chave`.
  long long PontuacaoDaChave(int v, int chave) const {
    return ValorDaChaveNaLinha(chave, Linha(v)[slotDaCor[trabalho[v]]]);
  }

  // The value less the working value of a move of key `chave` in a row with `proprios`
  // neighbours holding its vertex's colour; LLONG_MAX for no move (INT_MAX).
  static long long ValorDaChaveNaLinha(int chave, int proprios) {
    if (chave == INT_MAX) return LLONG_MAX;
    return penalidadeConflito * (static_cast<long long>(chave >> 2) - proprios) + (chave & 3) - 1;
  }

  // The lowest colour from `cor` on that has no holder; maiorCor when there is none.
  int ProximaSemPortador(int cor) const {
    std::size_t palavra = static_cast<std::size_t>(cor) / 64;
    if (palavra >= semPortador.size()) return maiorCor;
    std::uint64_t bits = semPortador[palavra] & (~std::uint64_t{0} << (cor % 64));
    while (bits == 0) {
      if (++palavra == semPortador.size()) return maiorCor;
      bits = semPortador[palavra];
    }
    return std::min(maiorCor, static_cast<int>(palavra * 64) + __builtin_ctzll(bits));
  }

  // The lowest colour from `cor` on without holder that a row's vertex may take in iteration
  // iter, tabuLinha being its tabu row when an entry of it is in force; -1 when there is none.
  // Colours from corInedita on are never tabu, so the walk passes at most the entries in force.
  int SemPortadorPara(int cor, const int* tabuLinha, int iter) const {
    int c = cor <= menorSemPortador ? menorSemPortador : ProximaSemPortador(cor);
    if (tabuLinha != nullptr) {
      while (c < maiorCor && c < tabu->Colunas() && tabuLinha[c] > iter) {
        c = ProximaSemPortador(c + 1);
      }
    }
    return c < maiorCor ? c : -1;
  }

  // The best move of row v: its value less the working value (LLONG_MAX for none), its colour
  // and its key. With tabuLinha, the tabu colours of iteration iter are left out.
  long long ValorDaLinha(int v, const int* tabuLinha, int iter, int& cor, int& chave) const {
    const int* linha = Linha(v);
    const int proprio = slotDaCor[trabalho[v]];
    const int solo = Solo(v);
    chave = compacto ? MelhorDosSlotsCompacto(linha, corDoSlot.data(), slotsUsados, proprio, solo,
                                              tabuLinha, iter, cor)
                     : MelhorDosSlots(linha, corDoSlot.data(), slotsUsados, proprio, solo,
                                      tabuLinha, iter, cor);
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
    return linhas[v].tabuAte > iterAtual ? tabu->Linha(v) : nullptr;
  }

  bool Admissivel(int v, int cor) const {
    return linhas[v].tabuAte <= iterAtual || tabu->GetE(v, cor) <= iterAtual;
  }

  // Brings row v up to date: its base, its class, and, when the row is to be kept exact, its
  // best move by a scan.
  void EscaneiaLinha(int v) {
    linhas[v].solo = static_cast<char>(Solo(v));
    linhas[v].proprios = Linha(v)[slotDaCor[trabalho[v]]];
    FazExata(v, PrecisaExata(v));
    if (Exata(v)) {
      int cor, chave;
      ValorDaLinha(v, MascaraTabu(v), iterAtual, cor, chave);
      linhas[v].melhorCor = cor;
      linhas[v].chave = chave;
    }
    menores.Suja(v);
  }

  bool Exata(int v) const { return (exatas[static_cast<std::size_t>(v) / 64] >> (v % 64)) & 1; }
  void FazExata(int v, bool exata) {
    const std::uint64_t bit = std::uint64_t{1} << (v % 64);
    std::uint64_t& palavra = exatas[static_cast<std::size_t>(v) / 64];
    palavra = exata ? palavra | bit : palavra & ~bit;
  }

  // Whether row v is kept exact: it has a tabu entry in force, or it is in class L, which only a
  // colouring with every colour in use has.
  bool PrecisaExata(int v) const {
    return linhas[v].tabuAte > iterAtual ||
           (coresEmUso == maiorCor && niveis.Nivel(v) == coresEmUso - 1);
  }

  // The value of row v's best move less the working value, as its cache stands.
  long long Valor(int v) const {
    return ValorEmZ(v) + (!Exata(v) && niveis.Nivel(v) >= coresEmUso - 1 ? 1 : 0);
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
    if (niveis.Nivel(v) < coresEmUso - 1) {
      return MenorCorLivreDosVizinhos(Linha(v), corDoSlot.data(), slotsUsados, trabalho[v]);
    }
    return menorSemPortador;
  }

  // The distinct colours of v's neighbours, its own left out.
  int ContaNivel(int v) const {
    const int* linha = Linha(v);
    int nivel = 0;
    for (int s = 0; s < slotsUsados; s++) nivel += linha[s] > 0;
    return nivel - (linha[slotDaCor[trabalho[v]]] > 0);
  }

  // The rows whose tabu entries have all ended leave linhasTabu, and those that no longer need
  // it are no longer kept exact.
  void DescartaTabusVencidos() {
    std::size_t mantidas = 0;
    for (int v : linhasTabu) {
      if (linhas[v].tabuAte > iterAtual) {
        linhasTabu[mantidas++] = v;
        continue;
      }
      linhas[v].listada = 0;
      if (!tudoSujo && !linhas[v].suja && Exata(v) && !PrecisaExata(v)) {
        FazExata(v, false);
        menores.Suja(v);
      }
    }
    linhasTabu.resize(mantidas);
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
    if (linhas[v].suja) return;
    linhas[v].suja = 1;
    sujas.push_back(v);
    menores.Suja(v);
  }

  void AtualizaCache() {
    if (tudoSujo) {
      for (int v = 0; v < numVertice; v++) {
        niveis.Muda(v, ContaNivel(v));
        EscaneiaLinha(v);
      }
      tudoSujo = false;
    } else {
      for (int v : sujas) EscaneiaLinha(v);
    }
    for (int v : sujas) linhas[v].suja = 0;
    sujas.clear();
  }

  void Marca(int cor) {
    semPortador[static_cast<std::size_t>(cor) / 64] |= std::uint64_t{1} << (cor % 64);
  }
  void Desmarca(int cor) {
    semPortador[static_cast<std::size_t>(cor) / 64] &= ~(std::uint64_t{1} << (cor % 64));
  }

  // Colours up to `inedita` have been held, or are about to be: the per-colour arrays reach
  // it, and the tabu matrix has a column for every colour held. The matrix widens by half
  // again, copying only the rows that hold an entry.
  void AumentaCores(int inedita) {
    corInedita = inedita;
    const std::size_t cores = static_cast<std::size_t>(corInedita) + 1;
    for (std::size_t c = portadoresCor.size(); c < cores; c++) {
      if (semPortador.size() * 64 <= c) semPortador.push_back(0);
      semPortador[c / 64] |= std::uint64_t{1} << (c % 64);
    }
    portadoresCor.resize(cores, 0);
    somaPortadores.resize(cores, 0);
    slotDaCor.resize(cores, -1);
    if (tabu->Colunas() < corInedita) {
      const int colunas =
          std::min(maiorCor, std::max(corInedita, tabu->Colunas() + tabu->Colunas() / 2 + 2));
      // The new matrix is taken while the old one is held, then the old one is given back; only
      // the rows that hold an entry are copied, and so written.
      const std::size_t antes =
          ProdutoSaturado(BytesDaLinhaTabu(tabu->Colunas()), linhasTabuEscritas);
      orcamento->Toma(ProdutoSaturado(BytesDaLinhaTabu(colunas), linhasTabuEscritas),
                      "a lista tabu de " + std::to_string(numVertice) + " vértices e " +
                          std::to_string(colunas) + " cores");
      tabu->Alarga(colunas, [this](int v) { return linhas[v].tabuAte == 0; });
      orcamento->Devolve(antes);
    }
  }

  // A slot for `cor`, which is coming into use: a free one, whose counts are all 0, or a new
  // one, widening the rows by half again when they are full.
  void DaSlot(int cor) {
    int slot;
    if (!slotsLivres.empty()) {
      slot = slotsLivres.back();
      slotsLivres.pop_back();
    } else {
      if (slotsUsados == largura) AlargaSlots();
      slot = slotsUsados++;
    }
    slotDaCor[cor] = slot;
    corDoSlot[slot] = cor;
  }

  // `cor` has lost its last holder: no vertex has a neighbour holding it, so its slot is all 0.
  void LiberaSlot(int cor) {
    const int slot = slotDaCor[cor];
    slotDaCor[cor] = -1;
    corDoSlot[slot] = -1;
    slotsLivres.push_back(slot);
  }

  // What one of the n-row tables takes at `colunas` columns.
  std::size_t BytesDeColunas(int colunas) const {
    return ProdutoSaturado(static_cast<std::size_t>(numVertice) * sizeof(int),
                           static_cast<std::size_t>(colunas));
  }

  void AlargaSlots() {
    const int nova = std::min(maiorCor, largura + largura / 2 + 2);
    orcamento->Toma(BytesDeColunas(nova), "as contagens de " + std::to_string(numVertice) +
                                              " vértices e " + std::to_string(nova) + " cores");
    // The same allocator as the table it replaces: swapping vectors of unequal allocators would
    // give each block back to the other's routine.
    CelulasZeradas contagem(static_cast<std::size_t>(numVertice) * nova,
                            vizinhosNoSlot.get_allocator());
    for (int v = 0; v < numVertice; v++) {
      std::copy(Linha(v), Linha(v) + largura, &contagem[static_cast<std::size_t>(v) * nova]);
    }
    vizinhosNoSlot.swap(contagem);
    orcamento->Devolve(BytesDeColunas(largura));
    corDoSlot.resize(nova, -1);
    niveis.Alarga(nova);
    largura = nova;
  }

  // Gives `vertice` the colour `novaCor`, in O(degree), and brings the cache of the rows whose
  // counts changed up to date or marks them for a scan. Each neighbour's row is weighed as its
  // counts change, in one walk; a colour that loses its last holder gives its slot back after
  // the walk, when the slot's counts are all 0.
  void MudaCor(int vertice, int novaCor) {
    if (novaCor >= corInedita) AumentaCores(novaCor + 1);
    const int velhaCor = trabalho[vertice];
    const bool estreou = portadoresCor[novaCor] == 0;
    const bool esvaziou = portadoresCor[velhaCor] == 1;
    if (estreou) DaSlot(novaCor);
    const int velho = slotDaCor[velhaCor], novo = slotDaCor[novaCor];
    arestasConflito += Linha(vertice)[novo] - Linha(vertice)[velho];
    portadoresCor[velhaCor]--;
    somaPortadores[velhaCor] -= vertice;
    portadoresCor[novaCor]++;
    somaPortadores[novaCor] += vertice;
    trabalho[vertice] = novaCor;
    linhas[vertice].propria = novaCor;
    if (esvaziou) {
      Marca(velhaCor);
      coresEmUso--;
    }
    if (estreou) {
      Desmarca(novaCor);
      coresEmUso++;
    }
    if (esvaziou || estreou) menorSemPortador = ProximaSemPortador(0);
    const bool emDia = !tudoSujo;  // the cache is kept; else every row is scanned anyway
    if (emDia) {
      // A colour whose holders fall to one or rise from one changes only that holder's row.
      if (portadoresCor[velhaCor] == 1) MarcaSuja(static_cast<int>(somaPortadores[velhaCor]));
      if (portadoresCor[novaCor] == 2) {
        MarcaSuja(static_cast<int>(somaPortadores[novaCor] - vertice));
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
    const bool classeL = coresEmUso == maiorCor || (esvaziou && coresEmUso + 1 == maiorCor);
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
        if ((antes >= coresEmUso - 1) != (antes + muda >= coresEmUso - 1)) menores.Suja(w);
      }
      const bool exata = Exata(w);
      if (exata) {
        AtualizaVizinho(w, velhaCor, novaCor, estreou, deW[velho], parteVelha);
      } else if (propria == velhaCor || propria == novaCor) {
        MarcaSuja(w);
      }
      if (classeL && !linhas[w].suja && Exata(w) != PrecisaExata(w)) MarcaSuja(w);
    }
    if (esvaziou) LiberaSlot(velhaCor);
    if (emDia && todas) {
      AtualizaLinhasTabu(vertice, esvaziou ? velhaCor : -1, estreou ? novaCor : -1);
      // With one colour fewer in use, the rows of the level just below the top are in U now.
      if (!estreou) niveis.ParaCada(coresEmUso - 1, [this](int w) { menores.Suja(w); });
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
    for (int w : linhasTabu) {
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

  // The slots against the holders recounted: exactly the colours in use have a slot, each its
  // own, and the bits and the lowest colour without holder agree.
  std::string VerificaSlots(const std::vector<int>& portadores) const {
    int usados = 0;
    for (int c = 0; c <= corInedita; c++) {
      const int slot = slotDaCor[c];
      if ((portadores[c] > 0) != (slot >= 0)) return "slot da cor " + std::to_string(c) + " errado";
      if (slot >= 0 && (slot >= slotsUsados || corDoSlot[slot] != c)) {
        return "slot " + std::to_string(slot) + " não é da cor " + std::to_string(c);
      }
      const bool bit = (semPortador[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1;
      if (bit != (portadores[c] == 0)) return "bit sem portador da cor " + std::to_string(c);
      usados += slot >= 0;
    }
    if (usados + static_cast<int>(slotsLivres.size()) != slotsUsados) return "slots perdidos";
    for (int slot : slotsLivres) {
      if (corDoSlot[slot] != -1) return "slot livre " + std::to_string(slot) + " com cor";
    }
    const int menor = static_cast<int>(
        std::find_if(portadores.begin(), portadores.end(), [](int p) { return p == 0; }) -
        portadores.begin());
    if (std::min(menor, maiorCor) != menorSemPortador) return "menorSemPortador difere";
    return "";
  }
};

#endif
