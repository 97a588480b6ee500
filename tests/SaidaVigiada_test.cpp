// The watched standard output: a destination that takes fewer bytes than asked is a failed
// write, with the errno that it left, and the line state follows what it did take.

#include "SaidaVigiada.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// A destination that takes `cabe` bytes in all and no more, leaving `erroDaFalta` in errno when
// it takes fewer than asked.
class DestinoCurto : public std::streambuf {
 public:
  DestinoCurto(std::size_t cabe, int erroDaFalta) : resta(cabe), erro(erroDaFalta) {}
  const std::string& Recebido() const { return recebido; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char letra = traits_type::to_char_type(c);
    return xsputn(&letra, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t toma = std::min(static_cast<std::size_t>(n), resta);
    recebido.append(s, toma);
    resta -= toma;
    if (toma < static_cast<std::size_t>(n)) errno = erro;
    return static_cast<std::streamsize>(toma);
  }

 private:
  std::size_t resta;
  int erro;
  std::string recebido;
};

}  // namespace

TEST(SaidaVigiada, AShortWriteIsAFailure) {
  struct Caso {
    const char* nome;
    std::size_t cabe;
    int erroDaFalta;
    const char* texto;
    const char* recebido;
    int erro;  // what the watch keeps, 0 for a write that went whole
    bool aberta;
  } casos[] = {
      {"all taken", 100, ENOSPC, "Conflitos: 0\n12", "Conflitos: 0\n12", 0, true},
      {"all taken, ending a line", 100, ENOSPC, "Conflitos: 0\n", "Conflitos: 0\n", 0, false},
      {"three of five", 3, ENOSPC, "abcde", "abc", ENOSPC, true},
      {"up to a line end", 3, EPIPE, "ab\ncd", "ab\n", EPIPE, false},
      {"nothing taken", 0, ENOSPC, "abcde", "", ENOSPC, false},
      {"short, with no errno", 2, 0, "abcde", "ab", EIO, true},
  };
  for (const Caso& c : casos) {
    DestinoCurto destino(c.cabe, c.erroDaFalta);
    SaidaVigiada saida(&destino);
    std::ostream saidaPadrao(&saida);
    saidaPadrao << c.texto;
    EXPECT_EQ(destino.Recebido(), c.recebido) << c.nome;
    EXPECT_EQ(saida.Erro(), c.erro) << c.nome;
    EXPECT_EQ(saida.LinhaAberta(), c.aberta) << c.nome;
    EXPECT_EQ(static_cast<bool>(saidaPadrao), c.erro == 0) << c.nome;
    EXPECT_STREQ(LinhaPropria(saida), c.aberta ? "\n" : "") << c.nome;
  }
}

// What a short write returns is what the destination took, and the errno kept is the first
// failure's, whatever fails after it.
TEST(SaidaVigiada, ReturnsWhatWasTakenAndKeepsTheFirstErrno) {
  DestinoCurto destino(4, ENOSPC);
  SaidaVigiada saida(&destino);
  EXPECT_EQ(saida.sputn("abc", 3), 3);
  EXPECT_EQ(saida.Erro(), 0);
  EXPECT_EQ(saida.sputn("de\nf", 4), 1);
  EXPECT_EQ(saida.Erro(), ENOSPC);
  errno = 0;
  DestinoCurto cheio(0, EPIPE);
  SaidaVigiada outra(&cheio);
  EXPECT_EQ(outra.sputn("x", 1), 0);
  EXPECT_EQ(outra.sputn("y", 1), 0);
  EXPECT_EQ(outra.Erro(), EPIPE);
  EXPECT_EQ(saida.sputn("g", 1), 0);
  EXPECT_EQ(saida.Erro(), ENOSPC);
  EXPECT_EQ(destino.Recebido(), "abcd");
}
