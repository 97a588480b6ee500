// The floor against which a whole run of quilvar is measured: a lean program that only reads a
// DIMACS edge file, builds the rows and colours first-fit in vertex order, with none of
// quilvar's code.
//
//   piso [--boost] GRAPH
//
// Prints one line, "cores K leitura_ms A linhas_ms B coloracao_ms C": the colour count, then the
// milliseconds of reading and parsing the file, of building the rows, and of the colouring. With
// --boost (built only where Boost's graph headers are found) the rows are Boost's
// compressed_sparse_row_graph built from the edges and the colouring is Boost's
// sequential_vertex_coloring, which is first-fit in vertex order too: the same count.
//
// The file: comment lines "c ...", one problem line "p <word> <n> <m>" before any edge, edge
// lines "e <v> <w>" with 1 <= v, w <= n, blank lines; blanks (a CR too) around the fields. A
// self-loop is dropped and a repeated edge counts once. Anything else ends the run with
// "linha N: ..." on standard output and status 1, as quilvar's reader words it (an end of 0
// too: "vértice 0 fora de 1..n"); a wrong command line gets one line on standard error that
// names the fault and points to --help, with status 2.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef QUILVAR_PISO_BOOST
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/sequential_vertex_coloring.hpp>
#include <boost/property_map/property_map.hpp>
#endif

namespace {

using Relogio = std::chrono::steady_clock;

double Ms(Relogio::time_point de, Relogio::time_point ate) {
  return std::chrono::duration<double, std::milli>(ate - de).count();
}

const char* const kUso =
    "usage: piso [--boost] GRAPH\n"
    "Reads the DIMACS edge file GRAPH, builds its rows and colours it first-fit in vertex order;\n"
    "prints \"cores K leitura_ms A linhas_ms B coloracao_ms C\".\n"
    "  --boost     the rows and the colouring by Boost's graph library, where piso was built\n"
    "              with it\n"
    "  -h, --help  print this text\n";

// A wrong command line: one line that names the fault; status 2.
int Uso(const std::string& falta) {
  std::fprintf(stderr, "piso: %s (try 'piso --help')\n", falta.c_str());
  return 2;
}

// Writes the whole text to the stream and flushes it; false when any of it could not be written
// (a full disk, a closed stream).
bool Escreve(std::FILE* f, const std::string& texto) {
  return std::fwrite(texto.data(), 1, texto.size(), f) == texto.size() && std::fflush(f) == 0 &&
         !std::ferror(f);
}

// A message of a run that cannot go on: on standard output, as quilvar prints its own; status 1
// also when even that cannot be written.
int Falha(const std::string& mensagem) {
  if (!Escreve(stdout, mensagem + "\n")) {
    std::fprintf(stderr, "piso: could not write: %s\n", std::strerror(errno != 0 ? errno : EIO));
  }
  return 1;
}

// An array of T in a mapping of its own, which the kernel is asked to back with pages of 2 MiB
// (madvise, a hint): with pages of 4 KiB, the faults of a large graph's arrays cost more than
// filling them, and quilvar maps its own large arrays so too. Zeroed by the kernel; a mapping
// that fails throws std::bad_alloc.
template <class T>
class Bloco {
 public:
  Bloco() = default;
  explicit Bloco(std::size_t n) {
    Reserva(n);
    tamanho_ = n;
  }
  Bloco(const Bloco&) = delete;
  Bloco& operator=(const Bloco&) = delete;
  Bloco(Bloco&& o) noexcept { Troca(o); }
  Bloco& operator=(Bloco&& o) noexcept {
    Bloco velho;
    velho.Troca(*this);
    Troca(o);
    return *this;
  }
  ~Bloco() {
    if (dados_ != nullptr) ::munmap(dados_, bytes_);
  }

  T* data() { return dados_; }
  const T* data() const { return dados_; }
  std::size_t size() const { return tamanho_; }
  std::size_t capacity() const { return bytes_ / sizeof(T); }
  T& operator[](std::size_t i) { return dados_[i]; }
  const T& operator[](std::size_t i) const { return dados_[i]; }

