#ifndef QUILVAR_VARREDURAINSTANCIA_H
#define QUILVAR_VARREDURAINSTANCIA_H

// The one scanner of the instance's lines and numbers, which the header read and the edge read
// share. The first character of a line decides its kind; fields are scanned as sscanf would scan
// them (a blank matches any run of white space, text after the last field is ignored, a NUL byte
// ends what a scan sees of its line), but numbers are read without its undefined behaviour, and
// a line of any length is scanned as it streams in, in memory that does not grow with it.
//
// A line is scanned a byte at a time through a cursor, Atual() and Avanca(): the lines of the
// file themselves (LinhasInstancia.h), a line that lies whole in the block (LinhaNoBloco) or a
// string (TextoInstancia); where the text stays in place, runs of digits and blanks are scanned
// over its bytes (Aqui() and Salta()). Numbers are read by one function over any cursor,
// LeNumeroDe, and so are the two kinds of line that hold them (GramaticaInstancia.h).

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "LinhasInstancia.h"

// A line that lies whole in the block, up to its newline, scanned as LinhasInstancia scans it.
// Its text stays in place while the line is scanned, so a number's text is not copied, and runs
// of bytes that are none of its ends (digits, blanks but the newline) are scanned over the bytes
// themselves (Aqui, Salta), eight at a time: the block holds eight bytes from any byte of the
// line (LinhasInstancia::ProximaNoBloco), past the newline those of the lines after it.
struct LinhaNoBloco {
  static constexpr bool textoFica = true;
  static constexpr char fim = '\n';  // the byte that ends the line, which Atual gives as '\0'
  const char* p;
  char Atual() const { return *p == fim ? '\0' : *p; }
  void Avanca() { p++; }  // past a byte that Atual gave, which is not '\0'
  const char* Aqui() const { return p; }
  void Salta(const char* q) { p = q; }  // to q, past bytes of the line that are none of its ends
  static constexpr bool OitoLegiveis(const char*) { return true; }
};

