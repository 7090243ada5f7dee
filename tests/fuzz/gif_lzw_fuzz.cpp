// libFuzzer target for the LZW decoder alone. Input: width and height (16 bits each, little
// endian), one flags byte (bit 0: interlaced, bit 1: transparent fill), then the image data
// (minimum code size, sub-blocks, terminator) and whatever follows it.
//
// Besides surviving, the decoder must give the same values whichever way it writes them: the
// frame is decoded a second time one pixel wide and interlaced, which sends every string through
// the decoder's stack a value at a time, and the two must agree.
//
// Built and run by tests/fuzz/run-fuzz.sh gif_lzw_fuzz.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gif/coding/GIFErrors.h"
#include "gif/coding/LzwDecoder.h"
#include "tests/unit/gif/coding/CodeStream.h"

namespace {

// Keeps every run fast: the decoder's memory does not grow with the frame.
constexpr size_t kMaxArea = 1 << 20;
constexpr uint8_t kFill = 0xA5;

struct Decoded {
  std::vector<uint8_t> values;  // in the order they were sent
  size_t warnings = 0;
  bool failed = false;
  int64_t position = 0;
};

Decoded Decode(const uint8_t* data, size_t size, int32_t width, int32_t height, bool interlaced, uint8_t fill) {
  Decoded result;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
  velto::TBytesStream stream(data, static_cast<int64_t>(size));
  try {
    velto::DecodeImageData(stream, pixels.empty() ? nullptr : pixels.data(), width, height, interlaced,
                           [&](const std::string&) { ++result.warnings; });
  } catch (const velto::GIFException&) {
    result.failed = true;
  }
  result.position = stream.Position();
  const std::vector<int> rows = interlaced ? velto::test::InterlacedRowOrder(height) : std::vector<int>();
  for (int32_t i = 0; i < height; ++i) {
    const auto row = pixels.begin() + static_cast<long>(interlaced ? rows[static_cast<size_t>(i)] : i) * width;
    result.values.insert(result.values.end(), row, row + width);
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int32_t width = data[0] | data[1] << 8;
  const int32_t height = data[2] | data[3] << 8;
  const bool interlaced = data[4] & 1;
  const uint8_t fill = data[4] & 2 ? kFill : 0;
  const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (area > kMaxArea) return 0;

  const Decoded frame = Decode(data + 5, size - 5, width, height, interlaced, fill);
  // The stream is never left past its end.
  if (frame.position < 0 || frame.position > static_cast<int64_t>(size - 5)) __builtin_trap();
  if (area == 0) return 0;
  const Decoded stacked = Decode(data + 5, size - 5, 1, static_cast<int32_t>(area), true, fill);
  if (frame.values != stacked.values || frame.warnings != stacked.warnings || frame.failed != stacked.failed ||
      frame.position != stacked.position)
    __builtin_trap();
  return 0;
}