  // Room for at least n elements, those held kept.
  void Reserva(std::size_t n) {
    if (n <= capacity()) return;
    constexpr std::size_t pagina = std::size_t{1} << 21;
    const std::size_t bytes = (n * sizeof(T) + pagina - 1) / pagina * pagina;
    void* mapa =
        ::mmap(nullptr, bytes + pagina, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapa == MAP_FAILED) throw std::bad_alloc();
    // On a boundary of a large page, so that the kernel can back it with them.
    char* comeco = static_cast<char*>(mapa);
    const std::size_t antes = (pagina - reinterpret_cast<std::uintptr_t>(comeco) % pagina) % pagina;
    if (antes > 0) ::munmap(comeco, antes);
    ::munmap(comeco + antes + bytes, pagina - antes);
    comeco += antes;
#ifdef MADV_HUGEPAGE
    ::madvise(comeco, bytes, MADV_HUGEPAGE);
#endif
    if (tamanho_ > 0) std::memcpy(comeco, dados_, tamanho_ * sizeof(T));
    if (dados_ != nullptr) ::munmap(dados_, bytes_);
    dados_ = reinterpret_cast<T*>(comeco);
    bytes_ = bytes;
  }
  void push_back(T x) {
    if (tamanho_ == capacity()) [[unlikely]]
      Cresce();
    dados_[tamanho_++] = x;
  }
  // Fewer elements, or more up to the capacity, which the caller fills.
  void Redimensiona(std::size_t n) { tamanho_ = n; }

 private:
  // Out of the line, so that push_back stays small enough to be inlined.
  [[gnu::noinline]] void Cresce() { Reserva(2 * tamanho_ + 1); }
  void Troca(Bloco& o) noexcept {
    std::swap(dados_, o.dados_);
    std::swap(tamanho_, o.tamanho_);
    std::swap(bytes_, o.bytes_);
  }

  T* dados_ = nullptr;
  std::size_t tamanho_ = 0;
  std::size_t bytes_ = 0;
};

// The whole file in one buffer. A regular file is
// read into one block of its size (plus one byte, so that the end is seen by the first read that
// returns 0); anything else, or a file that grew, in blocks that double. Empty and `erro` set
// when the file cannot be opened or read.
Bloco<char> LeArquivo(const char* caminho, int& erro) {
  erro = 0;
  const int fd = ::open(caminho, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    erro = errno;
    return {};
  }
  struct stat st {};
  std::size_t capacidade = std::size_t{1} << 20;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    capacidade = static_cast<std::size_t>(st.st_size) + 1;
  }
  Bloco<char> t;
  t.Reserva(capacidade);
  for (;;) {
    if (t.size() == t.capacity()) t.Reserva(2 * t.capacity());
    const ssize_t r = ::read(fd, t.data() + t.size(), t.capacity() - t.size());
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      erro = errno;
      break;
    }
    t.Redimensiona(t.size() + static_cast<std::size_t>(r));
  }
  ::close(fd);
  return t;
}

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line at blanks into at most `maximo` fields; the count of fields, or maximo + 1 when
// there are more.
std::size_t Campos(std::string_view linha, std::string_view* campos, std::size_t maximo) {
  std::size_t k = 0, i = 0;
  while (i < linha.size()) {
    while (i < linha.size() && Branco(linha[i])) i++;
    if (i == linha.size()) break;
    std::size_t fim = i;
    while (fim < linha.size() && !Branco(linha[fim])) fim++;
    if (k == maximo) return maximo + 1;
    campos[k++] = linha.substr(i, fim - i);
    i = fim;
  }
  return k;
}

// A decimal number that fills the whole field and fits in 64 bits.
bool Numero(std::string_view campo, std::uint64_t& valor) {
  const auto [fim, ec] = std::from_chars(campo.data(), campo.data() + campo.size(), valor);
  return ec == std::errc{} && fim == campo.data() + campo.size();
}

struct Arestas {
  std::uint32_t n = 0;
  Bloco<std::uint32_t> pontas;  // v0 w0 v1 w1 ..., from 0, self-loops left out
};

// The end of the field that starts at p: the next blank, or the end of the line.
const char* FimDoCampo(const char* p, const char* fim) {
  while (p < fim && !Branco(*p)) p++;
  return p;
}

