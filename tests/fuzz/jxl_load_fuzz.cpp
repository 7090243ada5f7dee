// libFuzzer target: a JPEG XL file from arbitrary bytes, read from memory as the program reads a
// file: the header's facts, every row, and the metadata at the end. Any exception of the
// program's own kinds is a clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh jxl_load_fuzz.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/jxl/JxlCodec.h"

namespace {

constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 22;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    velto::JxlReader reader(std::make_unique<velto::TBytesStream>(data, static_cast<int64_t>(size)));
    // A few megapixels reach every path of the decoder; larger declared sizes would only measure
    // the machine's memory and time.
    if (uint64_t(reader.Width()) * uint64_t(reader.Height()) > kMaxFuzzPixels) return 0;
    const ptrdiff_t stride = ptrdiff_t(reader.Width()) * reader.Channels();
    std::vector<uint8_t> strip(static_cast<size_t>(stride) * 7);
    for (int y = 0; y < reader.Height(); y += 7) reader.ReadRows(strip.data(), stride, std::min(7, reader.Height() - y));
    reader.Finish();
  } catch (const velto::Exception&) {
  }
  return 0;
}
