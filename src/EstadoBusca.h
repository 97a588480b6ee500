#ifndef QUILVAR_ESTADOBUSCA_H
#define QUILVAR_ESTADOBUSCA_H

// The incremental state of the tabu search over one working colouring: the neighbour colour
// counts, the holders of each colour, the tabu bounds, and a cache of every row's best
// admissible move, so that an iteration costs what its move changes rather than n x maiorCor
// evaluations.
//
// A move (v, c) gives vertex v the colour c. Its value is the working colouring's value
//   + 1000 x (neighbours holding c - neighbours holding v's colour)
//   + 1 when c has no holder
//   - 1 when the move neither removes nor creates a conflict and v is its colour's only holder.
// Within the row of v the moves are ordered by the key
//   4 x (neighbours holding c) + (2 when c has no holder, else 1) - (1 when v is its colour's
//   only holder without a conflict and no neighbour holds c),
// whose quotient by 4 is the conflict count and whose remainder is the rest of the value plus 1.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "Matriz.h"

// Objective value: colours in use + penalidadeConflito per conflicting edge.
inline constexpr int penalidadeConflito = 1000;

// The adjacency as the search walks it: each row ascending and without repeats.
struct AdjacenciaPlana {
  std::vector<std::size_t> inicio;  // row v is vizinhos[inicio[v]..inicio[v+1]) [0,n]
  std::vector<int> vizinhos;        // the rows one after the other [0,members)
};

// One move and its value; vertice -1 and fo INT_MAX when there is no admissible move.
struct Movimento {
  int vertice = -1;
  int cor = -1;
  int fo = INT_MAX;
};

// The key of a colour in a row: vizinhos of the row's neighbours hold it, novaCor is its 2 or 1,
// and solo is 1 when the row's vertex is a sole holder without a conflict.
inline int ChaveCor(int vizinhos, int novaCor, int solo) {
  return 4 * vizinhos + novaCor - (solo & (vizinhos == 0 ? 1 : 0));
}

// ---- Row scans, compiled for AVX2 and for the baseline, chosen when the program starts ----

#if defined(__x86_64__) && !defined(__clang__)
#define QUILVAR_VARIANTES __attribute__((target_clones("avx2", "default")))
#else
#define QUILVAR_VARIANTES
#endif

// The least key of colours [de,ate) of a row whose neighbour colour counts are contagem. With tabu
// (the row of the tabu matrix), colours whose entry exceeds iter are left out. INT_MAX when no
// colour is left.
QUILVAR_VARIANTES [[maybe_unused]] static int MenorChaveFaixa(const int* contagem,
                                                              const int* novaCor, int de, int ate,
                                                              int solo, const int* tabu, int iter) {
  int menor = INT_MAX;
  if (tabu == nullptr) {
    for (int j = de; j < ate; j++) {
      const int chave = ChaveCor(contagem[j], novaCor[j], solo);
      menor = std::min(menor, chave);
    }
  } else {
    for (int j = de; j < ate; j++) {
      const int chave = ChaveCor(contagem[j], novaCor[j], solo);
      menor = std::min(menor, tabu[j] > iter ? INT_MAX : chave);
    }
  }
  return menor;
}

// The first colour of [de,ate) whose key is `chave`, as MenorChaveFaixa computes keys; -1 when
// there is none. Blocks of 16 colours are tested without a branch, and only the block that
// holds the colour is walked.
QUILVAR_VARIANTES [[maybe_unused]] static int CorDaChave(const int* contagem, const int* novaCor,
                                                         int de, int ate, int solo, const int* tabu,
                                                         int iter, int chave) {
  constexpr int bloco = 16;
  int j = de;
  for (; j + bloco <= ate; j += bloco) {
    int achou = 0;
    for (int i = j; i < j + bloco; i++) {
      const int k = ChaveCor(contagem[i], novaCor[i], solo);
      achou |= (k == chave ? 1 : 0) & (tabu == nullptr || tabu[i] <= iter ? 1 : 0);
    }
    if (achou) break;
  }
  for (; j < ate; j++) {
    const int k = ChaveCor(contagem[j], novaCor[j], solo);
    if (k == chave && (tabu == nullptr || tabu[j] <= iter)) return j;
  }
  return -1;
}