// Parses the file; an empty string when it is sound, else the message of the line that is not.
// Edge lines, nearly all of the file, are parsed in place; the rest through Campos.
std::string Analisa(std::string_view texto, Arestas& g) {
  bool problema = false;
  std::uint64_t numero = 0;
  std::string_view campos[4];
  const char* p = texto.data();
  const char* const fimDoTexto = p + texto.size();
  while (p < fimDoTexto) {
    numero++;
    const char* fim = static_cast<const char*>(std::memchr(p, '\n', fimDoTexto - p));
    if (fim == nullptr) fim = fimDoTexto;
    const std::string_view linha(p, fim - p);
    const char* q = p + 1;
    p = fim + 1;
    // Built only for a message: a string per line would cost more than the line's parsing.
    auto prefixo = [numero] { return "linha " + std::to_string(numero) + ": "; };
    if (linha.empty()) continue;
    if (linha[0] == 'c') continue;
    if (linha[0] == 'e' && linha.size() > 1 && Branco(linha[1])) {
      if (!problema) return prefixo() + "aresta antes da linha de problema";
      std::uint64_t ponta[2];
      for (int i = 0; i < 2; i++) {
        while (q < fim && Branco(*q)) q++;
        if (q == fim) return prefixo() + "linha de aresta fora da forma e <v> <w>";
        const char* fimDoCampo = FimDoCampo(q, fim);
        const auto [depois, ec] = std::from_chars(q, fimDoCampo, ponta[i]);
        if (ec != std::errc{} || depois != fimDoCampo || ponta[i] < 1 || ponta[i] > g.n) {
          return prefixo() + "vértice " + std::string(q, fimDoCampo) + " fora de 1.." +
                 std::to_string(g.n);
        }
        q = fimDoCampo;
      }
      while (q < fim && Branco(*q)) q++;
      if (q != fim) return prefixo() + "linha de aresta fora da forma e <v> <w>";
      if (ponta[0] == ponta[1]) continue;
      g.pontas.push_back(static_cast<std::uint32_t>(ponta[0] - 1));
      g.pontas.push_back(static_cast<std::uint32_t>(ponta[1] - 1));
      continue;
    }
    const std::size_t k = Campos(linha, campos, 4);
    if (k == 0) continue;
    if (campos[0] == "p") {
      if (problema) return prefixo() + "segunda linha de problema";
      std::uint64_t n = 0, m = 0;
      if (k != 4 || !Numero(campos[2], n) || !Numero(campos[3], m)) {
        return prefixo() + "linha de problema fora da forma p <palavra> <vértices> <arestas>";
      }
      // A vertex must fit in 32 bits, and n itself too, as the colours go up to n.
      if (n >= UINT32_MAX) return prefixo() + "vértices demais: " + std::string(campos[2]);
      g.n = static_cast<std::uint32_t>(n);
      // The header's count only reserves room, never more than the file's lines could hold.
      g.pontas.Reserva(2 * std::min<std::uint64_t>(m, texto.size() / 6));
      problema = true;
    } else if (campos[0] == "e") {
      return prefixo() + "linha de aresta fora da forma e <v> <w>";
    } else {
      return prefixo() + "linha que não é comentário, problema nem aresta";
    }
  }
  if (!problema) return "linha " + std::to_string(numero) + ": sem linha de problema";
  return {};
}

// Rows: vertex v's distinct neighbours, ascending, in vizinhos[inicio[v] .. inicio[v + 1]).
struct Linhas {
  Bloco<std::uint64_t> inicio;
  Bloco<std::uint32_t> vizinhos;
};

// Two counting sorts: the arcs by their tail into rows in file order, then, walking those rows
// by ascending vertex w, each neighbour u of w receives w at the end of its row, so every row
// comes out ascending; duplicates are then adjacent, and squeezed out in place.
Linhas ConstroiLinhas(Arestas& g) {
  const std::size_t n = g.n;
  Linhas l;
  l.inicio = Bloco<std::uint64_t>(n + 1);
  for (std::size_t i = 0; i < g.pontas.size(); i++) l.inicio[g.pontas[i] + 1]++;
  for (std::size_t v = 0; v < n; v++) l.inicio[v + 1] += l.inicio[v];
  Bloco<std::uint32_t> soltos(g.pontas.size());
  Bloco<std::uint64_t> proximo(n);
  {
    if (n > 0) std::memcpy(proximo.data(), l.inicio.data(), n * sizeof(std::uint64_t));
    for (std::size_t i = 0; i < g.pontas.size(); i += 2) {
      const std::uint32_t v = g.pontas[i], w = g.pontas[i + 1];
      soltos[proximo[v]++] = w;
      soltos[proximo[w]++] = v;
    }
  }
  g.pontas = {};
  l.vizinhos = Bloco<std::uint32_t>(soltos.size());
  {
    if (n > 0) std::memcpy(proximo.data(), l.inicio.data(), n * sizeof(std::uint64_t));
    for (std::size_t w = 0; w < n; w++) {
      for (std::uint64_t i = l.inicio[w]; i < l.inicio[w + 1]; i++) {
        l.vizinhos[proximo[soltos[i]]++] = static_cast<std::uint32_t>(w);
      }
    }
  }
  soltos = {};
  proximo = {};
  std::uint64_t escrito = 0;
  for (std::size_t v = 0; v < n; v++) {
    const std::uint64_t de = l.inicio[v], ate = l.inicio[v + 1];
    l.inicio[v] = escrito;
    for (std::uint64_t i = de; i < ate; i++) {
      if (i == de || l.vizinhos[i] != l.vizinhos[i - 1]) l.vizinhos[escrito++] = l.vizinhos[i];
    }
  }
  l.inicio[n] = escrito;
  l.vizinhos.Redimensiona(escrito);
  return l;
}

