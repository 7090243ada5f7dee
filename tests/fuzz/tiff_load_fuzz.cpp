// libFuzzer target: a TIFF file from arbitrary bytes, read from memory as the program reads a
// file: every row, and the metadata at the end. The sanitizers report what is not a clean refusal.
// Built and run by tests/fuzz/run-fuzz.sh tiff_load_fuzz.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/Streams.h"
#include "platform/tiff/TiffCodec.h"
#include "ReadPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velto::fuzz::ReadPicture(
      [&] { return std::make_unique<velto::TiffReader>(std::make_unique<velto::TBytesStream>(data, static_cast<int64_t>(size))); });
  return 0;
}
