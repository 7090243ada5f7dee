#pragma once
// One source pixel's share in a target pixel. Kept free of library headers: the vector passes,
// compiled for other instruction sets, include it too.

#include <cstdint>

namespace velto {

struct Contributor {
  int32_t Pixel;  // source column or row, always inside the source
  float Weight;   // never 0
};

// Source indices begin..end-1: all that a run of consecutive contributor lists names.
struct SourceSpan {
  int32_t begin, end;
};

}  // namespace velto
