#pragma once
// A file-size ceiling for outputs coded with loss: the highest quality whose file fits, found by
// halving the range of qualities, each candidate encoded into memory.

#include <cstdint>
#include <functional>
#include <vector>

namespace velto {

// The lowest quality a ceiling brings an output down to.
inline constexpr int kLowestQuality = 1;
// At most this many encodes per file: the chosen quality first, then a bisection of the 99 or
// fewer qualities below it (7 halvings).
inline constexpr int kMaxCeilingEncodes = 8;

struct FittedEncoding {
  std::vector<uint8_t> bytes;  // the file at quality
  int quality = 0;
  bool fits = false;  // false: even kLowestQuality is larger than the ceiling, and bytes are its file
  int encodes = 0;
};

// The file encode makes at quality when it is at most maxBytes long; otherwise the one of the
// highest quality below it that is, or the one of kLowestQuality when none is. encode is called
// at most kMaxCeilingEncodes times.
FittedEncoding EncodeWithin(uint64_t maxBytes, int quality, const std::function<std::vector<uint8_t>(int quality)>& encode);

}  // namespace velto