// The text of a string, up to its NUL, scanned as LinhasInstancia scans a line; nothing past its
// NUL is read.
struct TextoInstancia {
  static constexpr bool textoFica = true;
  static constexpr char fim = '\0';
  const char* p;
  char Atual() const { return *p; }
  void Avanca() { p++; }  // past a byte that Atual gave, which is not '\0'
  const char* Aqui() const { return p; }
  void Salta(const char* q) { p = q; }
  static constexpr bool OitoLegiveis(const char*) { return false; }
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
// No number of this many digits reaches the ceiling.
inline constexpr std::size_t digitosAbaixoDoTeto = 12;
static_assert(1'000'000'000'000LL <= tetoNumeroInstancia);

// The white space of "%d": the blank, and '\t', '\n', '\v', '\f' and '\r', which are consecutive.
inline bool EspacoInstancia(char c) {
  return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// The digit of a byte, above 9 for any other byte: neither a NUL nor a newline is a digit, so a
// run of digits is the same over a line's bytes and through its cursor.
inline unsigned DigitoInstancia(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// The digits from q, eight bytes of which can be read, the first a digit: when fewer than eight,
// their value into `valor` and q past them; else false, and nothing moves. The eight bytes are
// taken as one word, its first byte lowest: a byte is a digit when neither taking '0' from it
// nor adding 0x46 to it ('9' + 0x46 = 0x7f) sets its top bit. A carry or a borrow only crosses
// from a byte that is not a digit into those after it, which are not looked at.
[[gnu::always_inline]] inline bool MenosDeOitoDigitosInstancia(const char*& q,
                                                               unsigned long long& valor) {
  std::uint64_t x;
  std::memcpy(&x, q, sizeof x);
  const std::uint64_t digitos = x - 0x3030303030303030ULL;
  const std::uint64_t outros = (digitos | (x + 0x4646464646464646ULL)) & 0x8080808080808080ULL;
  if (outros == 0) return false;
  // The lowest top bit marked is that of byte `quantos`, 1 to 7: bit 8 * quantos + 7.
  const unsigned bits = static_cast<unsigned>(__builtin_ctzll(outros)) & ~7U;  // 8 * quantos
  // The digits at the top of the word, zeros below them: then pairs, fours and eights of them
  // are summed up, each by one product.
  std::uint64_t v = digitos << (64 - bits);
  v = (v * (1 + (10 << 8))) >> 8;
  v = ((v & 0x00ff00ff00ff00ffULL) * (1 + (100 << 16))) >> 16;
  valor = ((v & 0x0000ffff0000ffffULL) * (1 + (10000ULL << 32))) >> 32;
  q += bits / 8;
  return true;
}

template <typename Leitura>
[[gnu::always_inline]] inline void PulaEspacosInstancia(Leitura& leitura) {
  if constexpr (Leitura::textoFica) {
    const char* q = leitura.Aqui();
    while (*q == ' ' || (EspacoInstancia(*q) && *q != Leitura::fim)) q++;
    leitura.Salta(q);
  } else {
    while (EspacoInstancia(leitura.Atual())) leitura.Avanca();
  }
}

// Scans an optionally signed decimal integer, of any length, after any white space, as "%d"
// does. Returns false when no digit follows; the scan then stands past the white space, and
// past a sign if there is one.
// Inlined into each scan of a line: called for every number of every edge line, it is most of
// the reading's time, and inlined it keeps its cursor in registers. Where the text stays in
// place, its digits are scanned over the bytes themselves, and its text is where it stands.
template <typename Leitura>
[[nodiscard, gnu::always_inline]] inline bool LeNumeroDe(Leitura& leitura,
                                                         NumeroInstancia& numero) {
  PulaEspacosInstancia(leitura);
  bool negativo = false;
  long long valor = 0;
  if constexpr (Leitura::textoFica) {
    const char* const fonte = leitura.Aqui();
    const char* q = fonte;
    // The value of the digits from q, whose first is d; q is left past them. Inlined where it
    // is called, as LeNumeroDe is, in the signed number's path apart, where alone it is negated.
    auto digitos = [&](unsigned d) __attribute__((always_inline)) {
      const char* const inicio = q;
      unsigned long long lido;
      if (leitura.OitoLegiveis(q) && MenosDeOitoDigitosInstancia(q, lido)) {
        return static_cast<long long>(lido);
      }
      // Up to digitosAbaixoDoTeto digits the value stays below the ceiling, which it need not be
      // checked against; a longer number is read again, a digit at a time.
      lido = 0;  // wraps past 19 digits, when it is read again
      do {
        lido = lido * 10 + d;
        d = DigitoInstancia(*++q);
      } while (d <= 9);
      if (static_cast<std::size_t>(q - inicio) <= digitosAbaixoDoTeto) {
        return static_cast<long long>(lido);
      }
      long long saturado = 0;
      for (const char* c = inicio; c != q; c++) {
        if (saturado < tetoNumeroInstancia) saturado = saturado * 10 + DigitoInstancia(*c);
      }
      return saturado;
    };
    if (const unsigned d = DigitoInstancia(*q); d <= 9) {
      valor = digitos(d);
    } else {  // a sign, or no number
      if (*q != '-' && *q != '+') return false;
      negativo = *q++ == '-';
      const unsigned primeiro = DigitoInstancia(*q);
      if (primeiro > 9) {
        leitura.Salta(q);
        return false;
      }
      valor = negativo ? -digitos(primeiro) : digitos(primeiro);
    }
    leitura.Salta(q);
    numero.fonte = fonte;
    numero.tamanho = static_cast<std::size_t>(q - fonte);
  } else {
    constexpr std::size_t mostrado = NumeroInstancia::mostrado;
    std::size_t tamanho = 0;
    auto guarda = [&](char c) {
      if (tamanho < mostrado) numero.escrito[tamanho] = c;
      tamanho++;
    };
    const char sinal = leitura.Atual();
    if (sinal == '-' || sinal == '+') {
      negativo = sinal == '-';
      guarda(sinal);
      leitura.Avanca();
    }
    unsigned d = DigitoInstancia(leitura.Atual());
    if (d > 9) return false;
    do {
      if (valor < tetoNumeroInstancia) valor = valor * 10 + d;
      guarda(leitura.Atual());
      leitura.Avanca();
      d = DigitoInstancia(leitura.Atual());
    } while (d <= 9);
    numero.fonte = nullptr;
    numero.tamanho = tamanho;
    if (negativo) valor = -valor;
  }
  numero.valor = valor;
  numero.cabeEmInt = numero.valor >= INT_MIN && numero.valor <= INT_MAX;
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
