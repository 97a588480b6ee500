#ifndef QUILVAR_SAIDAVIGIADA_H
#define QUILVAR_SAIDAVIGIADA_H

// The program's standard output, watched for writes that fail.

#include <cerrno>
#include <streambuf>

// Passes everything written to std::cout on to the stream's own buffer, and keeps the errno of
// the first write or flush that fails, for the line that says why the output was lost.
class SaidaVigiada : public std::streambuf {
 public:
  explicit SaidaVigiada(std::streambuf* proprio) : destino(proprio) {}
  std::streambuf* Destino() const { return destino; }
  int Erro() const { return erro; }
  // Whether a line was begun and not ended: the search's improving values are written without
  // a line end.
  bool LinhaAberta() const { return aberta; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (traits_type::eq_int_type(destino->sputc(traits_type::to_char_type(c)),
                                 traits_type::eof())) {
      return Falha();
    }
    aberta = traits_type::to_char_type(c) != '\n';
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    errno = 0;
    const std::streamsize escritos = destino->sputn(s, n);
    if (escritos != n) Falha();
    if (escritos > 0) aberta = s[escritos - 1] != '\n';
    return escritos;
  }
  int sync() override {
    errno = 0;
    if (destino->pubsync() == 0) return 0;
    Falha();
    return -1;
  }

 private:
  int_type Falha() {
    if (erro == 0) erro = errno != 0 ? errno : EIO;
    return traits_type::eof();
  }
  std::streambuf* destino;
  int erro = 0;
  bool aberta = false;  // the last character written was not a line end
};

// What puts the message of a run that cannot go on on a line of its own: a line end when the
// search has written improving values, which it writes without one.
inline const char* LinhaPropria(const SaidaVigiada& saida) {
  return saida.LinhaAberta() ? "\n" : "";
}

#endif  // QUILVAR_SAIDAVIGIADA_H
