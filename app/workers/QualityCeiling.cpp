#include "app/workers/QualityCeiling.h"

#include <algorithm>

namespace velto {

FittedEncoding EncodeWithin(uint64_t maxBytes, int quality,
                            const std::function<std::vector<uint8_t>(int quality)>& encode) {
  FittedEncoding result;
  quality = std::clamp(quality, kLowestQuality, 100);
  result.bytes = encode(quality);
  result.quality = quality;
  result.encodes = 1;
  result.fits = result.bytes.size() <= maxBytes;
  if (result.fits) return result;

  // Files grow with quality, so the qualities that fit are those below some bound: halve
  // [low, high] until it is found. A range that never fits ends on an encode of its lowest.
  int low = kLowestQuality, high = quality - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    std::vector<uint8_t> bytes = encode(middle);
    ++result.encodes;
    const bool fits = bytes.size() <= maxBytes;
    // Each fitting file tried is of a higher quality than the one before; while none fits, the
    // lowest tried is kept.
    if (fits || (!result.fits && middle < result.quality)) {
      result.bytes = std::move(bytes);
      result.quality = middle;
      result.fits = fits;
    }
    if (fits) low = middle + 1;
    else high = middle - 1;
  }
  return result;
}

}  // namespace velto
