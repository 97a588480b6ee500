#ifndef QUILVAR_BLOCOSINSTANCIA_H
#define QUILVAR_BLOCOSINSTANCIA_H

// The instance file read in blocks: one array of fixed size on the heap, filled from the file a
// read at a time, and emptied from its front as the scan leaves its bytes behind. It owns the
// array, its charge to a run's account, and the one place where the file is read.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "OrcamentoMemoria.h"

// What a run of bytes from the start of the file was: how many, and their FNV-1a hash. Two reads
// that scan the same bytes up to the same place give the same summary.
struct ResumoInstancia {
  std::size_t bytes = 0;
  std::uint64_t hash = 14695981039346656037ULL;

  void Acrescenta(const char* dados, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) {
      hash = (hash ^ static_cast<unsigned char>(dados[i])) * 1099511628211ULL;
    }
    bytes += n;
  }
  bool operator==(const ResumoInstancia&) const = default;
};

// Only the true end of the file ends the blocks: a read error is kept apart, with its errno, so
// that no reader takes it for the end. A stream on a descriptor is read by read(2), straight
// into the block, past the stream's own buffer, so the stream must be unread and serve one
// BlocosInstancia only; another (a stream in memory, or the failing streams of the tests) by
// fread.
class BlocosInstancia {
 public:
  // Blocks of `bytes` from `arquivo`, charged to `conta` when there is one (the edge reader's; the
  // header is read before any account exists), under the name `oque`.
  BlocosInstancia(std::FILE* arquivo, std::size_t bytes, OrcamentoMemoria* conta = nullptr,
                  const std::string& oque = "")
      : fonte(arquivo),
        descritor(fileno(arquivo)),
        capacidade(bytes),
        preco(conta, OrcamentoMemoria::Mapeados(bytes, Mapa::pequenas), oque),
        bloco(new (std::nothrow) char[bytes]) {}
  BlocosInstancia(const BlocosInstancia&) = delete;
  BlocosInstancia& operator=(const BlocosInstancia&) = delete;

  // bloco[0, Fim()) holds what was read and not yet left behind; nothing past it is looked at.
  const char* Dados() const { return bloco.get(); }
  std::size_t Fim() const { return fim; }
  // The number of reads that brought bytes so far.
  std::size_t Leituras() const { return leituras; }

  // Reads into bloco[Fim(), capacity); false when nothing came: the block is full, or the file
  // has met its end or an error (Esgotado).
  bool LeMais() {
    if (esgotado || fim == capacidade) return false;
    if (!bloco) {
      esgotado = true;
      erroLeitura = ENOMEM;
      return false;
    }
    const std::size_t antes = fim;
    if (descritor >= 0) {
      while (fim < capacidade) {
        errno = 0;
        const ssize_t lidos = read(descritor, bloco.get() + fim, capacidade - fim);
        if (lidos > 0) {
          fim += static_cast<std::size_t>(lidos);
        } else if (lidos < 0 && errno == EINTR) {
          continue;  // a signal came before any byte: nothing is lost, the read is made again
        } else {
          esgotado = true;
          if (lidos < 0) erroLeitura = errno != 0 ? errno : EIO;
          break;
        }
      }
    } else {
      errno = 0;
      const std::size_t lidos = std::fread(bloco.get() + fim, 1, capacidade - fim, fonte);
      if (fim + lidos < capacidade) {
        esgotado = true;
        if (std::ferror(fonte)) erroLeitura = errno != 0 ? errno : EIO;
      }
      fim += lidos;
    }
    if (fim > antes) leituras++;
    return fim > antes;
  }

  // Leaves bloco[0, n) behind: what follows moves to the front. While the summary is open, the
  // bytes left behind are added to it.
  void Descarta(std::size_t n) {
    if (resumindo) resumo.Acrescenta(bloco.get(), n);
    if (n < fim) std::memmove(bloco.get(), bloco.get() + n, fim - n);
    fim -= n;
  }

  // The summary of every byte from the start of the file to bloco[n]; no byte read after this is
  // added to it.
  ResumoInstancia FechaResumo(std::size_t n) {
    if (resumindo) resumo.Acrescenta(bloco.get(), n);
    resumindo = false;
    return resumo;
  }

  // A read has met the end of the file or an error: nothing more will come.
  bool Esgotado() const { return esgotado; }
  // errno of the read that failed, 0 while none.
  int ErroLeitura() const { return erroLeitura; }

 private:
  std::FILE* fonte;
  int descritor;  // of fonte, or -1 when it has none
  std::size_t capacidade;
  CobrancaMemoria preco;
  // Not zeroed: only bloco[0, fim) is ever looked at. Null when it could not be had, which
  // reads as a lack of memory at the first read.
  std::unique_ptr<char[]> bloco;
  std::size_t fim = 0;
  std::size_t leituras = 0;
  bool esgotado = false;
  int erroLeitura = 0;
  bool resumindo = true;
  ResumoInstancia resumo;
};

#endif
