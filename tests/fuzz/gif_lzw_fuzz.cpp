// libFuzzer target for the LZW decoder alone. Input: width and height (16 bits each, little
// endian), one flags byte (bit 0: interlaced, bit 1: transparent fill), then the image data
// (minimum code size, sub-blocks, terminator) and whatever follows it.
//
// Built and run by tests/fuzz/run-fuzz.sh gif_lzw_fuzz.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/coding/GIFErrors.h"
#include "gif/coding/LzwDecoder.h"

namespace {

// Keeps every run fast: the decoder's memory does not grow with the frame.
constexpr size_t kMaxArea = 1 << 20;
constexpr uint8_t kFill = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int32_t width = data[0] | data[1] << 8;
  const int32_t height = data[2] | data[3] << 8;
  const bool interlaced = data[4] & 1;
  const uint8_t fill = data[4] & 2 ? kFill : 0;
  const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (area > kMaxArea) return 0;

  std::vector<uint8_t> pixels(area, fill);
  velto::TBytesStream stream(data + 5, static_cast<int64_t>(size - 5));
  size_t warnings = 0;
  try {
    velto::DecodeImageData(stream, pixels.empty() ? nullptr : pixels.data(), width, height, interlaced,
                           [&](const std::string&) { ++warnings; });
  } catch (const velto::GIFException&) {
  }
  // The stream is never left past its end.
  const int64_t position = stream.Position();
  if (position < 0 || position > static_cast<int64_t>(size - 5)) __builtin_trap();
  return 0;
}