// The first position of the least value, or -1 for an empty range. Ties go to the lowest.
QUILVAR_VARIANTES [[maybe_unused]] static int PosicaoDoMenor(const int* valores, int tamanho,
                                                             int& menor) {
  menor = INT_MAX;
  for (int i = 0; i < tamanho; i++) menor = std::min(menor, valores[i]);
  for (int i = 0; i < tamanho; i++) {
    if (valores[i] == menor) return i;
  }
  return -1;
}

#undef QUILVAR_VARIANTES

class EstadoBusca {
 private:
  const AdjacenciaPlana* adjacencia;
  Matriz* tabu;  // first iteration in which v may take colour c again, at (v, c)
  int numVertice;
  int maiorCor;

  std::vector<int> trabalho;              // working colouring [0,n)
  CelulasZeradas vizinhosComCor;          // neighbours of v holding colour c, at v*maiorCor+c
  std::vector<int> portadoresCor;         // vertices holding colour c [0,maiorCor)
  std::vector<long long> somaPortadores;  // sum of the holders of c: the holder when only one
                                          // [0,maiorCor)
  std::vector<int> chaveNovaCor;          // 2 when colour c has no holder, else 1 [0,maiorCor)
  int coresEmUso = 0;                     // colours with at least one holder
  int arestasConflito = 0;                // edges whose two ends hold one colour

  std::vector<int> tabuAte;  // >= every entry of row v of the tabu matrix [0,n)

  // A tabu entry's colour becomes admissible again in the entry's iteration; each entry made is
  // kept here until then, when it is weighed against its row's cached best.
  struct Liberacao {
    int iter;
    int vertice;
    int cor;
    bool operator>(const Liberacao& outra) const { return iter > outra.iter; }
  };
  std::priority_queue<Liberacao, std::vector<Liberacao>, std::greater<Liberacao>> liberacoes;

  // The cache of every row, for the admissible moves of iteration iterAtual: the best move over
  // the colours other than v's own and not tabu, as its colour (the lowest of equal ones) and
  // its value less the working colouring's value. Within a row that value orders the moves as
  // their keys do.
  int iterAtual = 0;                // the iteration of the last selection
  std::vector<int> melhorCorLinha;  // -1 for no admissible move [0,n)
  std::vector<int> pontuacao;       // INT_MAX for no admissible move [0,n)
  std::vector<int> sujas;           // rows whose cache must be scanned again before a selection
  std::vector<char> suja;           // 1 when v is in sujas [0,n)
  bool tudoSujo = true;             // a colour gained its first holder or lost its last

 public:
  // Every colour of `inicial` lies in [0,cores); the tabu matrix has n rows and `cores` columns.
  // The neighbour colour counts take over `celulas`, cells already in memory that nothing else
  // reads any more, when it is given.
  EstadoBusca(const AdjacenciaPlana& plana, int cores, const int* inicial, Matriz& listaTabu,
              CelulasZeradas celulas = {})
      : adjacencia(&plana),
        tabu(&listaTabu),
        numVertice(static_cast<int>(plana.inicio.size()) - 1),
        maiorCor(cores),
        trabalho(inicial, inicial + numVertice),
        vizinhosComCor(std::move(celulas)),
        tabuAte(numVertice, 0),
        melhorCorLinha(numVertice, -1),
        pontuacao(numVertice, INT_MAX),
        suja(numVertice, 0) {
    Reconta(vizinhosComCor, portadoresCor, somaPortadores, coresEmUso, arestasConflito);
    chaveNovaCor.resize(maiorCor);
    for (int c = 0; c < maiorCor; c++) chaveNovaCor[c] = portadoresCor[c] == 0 ? 2 : 1;
  }

