#pragma once
// One source pixel's share in a target pixel. Kept free of library headers: the vector passes,
// compiled for other instruction sets, include it too.

#include <cstdint>

namespace velto {

struct Contributor {
  int32_t Pixel;  // source column or row, always inside the source
  float Weight;   // never 0
};

}  // namespace velto
