#pragma once
// What a fuzz target does with a codec's reader: every row in strips, then the metadata, as the
// program's workers read a picture. Any exception of the program's own kinds is a clean refusal.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/graphics/PictureCodec.h"

namespace velto::fuzz {

// A few megapixels reach every path of a decoder; larger declared sizes would only measure the
// machine's memory and time.
inline constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 22;

// Reads the whole picture the reader made opens, unless it is larger than kMaxFuzzPixels.
template <class Open>
void ReadPicture(const Open& open) {
  try {
    const auto reader = open();
    if (uint64_t(reader->Width()) * uint64_t(reader->Height()) > kMaxFuzzPixels) return;
    const ptrdiff_t stride = ptrdiff_t(reader->Width()) * reader->Channels();
    std::vector<uint8_t> strip(static_cast<size_t>(stride) * 7);
    for (int y = 0; y < reader->Height(); y += 7) reader->ReadRows(strip.data(), stride, std::min(7, reader->Height() - y));
    reader->Finish();
  } catch (const Exception&) {
  }
}

}  // namespace velto::fuzz