  int NumVertice() const { return numVertice; }
  int MaiorCor() const { return maiorCor; }
  const std::vector<int>& Trabalho() const { return trabalho; }
  const std::vector<int>& PortadoresCor() const { return portadoresCor; }
  int CoresEmUso() const { return coresEmUso; }
  // The objective value of the working colouring.
  int FoSolucao() const { return coresEmUso + penalidadeConflito * arestasConflito; }

  // The value of the working colouring after giving `vertice` the colour `cor`; reduzCor is 1
  // when the move takes the vertex's colour out of use without touching a conflict.
  int CalculaFOTroca(int vertice, int cor, int& reduzCor) const {
    const int atual = trabalho[vertice];
    const int* contagem = Contagem(vertice);
    const int conflitoAntes = contagem[atual];
    const int conflitoDepois = contagem[cor];
    int foVizinho =
        FoSolucao() + penalidadeConflito * conflitoDepois - penalidadeConflito * conflitoAntes;
    if (portadoresCor[cor] == 0) foVizinho += 1;
    reduzCor = (conflitoAntes == 0 && conflitoDepois == 0 && portadoresCor[atual] == 1) ? 1 : 0;
    if (reduzCor == 1) foVizinho -= 1;
    return foVizinho;
  }

  // The admissible move of least value in iteration iter: not the vertex's present colour, not
  // tabu. Ties go to the lowest vertex, then the lowest colour. iter never decreases from one
  // call to the next.
  Movimento MelhorMovimento(int iter) {
    iterAtual = std::max(iterAtual, iter);
    while (!liberacoes.empty() && liberacoes.top().iter <= iterAtual) {
      const Liberacao l = liberacoes.top();
      liberacoes.pop();
      if (!tudoSujo && !suja[l.vertice] && l.cor != trabalho[l.vertice] &&
          tabu->GetE(l.vertice, l.cor) <= iterAtual) {
        ConsideraCor(l.vertice, l.cor);
      }
    }
    AtualizaCache();
    int menor;
    Movimento melhor;
    const int v = PosicaoDoMenor(pontuacao.data(), numVertice, menor);
    if (menor == INT_MAX) return melhor;
    melhor.vertice = v;
    melhor.cor = melhorCorLinha[v];
    melhor.fo = FoSolucao() + menor;
    return melhor;
  }

  // The move of iteration `iter` with tenure t: the colour that the vertex leaves is tabu for it
  // in iterations iter+1 to iter+t-1 and admissible again from iter+t.
  void FazMovimento(int vertice, int novaCor, int iter, int t) {
    const int velhaCor = trabalho[vertice];
    tabu->SetE(vertice, velhaCor, iter + t);
    tabuAte[vertice] = std::max(tabuAte[vertice], iter + t);
    if (iter + t > iterAtual) liberacoes.push({iter + t, vertice, velhaCor});
    MudaCor(vertice, novaCor);
  }

  // Recounts everything from the working colouring and the adjacency and compares it with the
  // incremental state, the cache of every row that is not waiting for a scan included. Returns
  // "" when all agree, else the first difference.
  std::string Verifica() const {
    CelulasZeradas contagem;
    std::vector<int> portadores;
    std::vector<long long> soma;
    int cores = 0, conflitos = 0;
    Reconta(contagem, portadores, soma, cores, conflitos);
    for (std::size_t k = 0; k < contagem.size(); k++) {
      if (contagem[k] != vizinhosComCor[k]) {
        return "vizinhosComCor[" + std::to_string(k) + "] = " + std::to_string(vizinhosComCor[k]) +
               ", recontado " + std::to_string(contagem[k]);
      }
    }
    if (portadores != portadoresCor) return "portadoresCor difere da recontagem";
    if (soma != somaPortadores) return "somaPortadores difere da recontagem";
    if (cores != coresEmUso) return "coresEmUso difere da recontagem";
    if (conflitos != arestasConflito) return "arestasConflito difere da recontagem";
    for (int c = 0; c < maiorCor; c++) {
      if (chaveNovaCor[c] != (portadores[c] == 0 ? 2 : 1)) return "chaveNovaCor difere";
    }
    for (int v = 0; v < numVertice; v++) {
      for (int c = 0; c < maiorCor; c++) {
        if (tabu->GetE(v, c) > tabuAte[v]) return "tabuAte abaixo da lista tabu";
      }
      if (tudoSujo || suja[v]) continue;
      int cor;
      const int valor = ValorDaLinha(v, MascaraTabu(v), iterAtual, cor);
      if (valor != pontuacao[v] || (valor != INT_MAX && cor != melhorCorLinha[v])) {
        return "melhor movimento da linha " + std::to_string(v) + " em cache: cor " +
               std::to_string(melhorCorLinha[v]) + " valor " + std::to_string(pontuacao[v]) +
               ", reescaneada: cor " + std::to_string(cor) + " valor " + std::to_string(valor);
      }
    }
    return "";
  }

