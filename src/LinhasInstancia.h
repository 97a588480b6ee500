#ifndef QUILVAR_LINHASINSTANCIA_H
#define QUILVAR_LINHASINSTANCIA_H

// The lines of the instance file as the scanner (VarreduraInstancia.h) walks them: numbered,
// through the file's blocks, a line of any length streaming through them, or one that lies
// whole in a block taken where it stands.

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "BlocosInstancia.h"

// The lines of a file, numbered from 1, through its blocks: a line that does not fit in one
// streams through it. A line can be scanned a byte at a time (Proxima, Atual, Avanca), or, when
// it lies whole in the block, taken as it stands there (ProximaNoBloco).
class LinhasInstancia {
 public:
  static constexpr bool textoFica = false;  // a line may stream through the block
  // Reads `arquivo` through blocks of `bytes` (ContextoExecucao::blocoDeLeitura: large enough
  // that a read costs little next to scanning what it brought and that nearly every line lies
  // whole in a block; small enough to stay in the cache between the read and the scan; the tests
  // make it small, so that lines cross its blocks), charged to `conta` when there is one.
  LinhasInstancia(std::FILE* arquivo, std::size_t bytes, OrcamentoMemoria* conta = nullptr,
                  const std::string& oque = "")
      : blocos(arquivo, bytes, conta, oque) {}
  LinhasInstancia(const LinhasInstancia&) = delete;
  LinhasInstancia& operator=(const LinhasInstancia&) = delete;

  // Skips what is left of the latest line and puts the first byte of the next one under the
  // scan. False at the end of the file, or when the next line cannot be read.
  [[nodiscard]] bool Proxima() {
    while (!terminada) {
      if (fimDaLinha < blocos.Fim()) {
        inicio = fimDaLinha + 1;
        break;
      }
      inicio = blocos.Fim();
      if (!Enche()) break;
      AchaFimDaLinha();
    }
    terminada = true;
    atual = '\0';
    if (!Enche()) return false;
    AchaFimDaLinha();
    if (fimDaLinha == blocos.Fim()) Recua();
    numero++;
    terminada = false;
    Carrega();
    return true;
  }

  // Skips what is left of the latest line and, when the next one lies whole in the block with
  // its newline and eight bytes of the block from there, takes it: returns its first byte, for
  // a scan (LinhaNoBloco) that ends with PassaNoBloco. Else nullptr, and nothing is taken:
  // Proxima then reads that line, or finds the end of the file. Where a line ends is not looked
  // for before its scan: every line that begins before the last such newline lies whole, and
  // its scan, which stops at its newline if not before, reads no byte past the block.
  [[nodiscard]] const char* ProximaNoBloco() {
    if (!terminada) {
      if (fimDaLinha == blocos.Fim()) return nullptr;
      inicio = fimDaLinha + 1;
      terminada = true;
      atual = '\0';
    }
    if (inicio >= inteiras && !AchaInteiras()) {
      Recua();
      if (!AchaInteiras()) return nullptr;
    }
    numero++;
    return blocos.Dados() + inicio;
  }

  // The scan of the line that ProximaNoBloco took has stopped at `aqui`, on its newline or
  // before it: the rest of the line and its newline are passed.
  void PassaNoBloco(const char* aqui) {
    if (*aqui != '\n') {
      aqui = static_cast<const char*>(
          std::memchr(aqui, '\n', static_cast<std::size_t>(blocos.Dados() + inteiras - aqui)));
    }
    inicio = static_cast<std::size_t>(aqui - blocos.Dados()) + 1;
  }

  // The byte under the scan, '\0' when the scan of the line is over.
  char Atual() const { return atual; }
  // Moves the scan to the next byte of the line.
  void Avanca() {
    if (atual == '\0') return;
    if (++inicio < fimDaLinha) {
      atual = blocos.Dados()[inicio];
      return;
    }
    Carrega();
  }

  long Numero() const { return numero; }
  // A read has failed, and no line after it can be read.
  bool FalhouLeitura() const { return linhaDoErro != 0; }
  // The scan of the latest line has met a read error: the line was not read whole.
  bool LinhaIncompleta() const { return linhaDoErro != 0 && linhaDoErro == numero; }
  int ErroLeitura() const { return blocos.ErroLeitura(); }
  long LinhaDoErro() const { return linhaDoErro; }
  // The number of reads of the file that brought bytes so far.
  std::size_t Leituras() const { return blocos.Leituras(); }
  // What the bytes from the start of the file to the scan were (BlocosInstancia::FechaResumo).
  ResumoInstancia FechaResumo() { return blocos.FechaResumo(inicio); }

 private:
  const char* NovaLinhaDesde(std::size_t de) const {
    const std::size_t fim = blocos.Fim();
    return de < fim ? static_cast<const char*>(std::memchr(blocos.Dados() + de, '\n', fim - de))
                    : nullptr;
  }

  // Finds the last newline of the block from inicio that has eight bytes of the block from it,
  // the most that a scan reads at once (LinhaNoBloco): false when there is none.
  bool AchaInteiras() {
    const std::size_t fim = blocos.Fim();
    const void* ultima =
        inicio + 8 <= fim ? memrchr(blocos.Dados() + inicio, '\n', fim - 7 - inicio) : nullptr;
    inteiras = ultima
                   ? static_cast<std::size_t>(static_cast<const char*>(ultima) - blocos.Dados()) + 1
                   : 0;
    return ultima != nullptr;
  }

  // True when a byte is left to scan; reads a new block when the latest one is scanned.
  bool Enche() {
    if (inicio < blocos.Fim()) return true;
    blocos.Descarta(blocos.Fim());
    inicio = 0;
    inteiras = 0;
    if (blocos.LeMais()) return true;
    if (blocos.ErroLeitura() != 0 && linhaDoErro == 0)
      linhaDoErro = terminada ? numero + 1 : numero;
    return false;
  }

  void AchaFimDaLinha() {
    const char* novaLinha = NovaLinhaDesde(inicio);
    fimDaLinha = novaLinha ? static_cast<std::size_t>(novaLinha - blocos.Dados()) : blocos.Fim();
  }

  // The line at inicio goes on past the block: moved to its front, it may fit once the rest is
  // read. Then finds its end again.
  void Recua() {
    if (inicio > 0 && !blocos.Esgotado()) {
      blocos.Descarta(inicio);
      inicio = 0;
      inteiras = 0;
      blocos.LeMais();
    }
    AchaFimDaLinha();
  }

  // Puts the byte at inicio under the scan, reading the next block first when the line goes on
  // past this one. A newline ends the line and is passed; a NUL byte ends the scan, and Proxima
  // skips the rest of the line.
  void Carrega() {
    if (inicio == blocos.Fim()) {
      if (!Enche()) {
        atual = '\0';
        terminada = true;
        return;
      }
      AchaFimDaLinha();
    }
    if (inicio == fimDaLinha) {
      atual = '\0';
      inicio++;
      terminada = true;
      return;
    }
    atual = blocos.Dados()[inicio];
  }

  BlocosInstancia blocos;
  std::size_t inicio = 0;      // the byte under the scan
  std::size_t fimDaLinha = 0;  // the newline of the latest line in the block, or its end
  std::size_t inteiras = 0;    // past the newline that AchaInteiras found, or 0
  long numero = 0;             // number of the latest line
  long linhaDoErro = 0;        // the line that the failed read left unread or incomplete
  bool terminada = true;       // the latest line's newline is behind the scan, or the file ended
  char atual = '\0';           // the byte under the scan; '\0' once the scan of the line is over
};

#endif
