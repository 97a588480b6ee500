#ifndef QUILVAR_SORTEIOPORSEGUNDO_H
#define QUILVAR_SORTEIOPORSEGUNDO_H

// The calendar second that seeds every draw, and the shuffles and tabu tenures drawn with it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "ArranjoGrande.h"
#include "GeradorDoRand.h"

// Tabu tenures are drawn from 0 to tenureMaxima - 1.
inline constexpr int tenureMaxima = 50;

// Every shuffle and every tenure reseeds the C library's generator with the calendar second, so
// a draw depends only on the second (and the size): each is drawn once per second and reused,
// and srand and rand run only when the second changes.
class SorteioPorSegundo {
 public:
  // The shuffles are charged to `orcamento`.
  explicit SorteioPorSegundo(OrcamentoMemoria* orcamento = nullptr) : conta(orcamento) {}

  // What a shuffle of size tam maps.
  static std::size_t Bytes(int tam) {
    return ArranjoGrande<int>::Bytes(static_cast<std::size_t>(std::max(tam, 0)));
  }

  // The shuffle of size tam of the second `segundo`: tam/2 exchanges of two drawn positions.
  const ArranjoGrande<int>& Permutacao(std::time_t segundo, int tam) {
    if (tam != tamanhoSorteado || segundo != segundoPermutacao) {
      const std::size_t tamanho = static_cast<std::size_t>(std::max(tam, 0));
      if (permutacaoSorteada.size() != tamanho) {
        permutacaoSorteada = ArranjoGrande<int>();  // given back before the new one is taken
        permutacaoSorteada = ArranjoGrande<int>(tamanho, conta);
      }
      Sorteia(permutacaoSorteada.data(), tam, segundo);
      tamanhoSorteado = tam;
      segundoPermutacao = segundo;
    }
    return permutacaoSorteada;
  }

  // The same shuffle, given away rather than copied: the next call for it draws it again.
  ArranjoGrande<int> TomaPermutacao(std::time_t segundo, int tam) {
    Permutacao(segundo, tam);
    tamanhoSorteado = -1;
    return std::move(permutacaoSorteada);
  }

  // The shuffle drawn last is given back; the next call for it draws it again.
  void LiberaPermutacao() {
    permutacaoSorteada = ArranjoGrande<int>();
    tamanhoSorteado = -1;
  }

  // The tenure of the second `segundo`: the first rand value after seeding with it, modulo 50.
  int Tenure(std::time_t segundo) {
    if (tenureSorteada < 0 || segundo != segundoTenure) {
      std::srand(static_cast<unsigned>(segundo));
      tenureSorteada = std::rand() % tenureMaxima;
      segundoTenure = segundo;
    }
    return tenureSorteada;
  }

 private:
  // The shuffle of size tamanhoSorteado in segundoPermutacao. Every draw writes it whole, so a
  // block is taken as it comes, without a pass to zero it first.
  ArranjoGrande<int> permutacaoSorteada;
  OrcamentoMemoria* conta = nullptr;  // what the shuffles are charged to
  std::time_t segundoPermutacao = 0;
  int tamanhoSorteado = -1;  // -1 while nothing is drawn
  std::time_t segundoTenure = 0;
  int tenureSorteada = -1;  // the tenure of segundoTenure, -1 while none is drawn

  // The shuffle of the second `segundo` as srand and rand draw it, by the library's generator run
  // inline where it is the one that it draws (GeradorDoRand).
  static void Sorteia(int* vetAleatorio, int tam, std::time_t segundo) {
    const auto semente = static_cast<unsigned>(segundo);
    if (tam > 1 && GeradorDoRand::IgualAoRand(semente)) {
      GeradorDoRand gerador(semente);
      const RestoPorDivisor resto(static_cast<std::uint32_t>(tam));
      Troca(vetAleatorio, tam,
            [&] { return static_cast<int>(resto(static_cast<std::uint32_t>(gerador.Proximo()))); });
    } else {
      std::srand(semente);
      Troca(vetAleatorio, tam, [tam] { return std::rand() % tam; });
    }
  }

  // The identity of size tam, then tam/2 exchanges of two positions, each drawn by `posicao`.
  // The positions are drawn a block ahead of the exchanges, so that the cells of the exchanges to
  // come can be fetched while the earlier ones are made: on a large vector each exchange would
  // otherwise wait for two cells from memory. The exchanges stay those of the draws, in the
  // order drawn.
  template <class Posicao>
  static void Troca(int* vetAleatorio, int tam, Posicao posicao) {
    for (int i = 0; i < tam; i++) vetAleatorio[i] = i;
    constexpr int porBloco = 1024;
    constexpr int adiante = 16;
    std::array<int, 2 * porBloco> posicoes;  // the drawn a and b of each exchange of the block
    for (int feitas = 0; feitas < tam / 2; feitas += porBloco) {
      const int agora = std::min(porBloco, tam / 2 - feitas);
      for (int k = 0; k < 2 * agora; k++) posicoes[k] = posicao();
      for (int k = 0; k < agora; k++) {
        if (k + adiante < agora) {
          __builtin_prefetch(vetAleatorio + posicoes[2 * (k + adiante)], 1);
          __builtin_prefetch(vetAleatorio + posicoes[2 * (k + adiante) + 1], 1);
        }
        std::swap(vetAleatorio[posicoes[2 * k]], vetAleatorio[posicoes[2 * k + 1]]);
      }
    }
  }
};

#endif