// First-fit in vertex order: each vertex takes the least colour that none of its coloured
// neighbours holds. A colour is at most the vertex's degree, so at most n - 1. The count.
std::uint32_t PrimeiroAjuste(const Linhas& l, std::uint32_t n) {
  Bloco<std::uint32_t> cor(n);
  // marca[c] == v + 1 while vertex v is coloured: c is held by one of v's neighbours.
  Bloco<std::uint32_t> marca(static_cast<std::size_t>(n) + 1);
  std::uint32_t cores = 0;
  for (std::uint32_t v = 0; v < n; v++) {
    for (std::uint64_t i = l.inicio[v]; i < l.inicio[v + 1]; i++) {
      const std::uint32_t w = l.vizinhos[i];
      if (w < v) marca[cor[w]] = v + 1;
    }
    std::uint32_t c = 0;
    while (marca[c] == v + 1) c++;
    cor[v] = c;
    cores = std::max(cores, c + 1);
  }
  return cores;
}

#ifdef QUILVAR_PISO_BOOST
using GrafoBoost = boost::compressed_sparse_row_graph<boost::directedS>;

// Boost's CSR graph holds arcs: each edge goes in both ways, repeats kept (they change no
// colour).
GrafoBoost ConstroiBoost(Arestas& g) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> arcos;
  arcos.reserve(g.pontas.size());
  for (std::size_t i = 0; i < g.pontas.size(); i += 2) {
    arcos.emplace_back(g.pontas[i], g.pontas[i + 1]);
    arcos.emplace_back(g.pontas[i + 1], g.pontas[i]);
  }
  g.pontas = {};
  return GrafoBoost(boost::edges_are_unsorted_multi_pass, arcos.begin(), arcos.end(), g.n);
}

std::uint32_t ColoreBoost(const GrafoBoost& grafo) {
  std::vector<std::size_t> cor(boost::num_vertices(grafo));
  auto mapa =
      boost::make_iterator_property_map(cor.begin(), boost::get(boost::vertex_index, grafo));
  return static_cast<std::uint32_t>(boost::sequential_vertex_coloring(grafo, mapa));
}
#endif

// The measured run of the file at `caminho`; the status of the program.
int Roda(const char* caminho, bool comBoost) {
  const auto t0 = Relogio::now();
  int erro = 0;
  Bloco<char> texto = LeArquivo(caminho, erro);
  if (erro != 0) {
    return Falha(std::string(caminho) + ": " + std::strerror(erro));
  }
  Arestas g;
  const std::string falha = Analisa({texto.data(), texto.size()}, g);
  if (!falha.empty()) return Falha(falha);
  texto = {};
  const std::uint32_t n = g.n;
  const auto t1 = Relogio::now();
  std::uint32_t cores = 0;
  Relogio::time_point t2, t3;
#ifdef QUILVAR_PISO_BOOST
  if (comBoost) {
    const GrafoBoost grafo = ConstroiBoost(g);
    t2 = Relogio::now();
    cores = ColoreBoost(grafo);
    t3 = Relogio::now();
  }
#endif
  if (!comBoost) {
    const Linhas linhas = ConstroiLinhas(g);
    t2 = Relogio::now();
    cores = PrimeiroAjuste(linhas, n);
    t3 = Relogio::now();
  }
  char linha[160];
  std::snprintf(linha, sizeof linha, "cores %u leitura_ms %.3f linhas_ms %.3f coloracao_ms %.3f\n",
                cores, Ms(t0, t1), Ms(t1, t2), Ms(t2, t3));
  if (!Escreve(stdout, linha)) {
    std::fprintf(stderr, "piso: could not write: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    return Escreve(stdout, kUso) ? 0 : 1;
  }
  bool comBoost = false;
  std::vector<std::string_view> grafos;
  for (const std::string_view a : args) {
    if (a == "--boost") {
      comBoost = true;
    } else if (a == "--help" || a == "-h") {
      return Uso(std::string(a) + " goes alone");
    } else if (a.size() > 1 && a[0] == '-') {
      return Uso("unknown option '" + std::string(a) + "'");
    } else {
      grafos.push_back(a);
    }
  }
  if (grafos.empty()) return Uso("no graph given");
  if (grafos.size() > 1) return Uso("one graph only");
#ifndef QUILVAR_PISO_BOOST
  if (comBoost)
    return Uso("--boost is not available: piso was built without Boost's graph headers");
#endif

  try {
    return Roda(std::string(grafos[0]).c_str(), comBoost);
  } catch (const std::bad_alloc&) {
    return Falha("piso: not enough memory");
  }
}