 private:
  const int* Contagem(int v) const {
    return &vizinhosComCor[static_cast<std::size_t>(v) * maiorCor];
  }
  int* Contagem(int v) { return &vizinhosComCor[static_cast<std::size_t>(v) * maiorCor]; }

  // 1 when v is its colour's only holder and no neighbour shares its colour.
  int Solo(int v) const {
    const int atual = trabalho[v];
    return (Contagem(v)[atual] == 0 && portadoresCor[atual] == 1) ? 1 : 0;
  }

  // Keys and values fit in an int: a degree stays below the colour bound, and the n x bound
  // tables have to fit in memory, which keeps the bound far below 2^28.
  int Chave(int v, int cor) const { return ChaveCor(Contagem(v)[cor], chaveNovaCor[cor], Solo(v)); }

  // The value less the working value of v's move with key `chave`.
  int PontuacaoDaChave(int v, int chave) const {
    if (chave == INT_MAX) return INT_MAX;
    return penalidadeConflito * ((chave >> 2) - Contagem(v)[trabalho[v]]) + (chave & 3) - 1;
  }

  // The best move of row v: its value less the working value (INT_MAX for none) and its
  // colour. With tabuLinha, the tabu colours of iteration iter are left out.
  int ValorDaLinha(int v, const int* tabuLinha, int iter, int& cor) const {
    const int atual = trabalho[v];
    const int* contagem = Contagem(v);
    const int solo = Solo(v);
    const int chave = std::min(
        MenorChaveFaixa(contagem, chaveNovaCor.data(), 0, atual, solo, tabuLinha, iter),
        MenorChaveFaixa(contagem, chaveNovaCor.data(), atual + 1, maiorCor, solo, tabuLinha, iter));
    cor = -1;
    if (chave == INT_MAX) return INT_MAX;
    cor = CorDaChave(contagem, chaveNovaCor.data(), 0, atual, solo, tabuLinha, iter, chave);
    if (cor < 0) {
      cor = CorDaChave(contagem, chaveNovaCor.data(), atual + 1, maiorCor, solo, tabuLinha, iter,
                       chave);
    }
    return PontuacaoDaChave(v, chave);
  }

  // The tabu row of v when an entry of it is in force in iterAtual, else null: most rows have
  // none, and are scanned without reading the tabu matrix.
  const int* MascaraTabu(int v) const { return tabuAte[v] > iterAtual ? tabu->Linha(v) : nullptr; }

  bool Admissivel(int v, int cor) const {
    return tabuAte[v] <= iterAtual || tabu->GetE(v, cor) <= iterAtual;
  }

  void EscaneiaLinha(int v) {
    int cor;
    pontuacao[v] = ValorDaLinha(v, MascaraTabu(v), iterAtual, cor);
    melhorCorLinha[v] = cor;
  }

  // Colour `cor`, admissible and not v's own, whose key fell or which became admissible: it
  // replaces the cached best of v's row when it is better, or as good and lower.
  void ConsideraCor(int v, int cor) {
    const int valor = PontuacaoDaChave(v, Chave(v, cor));
    if (valor < pontuacao[v] || (valor == pontuacao[v] && cor < melhorCorLinha[v])) {
      melhorCorLinha[v] = cor;
      pontuacao[v] = valor;
    }
  }

  void MarcaSuja(int v) {
    if (suja[v]) return;
    suja[v] = 1;
    sujas.push_back(v);
  }

