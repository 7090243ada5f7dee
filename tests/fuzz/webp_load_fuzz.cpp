// libFuzzer target: a WebP file from arbitrary bytes, read as the program reads it: the header's
// facts, the rows at full size and scaled by the decoder, the metadata at the end, and the
// animation made anew with every frame as it is. Any exception of the program's own kinds is a
// clean refusal; the sanitizers report the rest.
// Built and run by tests/fuzz/run-fuzz.sh webp_load_fuzz.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/webp/WebpAnimation.h"
#include "platform/webp/WebpInfo.h"
#include "platform/webp/WebpReader.h"

namespace {

// A few megapixels reach every path of the decoders; larger declared sizes would only measure the
// machine's memory and time.
constexpr uint64_t kMaxFuzzPixels = uint64_t(1) << 22;

void ReadAll(velto::WebpReader& reader) {
  std::vector<uint8_t> strip(size_t(reader.Width()) * reader.Channels() * 7);
  const ptrdiff_t stride = ptrdiff_t(reader.Width()) * reader.Channels();
  for (int y = 0; y < reader.Height(); y += 7) reader.ReadRows(strip.data(), stride, std::min(7, reader.Height() - y));
  reader.Finish();
}

std::unique_ptr<velto::TStream> Bytes(const uint8_t* data, size_t size) {
  return std::make_unique<velto::TBytesStream>(data, static_cast<int64_t>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velto::TBytesStream input(data, static_cast<int64_t>(size));
  const std::optional<velto::WebpHeader> header = velto::ReadWebpHeader(input);
  if (!header) return 0;
  const velto::PictureInfo& info = header->info;
  if (uint64_t(info.width) * uint64_t(info.height) * uint64_t(info.frames) > kMaxFuzzPixels) return 0;
  try {
    velto::WebpReader reader(Bytes(data, size));
    ReadAll(reader);
  } catch (const velto::Exception&) {
  }
  try {
    velto::WebpReader reader(Bytes(data, size));
    reader.DecodeScaledTo(info.width / 3 + 1, info.height / 2 + 1);
    ReadAll(reader);
  } catch (const velto::Exception&) {
  }
  try {
    input.SetPosition(0);
    velto::TMemoryStream output;
    velto::PictureWriteOptions options;
    options.kind = info.kind;
    options.quality = 50;
    velto::TransformWebpAnimation(input, [](const velto::Dib& canvas) { return canvas; }, options, output);
  } catch (const velto::Exception&) {
  }
  return 0;
}
