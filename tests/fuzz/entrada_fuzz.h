#ifndef QUILVAR_TESTS_FUZZ_ENTRADA_FUZZ_H
#define QUILVAR_TESTS_FUZZ_ENTRADA_FUZZ_H

// The fuzzer's bytes as a file that the readers can read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A stream over a copy of `dados`, kept until the next call; close it before then.
inline std::FILE* AbreEntradaFuzz(const std::uint8_t* dados, std::size_t tamanho) {
  // fmemopen needs a writable buffer of at least one byte; the readers only read it.
  static std::string copia;
  copia.assign(reinterpret_cast<const char*>(dados), tamanho);
  if (copia.empty()) return std::fopen("/dev/null", "rb");
  return fmemopen(copia.data(), copia.size(), "rb");
}

#endif
