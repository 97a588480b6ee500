#ifndef QUILVAR_VARREDURAINSTANCIA_H
#define QUILVAR_VARREDURAINSTANCIA_H

// The one scanner of the instance's lines and numbers, which the header read and the edge read
// share. The first character of a line decides its kind; fields are scanned as sscanf would scan
// them (a blank matches any run of white space, text after the last field is ignored, a NUL byte
// ends what a scan sees of its line), but numbers are read without its undefined behaviour, and
// a line of any length is scanned as it streams in, in memory that does not grow with it.
//
// A line is scanned a byte at a time through a cursor, Atual() and Avanca(): the lines of the
// file themselves (LinhasInstancia), a line that lies whole in the block (LinhaNoBloco) or a
// string (TextoInstancia). Numbers are read by one function over any cursor, LeNumeroDe, and so
// are the two kinds of line that hold them (GramaticaInstancia.h).

#include <algorithm>
#include <climits>
#include <cstddef>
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
  // its newline, takes it: returns its first byte, and the line is over for the scan. Else
  // nullptr, and nothing is taken: Proxima then reads that line, or finds the end of the file.
  [[nodiscard]] const char* ProximaNoBloco() {
    if (!terminada) {
      if (fimDaLinha == blocos.Fim()) return nullptr;
      inicio = fimDaLinha + 1;
      terminada = true;
      atual = '\0';
    }
    const char* novaLinha = NovaLinhaDesde(inicio);
    if (novaLinha == nullptr) {
      Recua();
      if (fimDaLinha == blocos.Fim()) return nullptr;
      novaLinha = blocos.Dados() + fimDaLinha;
    }
    const char* linha = blocos.Dados() + inicio;
    inicio = static_cast<std::size_t>(novaLinha - blocos.Dados()) + 1;
    numero++;
    return linha;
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

  // True when a byte is left to scan; reads a new block when the latest one is scanned.
  bool Enche() {
    if (inicio < blocos.Fim()) return true;
    blocos.Descarta(blocos.Fim());
    inicio = 0;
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
  long numero = 0;             // number of the latest line
  long linhaDoErro = 0;        // the line that the failed read left unread or incomplete
  bool terminada = true;       // the latest line's newline is behind the scan, or the file ended
  char atual = '\0';           // the byte under the scan; '\0' once the scan of the line is over
};

// A line that lies whole in the block, up to its newline, scanned as LinhasInstancia scans it.
// Its text stays in place while the line is scanned, so a number's text is not copied.
struct LinhaNoBloco {
  static constexpr bool textoFica = true;
  const char* p;
  char Atual() const { return *p == '\n' ? '\0' : *p; }
  void Avanca() { p++; }  // past a byte that Atual gave, which is not '\0'
  const char* Aqui() const { return p; }
};

// The text of a string, up to its NUL, scanned as LinhasInstancia scans a line.
struct TextoInstancia {
  static constexpr bool textoFica = true;
  const char* p;
  char Atual() const { return *p; }
  void Avanca() { p++; }  // past a byte that Atual gave, which is not '\0'
  const char* Aqui() const { return p; }
};

// One "%d" field of a line.
struct NumeroInstancia {
  static constexpr std::size_t mostrado = 24;  // characters of the text kept for messages

  long long valor = 0;  // saturated far outside int when the text is longer
  bool cabeEmInt = false;
  // The sign and the digits as written: where they stand in a line whose text stays in place
  // (valid while that line is), else copied, the first `mostrado` of them, into escrito.
  const char* fonte = nullptr;
  char escrito[mostrado];
  std::size_t tamanho = 0;  // characters of the text, of which escrito holds at most `mostrado`

  // The number as written, for messages: "..." after the first characters of a longer one.
  std::string Texto() const {
    return std::string(fonte ? fonte : escrito, std::min(tamanho, mostrado)) +
           (tamanho > mostrado ? "..." : "");
  }
};

// A number is read up to this, then stays: far outside int, and far from overflowing.
inline constexpr long long tetoNumeroInstancia = 1LL << 40;

// The white space of "%d": the blank, and '\t', '\n', '\v', '\f' and '\r', which are consecutive.
inline bool EspacoInstancia(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

template <typename Leitura>
void PulaEspacosInstancia(Leitura& leitura) {
  while (EspacoInstancia(leitura.Atual())) leitura.Avanca();
}

// Scans an optionally signed decimal integer, of any length, after any white space, as "%d"
// does. Returns false when no digit follows; the scan then stands past the white space, and
// past a sign if there is one.
// Inlined into each scan of a line: called for every number of every edge line, it is most of
// the reading's time, and inlined it keeps its cursor in registers.
template <typename Leitura>
[[nodiscard, gnu::always_inline]] inline bool LeNumeroDe(Leitura& leitura,
                                                         NumeroInstancia& numero) {
  PulaEspacosInstancia(leitura);
  constexpr std::size_t mostrado = NumeroInstancia::mostrado;
  const char* fonte = nullptr;
  if constexpr (Leitura::textoFica) fonte = leitura.Aqui();
  std::size_t tamanho = 0;
  auto guarda = [&](char c) {
    if constexpr (!Leitura::textoFica) {
      if (tamanho < mostrado) numero.escrito[tamanho] = c;
    }
    tamanho++;
  };
  const char sinal = leitura.Atual();
  const bool negativo = sinal == '-';
  if (sinal == '-' || sinal == '+') {
    guarda(sinal);
    leitura.Avanca();
  }
  if (leitura.Atual() < '0' || leitura.Atual() > '9') return false;
  long long valor = 0;
  for (char c = leitura.Atual(); c >= '0' && c <= '9'; leitura.Avanca(), c = leitura.Atual()) {
    if (valor < tetoNumeroInstancia) valor = valor * 10 + (c - '0');
    guarda(c);
  }
  numero.valor = negativo ? -valor : valor;
  numero.cabeEmInt = numero.valor >= INT_MIN && numero.valor <= INT_MAX;
  numero.fonte = fonte;
  numero.tamanho = tamanho;
  return true;
}

// LeNumeroDe over a string; when no digit follows, p is left past the white space only.
inline bool LeNumeroInstancia(const char*& p, NumeroInstancia& numero) {
  TextoInstancia texto{p};
  PulaEspacosInstancia(texto);
  p = texto.p;
  if (!LeNumeroDe(texto, numero)) return false;
  p = texto.p;
  return true;
}

#endif
