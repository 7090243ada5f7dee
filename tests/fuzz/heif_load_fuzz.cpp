// libFuzzer target: a HEIF file from arbitrary bytes, read as the program reads it: the primary
// image's rows, a thumbnail's rows as the fast grade takes them, and the metadata. Any exception
// of the program's own kinds is a clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh heif_load_fuzz.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/heif/HeifCodec.h"

namespace {

// A few megapixels reach every path of the decoder; larger declared sizes would only measure the
// machine's memory and time.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 22;

void ReadAll(velto::HeifReader& reader) {
  if (uint64_t(reader.Width()) * uint64_t(reader.Height()) > kMaxFuzzPixels) return;
  std::vector<uint8_t> strip(size_t(reader.Width()) * reader.Channels() * 7);
  const ptrdiff_t stride = ptrdiff_t(reader.Width()) * reader.Channels();
  for (int y = 0; y < reader.Height(); y += 7) reader.ReadRows(strip.data(), stride, std::min(7, reader.Height() - y));
  reader.Finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    velto::HeifReader reader(data, size);
    ReadAll(reader);
  } catch (const velto::Exception&) {
  }
  try {
    velto::HeifReader reader(data, size);
    reader.DecodeScaledTo(1, 1);
    ReadAll(reader);
  } catch (const velto::Exception&) {
  }
  return 0;
}
