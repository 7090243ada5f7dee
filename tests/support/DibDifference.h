#pragma once
// How far apart two rasters are: what codec tests allow a lossy or rounded round trip.

#include <algorithm>
#include <cstdlib>

#include "platform/bmp/Dib.h"

namespace velto::test {

// The largest difference of any channel; -1 when sizes or formats differ.
inline int MaxDifference(const Dib& a, const Dib& b) {
  if (a.width != b.width || a.height != b.height || a.format != b.format) return -1;
  int largest = 0;
  const size_t bytes = Dib::PixelBytesFor(a.width, a.format);
  for (int y = 0; y < a.height; ++y)
    for (size_t i = 0; i < bytes; ++i) largest = std::max(largest, std::abs(int(a.Row(y)[i]) - int(b.Row(y)[i])));
  return largest;
}

}  // namespace velto::test