  void AtualizaCache() {
    if (tudoSujo) {
      for (int v = 0; v < numVertice; v++) EscaneiaLinha(v);
      tudoSujo = false;
    } else {
      for (int v : sujas) EscaneiaLinha(v);
    }
    for (int v : sujas) suja[v] = 0;
    sujas.clear();
  }

  // Gives `vertice` the colour `novaCor`, in O(degree), and brings the cache of the rows whose
  // counts changed up to date or marks them for a scan.
  void MudaCor(int vertice, int novaCor) {
    const int velhaCor = trabalho[vertice];
    const int* contagem = Contagem(vertice);
    arestasConflito += contagem[novaCor] - contagem[velhaCor];
    portadoresCor[velhaCor]--;
    somaPortadores[velhaCor] -= vertice;
    portadoresCor[novaCor]++;
    somaPortadores[novaCor] += vertice;
    trabalho[vertice] = novaCor;
    const std::size_t fim = adjacencia->inicio[vertice + 1];
    for (std::size_t k = adjacencia->inicio[vertice]; k < fim; k++) {
      int* deW = Contagem(adjacencia->vizinhos[k]);
      deW[velhaCor]--;
      deW[novaCor]++;
    }
    // A colour that gains its first holder or loses its last changes the key of that colour
    // in every row.
    if (portadoresCor[velhaCor] == 0 || portadoresCor[novaCor] == 1) {
      if (portadoresCor[velhaCor] == 0) {
        coresEmUso--;
        chaveNovaCor[velhaCor] = 2;
      }
      if (portadoresCor[novaCor] == 1) {
        coresEmUso++;
        chaveNovaCor[novaCor] = 1;
      }
      tudoSujo = true;
      return;
    }
    if (tudoSujo) return;
    // A colour whose holders fall to one or rise from one changes only that holder's row.
    if (portadoresCor[velhaCor] == 1) MarcaSuja(static_cast<int>(somaPortadores[velhaCor]));
    if (portadoresCor[novaCor] == 2) MarcaSuja(static_cast<int>(somaPortadores[novaCor] - vertice));
    MarcaSuja(vertice);
    for (std::size_t k = adjacencia->inicio[vertice]; k < fim; k++) {
      AtualizaVizinho(adjacencia->vizinhos[k], velhaCor, novaCor);
    }
  }

  // A neighbour w of a vertex that left velhaCor for novaCor: its key for velhaCor fell and its
  // key for novaCor rose. Only a rise of its cached best, or a change of its own colour's
  // counts, needs a scan of the row; a tabu velhaCor is weighed when it is released.
  void AtualizaVizinho(int w, int velhaCor, int novaCor) {
    if (suja[w]) return;
    const int atual = trabalho[w];
    if (atual == velhaCor || atual == novaCor || melhorCorLinha[w] == novaCor) {
      MarcaSuja(w);
      return;
    }
    if (Admissivel(w, velhaCor)) ConsideraCor(w, velhaCor);
  }

  void Reconta(CelulasZeradas& contagem, std::vector<int>& portadores, std::vector<long long>& soma,
               int& cores, int& conflitos) const {
    contagem.assign(static_cast<std::size_t>(numVertice) * maiorCor, 0);
    portadores.assign(maiorCor, 0);
    soma.assign(maiorCor, 0);
    cores = 0;
    conflitos = 0;
    for (int v = 0; v < numVertice; v++) {
      for (std::size_t k = adjacencia->inicio[v]; k < adjacencia->inicio[v + 1]; k++) {
        const int w = adjacencia->vizinhos[k];
        contagem[static_cast<std::size_t>(v) * maiorCor + trabalho[w]]++;
        if (w > v && trabalho[v] == trabalho[w]) conflitos++;
      }
    }
    for (int v = 0; v < numVertice; v++) {
      portadores[trabalho[v]]++;
      soma[trabalho[v]] += v;
    }
    for (int c = 0; c < maiorCor; c++) cores += portadores[c] > 0 ? 1 : 0;
  }
};

#endif
